# Sourced by the install and package tests: a scratch folder removed at the
# end, and the build's install_manifest.txt (which cmake --install and cpack
# rewrite) put back as a real install left it, for uninstalling that one.
#   . scratch.sh BUILD NAME   sets $scratch, $manifest and fail()
scratch=$(mktemp -d "/tmp/keyhole-$2-XXXXXX")
manifest=$1/install_manifest.txt
[ -f "$manifest" ] && cp "$manifest" "$scratch/manifest.kept"
cleanup() {
  if [ -f "$scratch/manifest.kept" ]; then cp "$scratch/manifest.kept" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset KEYHOLE_CONTENT KEYHOLE_SOUNDS KEYHOLE_SHARE
