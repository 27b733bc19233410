#pragma once
// The compiled content (platform/compiled_content.h), built into the module
// as constant bytes by the build (pack_content.mjs): the game reads it in
// place, with no file system to unpack it into first.
#include <cstddef>

namespace kh::web {

extern const unsigned char kPackedContentBytes[];
extern const std::size_t kPackedContentSize;

}  // namespace kh::web
