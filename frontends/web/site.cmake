# The rest of the site, once the module, the page, the pictures and the hint
# page are built (included at the end of web.cmake): the web app manifest,
# the icons drawn from the game's art, the service worker that keeps the
# whole game for playing offline, and a gzip and a brotli copy of every file.
set(KEYHOLE_WEB_DIR ${CMAKE_SOURCE_DIR}/frontends/web)

# The icons are drawn with the window's rasteriser: the tool of a native
# build when named, else one built here for this machine.
set(KEYHOLE_SVG_PNG "" CACHE FILEPATH "keyhole_svg_png of a native build, to draw the site's icons (built here when empty)")
if(KEYHOLE_SVG_PNG)
  set(KEYHOLE_ICON_TOOL ${KEYHOLE_SVG_PNG})
  set(KEYHOLE_ICON_TOOL_TARGET)
else()
  include(ExternalProject)
  set(KEYHOLE_ICON_TOOL ${CMAKE_BINARY_DIR}/native-tools/keyhole_svg_png)
  ExternalProject_Add(keyhole_native_svg_png
                      SOURCE_DIR ${KEYHOLE_WEB_DIR}/icons
                      BINARY_DIR ${CMAKE_BINARY_DIR}/native-tools
                      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DKEYHOLE_SOURCE=${CMAKE_SOURCE_DIR}
                      BUILD_ALWAYS ON
                      INSTALL_COMMAND ""
                      BUILD_BYPRODUCTS ${KEYHOLE_ICON_TOOL})
  set(KEYHOLE_ICON_TOOL_TARGET keyhole_native_svg_png)
endif()

# name, drawing, size in pixels
set(KEYHOLE_ICONS
    "icon-192.png|icon.svg|192" "icon-512.png|icon.svg|512"
    "icon-maskable-192.png|icon-maskable.svg|192" "icon-maskable-512.png|icon-maskable.svg|512"
    "apple-touch-icon.png|icon-maskable.svg|180")
set(KEYHOLE_SITE_EXTRAS ${KEYHOLE_SITE}/icons/icon.svg ${KEYHOLE_SITE}/manifest.webmanifest)
add_custom_command(OUTPUT ${KEYHOLE_SITE}/icons/icon.svg
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KEYHOLE_WEB_DIR}/icons/icon.svg ${KEYHOLE_SITE}/icons/icon.svg
                   DEPENDS ${KEYHOLE_WEB_DIR}/icons/icon.svg)
add_custom_command(OUTPUT ${KEYHOLE_SITE}/manifest.webmanifest
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KEYHOLE_WEB_DIR}/manifest.webmanifest
                           ${KEYHOLE_SITE}/manifest.webmanifest
                   DEPENDS ${KEYHOLE_WEB_DIR}/manifest.webmanifest)
foreach(icon ${KEYHOLE_ICONS})
  string(REPLACE "|" ";" icon ${icon})
  list(GET icon 0 name)
  list(GET icon 1 drawing)
  list(GET icon 2 size)
  add_custom_command(OUTPUT ${KEYHOLE_SITE}/icons/${name}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${KEYHOLE_SITE}/icons
                     COMMAND ${KEYHOLE_ICON_TOOL} ${KEYHOLE_WEB_DIR}/icons/${drawing} ${KEYHOLE_SITE}/icons/${name} ${size} ${size}
                     COMMAND ${KEYHOLE_NODE} ${KEYHOLE_WEB_DIR}/shrink_png.mjs ${KEYHOLE_SITE}/icons/${name}
                     DEPENDS ${KEYHOLE_WEB_DIR}/icons/${drawing} ${KEYHOLE_WEB_DIR}/shrink_png.mjs ${KEYHOLE_ICON_TOOL_TARGET}
                     COMMENT "Drawing the icon ${name}")
  list(APPEND KEYHOLE_SITE_EXTRAS ${KEYHOLE_SITE}/icons/${name})
endforeach()
add_custom_target(keyhole_site_extras DEPENDS ${KEYHOLE_SITE_EXTRAS})

# Last, over the finished site (run on every build; it writes only what changed).
add_custom_target(keyhole_site ALL
                  COMMAND ${KEYHOLE_NODE} ${KEYHOLE_WEB_DIR}/pack_site.mjs ${KEYHOLE_SITE} ${KEYHOLE_WEB_DIR}/service-worker.js
                  DEPENDS ${KEYHOLE_WEB_DIR}/pack_site.mjs ${KEYHOLE_WEB_DIR}/service-worker.js
                  COMMENT "Packing the site: the service worker's list, gzip and brotli copies"
                  VERBATIM)
add_dependencies(keyhole_site keyhole_web keyhole_page keyhole_art keyhole_site_extras)
