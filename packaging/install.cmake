# Installing the game as a Linux desktop expects it, and its Debian package:
#   cmake --install BUILD --prefix P   P/bin/keyhole, the window's parts in P/libexec/keyhole/,
#                                      P/share/keyhole/{content,sounds,hints}/,
#                                      the launcher entry, icons and AppStream data under P/share/
#   cpack -G DEB   (in BUILD)          keyhole_VERSION_ARCH.deb, the same under /usr
# The game finds P/share/keyhole from its own executable (src/platform/data_dirs.h).
include(GNUInstallDirs)

set(KEYHOLE_APP_ID io.keyhole.Keyhole)
set(KEYHOLE_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/keyhole)
# Folders made by the install are readable by all, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Where the game looks: the data folder relative to its executable, and the
# folder it is built into (a game run from there uses the build's folders).
file(RELATIVE_PATH KEYHOLE_DATA_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${KEYHOLE_INSTALL_DATA})
set(KEYHOLE_DATA_DEFINITIONS KEYHOLE_DATA_FROM_BIN="${KEYHOLE_DATA_FROM_BIN}" KEYHOLE_BUILD_FOLDER="$<TARGET_FILE_DIR:keyhole>")
# The window's parts (the programs keyhole hands over to), in the game's own
# folder of programs: relative to bin/ and back, and where a build keeps them.
set(KEYHOLE_INSTALL_PARTS ${CMAKE_INSTALL_LIBEXECDIR}/keyhole)
file(RELATIVE_PATH KEYHOLE_PARTS_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${KEYHOLE_INSTALL_PARTS})
file(RELATIVE_PATH KEYHOLE_BIN_FROM_PARTS /${KEYHOLE_INSTALL_PARTS} /${CMAKE_INSTALL_BINDIR})
list(APPEND KEYHOLE_DATA_DEFINITIONS KEYHOLE_PARTS_FROM_BIN="${KEYHOLE_PARTS_FROM_BIN}"
            KEYHOLE_BIN_FROM_PARTS="${KEYHOLE_BIN_FROM_PARTS}" KEYHOLE_BUILD_PARTS="${KEYHOLE_PARTS_BUILD_DIR}")
if(TARGET keyhole_sounds)
  set(KEYHOLE_SHIPPED_SOUNDS)
  foreach(f ${KEYHOLE_SOUND_FILES})
    get_filename_component(name ${f} NAME)
    list(APPEND KEYHOLE_SHIPPED_SOUNDS ${name})
  endforeach()
  string(REPLACE ";" "," KEYHOLE_SHIPPED_SOUNDS "${KEYHOLE_SHIPPED_SOUNDS}")
  list(APPEND KEYHOLE_DATA_DEFINITIONS KEYHOLE_DATA_SOUNDS="${KEYHOLE_SHIPPED_SOUNDS}")
endif()
set_property(SOURCE src/platform/data_dirs.cpp APPEND PROPERTY COMPILE_DEFINITIONS ${KEYHOLE_DATA_DEFINITIONS})

# The game and what it reads: the content's JSON files and pictures (not the
# art guide, which is for the artists), the hint page, the sounds.
install(TARGETS keyhole RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET keyhole_window)
  install(TARGETS keyhole_window keyhole_screenshot RUNTIME DESTINATION ${KEYHOLE_INSTALL_PARTS})
endif()
install(DIRECTORY content/ DESTINATION ${KEYHOLE_INSTALL_DATA}/content
        FILES_MATCHING PATTERN "*.json" PATTERN "*.svg")
# Beside them, their compiled form, which the game loads while it matches them.
install(FILES ${KEYHOLE_COMPILED_CONTENT} DESTINATION ${KEYHOLE_INSTALL_DATA}/content)
install(FILES ${KEYHOLE_HINT_DIR}/hints.html DESTINATION ${KEYHOLE_INSTALL_DATA}/hints)
if(TARGET keyhole_sounds)
  install(FILES ${KEYHOLE_SOUND_FILES} DESTINATION ${KEYHOLE_INSTALL_DATA}/sounds)
endif()

# The launcher entry and the software centres' description, named by the
# game's id as freedesktop and AppStream ask.
configure_file(packaging/keyhole.desktop ${CMAKE_BINARY_DIR}/packaging/${KEYHOLE_APP_ID}.desktop @ONLY)
configure_file(packaging/io.keyhole.Keyhole.metainfo.xml ${CMAKE_BINARY_DIR}/packaging/${KEYHOLE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KEYHOLE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KEYHOLE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, in the games' section, compressed as Debian keeps them.
configure_file(packaging/man/keyhole.6 ${CMAKE_BINARY_DIR}/packaging/keyhole.6 @ONLY)
find_program(KEYHOLE_GZIP gzip)
if(KEYHOLE_GZIP)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/keyhole.6.gz
                     COMMAND ${KEYHOLE_GZIP} -9 -n -f -k ${CMAKE_BINARY_DIR}/packaging/keyhole.6
                     DEPENDS ${CMAKE_BINARY_DIR}/packaging/keyhole.6 COMMENT "Compressing the manual page" VERBATIM)
  add_custom_target(keyhole_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/keyhole.6.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/keyhole.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  install(FILES ${CMAKE_BINARY_DIR}/packaging/keyhole.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# Icons: the SVG as the scalable one, and drawn at build time into the usual
# hicolor sizes with the rasteriser the window uses (a build without it
# ships the SVG alone, which every current desktop draws).
set(KEYHOLE_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/icons/keyhole.svg)
set(KEYHOLE_ICON_SIZES 16 22 24 32 48 64 128 256 512)
install(FILES ${KEYHOLE_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${KEYHOLE_APP_ID}.svg)
if(TARGET keyhole_svg_png)
  set(KEYHOLE_ICON_PNGS)
  foreach(size ${KEYHOLE_ICON_SIZES})
    set(dir ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps)
    add_custom_command(OUTPUT ${dir}/${KEYHOLE_APP_ID}.png
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                       COMMAND keyhole_svg_png ${KEYHOLE_ICON_SVG} ${dir}/${KEYHOLE_APP_ID}.png ${size} ${size}
                       DEPENDS keyhole_svg_png ${KEYHOLE_ICON_SVG} COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
    list(APPEND KEYHOLE_ICON_PNGS ${dir}/${KEYHOLE_APP_ID}.png)
    install(FILES ${dir}/${KEYHOLE_APP_ID}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(keyhole_icons ALL DEPENDS ${KEYHOLE_ICON_PNGS})
endif()

# The Debian package: the same files under /usr. cpack (and make install)
# package what is built and start no build of their own: build first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keyhole)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "room-escape game in an old manor")
set(CPACK_PACKAGE_DESCRIPTION "Look around the walls of an old manor, open close-ups, collect items,
solve seventeen locks and puzzles, and open the front door. A single-level
room-escape game played with the mouse or a touch screen, with a hint page
for every puzzle.")
set(KEYHOLE_PACKAGE_MAINTAINER "Keyhole developers <keyhole@localhost>" CACHE STRING "The Debian package's Maintainer field")
set(CPACK_PACKAGE_CONTACT ${KEYHOLE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the game is linked with, as dpkg-shlibdeps finds them; the
# font is read by name at run time, so it is listed by hand. The hint page
# opens through xdg-open.
find_program(KEYHOLE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KEYHOLE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libsqlite3-0")
  if(TARGET keyhole_desktop)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
           ", libsdl2-2.0-0, libsdl2-ttf-2.0-0, libsdl2-image-2.0-0")
  endif()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", fonts-dejavu-core")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

# Checks of the install and of the package (quick: no build of their own).
# Both rewrite the build's install_manifest.txt (and put it back): one at a time.
if(KEYHOLE_TESTS)
  set(KEYHOLE_BUILD_KIND $<IF:$<TARGET_EXISTS:keyhole_desktop>,desktop,headless>)
  add_test(NAME install.prefix
           COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/tests/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
                   ${KEYHOLE_APP_ID} ${KEYHOLE_BUILD_KIND})
  add_test(NAME install.debian_package
           COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/tests/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
                   ${KEYHOLE_APP_ID} ${KEYHOLE_BUILD_KIND})
  set_tests_properties(install.prefix install.debian_package PROPERTIES
                       LABELS install TIMEOUT 300 RESOURCE_LOCK keyhole_install_manifest)
endif()
