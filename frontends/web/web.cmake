# The browser build: the game library and the module the page loads,
# compiled with em++ (cmake --preset web). The page and the module end up in
# build/web/site/, ready to be served.
find_path(KEYHOLE_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Only the JSON library's own folder is taken from the host, none of its other headers.
set(KEYHOLE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${KEYHOLE_HOST_HEADERS})
file(CREATE_LINK ${KEYHOLE_NLOHMANN_INCLUDE}/nlohmann ${KEYHOLE_HOST_HEADERS}/nlohmann SYMBOLIC)

# The browser's own exception handling: emulated in JavaScript instead, every
# call that may throw goes out and back through a wrapper, and starting the
# game costs several times as long.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Small code over fast code: the browser compiles each function of the module
# the first time it is called, on the page's thread, so the game's start
# waits for less compiling with -Os and link-time optimisation than with -O3
# (the hot functions are compiled again, optimised, in the background).
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  string(REPLACE "-O3" "-Os" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
  add_compile_options(-flto)
  add_link_options(-flto)
endif()
# The JavaScript optimiser of Debian's emscripten finds its parser there.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# The game library. The desktop's system services (backends/) are not
# added here: the page brings its own.
file(GLOB_RECURSE KEYHOLE_SOURCES CONFIGURE_DEPENDS src/*.cpp)
add_library(keyhole_core STATIC ${KEYHOLE_SOURCES})
target_include_directories(keyhole_core PUBLIC src)
target_include_directories(keyhole_core SYSTEM PUBLIC ${KEYHOLE_HOST_HEADERS})
target_compile_definitions(keyhole_core PUBLIC KEYHOLE_CONTENT_DIR="/content")

set(KEYHOLE_SITE ${CMAKE_BINARY_DIR}/site)

# The pictures, minified into the site's art/ folder at build time, from the
# same folder as the compiled content checks them in, so the content names
# only pictures the page has.
find_program(KEYHOLE_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(GLOB_RECURSE KEYHOLE_ART_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/art/*.svg)
set(KEYHOLE_ART_STAMP ${CMAKE_BINARY_DIR}/art.stamp)
add_custom_command(OUTPUT ${KEYHOLE_ART_STAMP}
                   COMMAND ${KEYHOLE_NODE} ${CMAKE_SOURCE_DIR}/frontends/web/pack_art.mjs ${CMAKE_SOURCE_DIR}/content/art
                           ${KEYHOLE_SITE}/art ${CMAKE_BINARY_DIR}/art-index.json
                   COMMAND ${CMAKE_COMMAND} -E touch ${KEYHOLE_ART_STAMP}
                   DEPENDS ${KEYHOLE_ART_FILES} ${CMAKE_SOURCE_DIR}/frontends/web/pack_art.mjs
                   COMMENT "Minifying the pictures for the site")
add_custom_target(keyhole_art DEPENDS ${KEYHOLE_ART_STAMP})
file(GLOB KEYHOLE_WEB_SOURCES CONFIGURE_DEPENDS frontends/web/*.cpp)
file(GLOB KEYHOLE_DISPLAY_SOURCES CONFIGURE_DEPENDS frontends/display/*.cpp)
file(GLOB KEYHOLE_CONTENT_FILES CONFIGURE_DEPENDS content/*.json)

# The content, checked and compiled by the desktop build's tool, built here
# and run under node: the module packs the compiled file and no JSON.
set(KEYHOLE_COMPILED_CONTENT ${CMAKE_BINARY_DIR}/content.khc)
add_executable(keyhole_make_content frontends/content/make_content.cpp)
target_link_libraries(keyhole_make_content PRIVATE keyhole_core)
target_link_options(keyhole_make_content PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
add_custom_command(OUTPUT ${KEYHOLE_COMPILED_CONTENT}
                   COMMAND ${KEYHOLE_NODE} --no-experimental-fetch $<TARGET_FILE:keyhole_make_content>
                           ${CMAKE_SOURCE_DIR}/content ${KEYHOLE_COMPILED_CONTENT}
                   DEPENDS keyhole_make_content ${KEYHOLE_CONTENT_FILES} ${KEYHOLE_ART_FILES}
                   COMMENT "Checking and compiling the content")
add_custom_target(keyhole_content DEPENDS ${KEYHOLE_COMPILED_CONTENT})
# The module holds the compiled file as constant bytes, read in place: no
# file system in the module, none to fill at its start.
set(KEYHOLE_PACKED_CONTENT ${CMAKE_BINARY_DIR}/packed_content.cpp)
add_custom_command(OUTPUT ${KEYHOLE_PACKED_CONTENT}
                   COMMAND ${KEYHOLE_NODE} ${CMAKE_SOURCE_DIR}/frontends/web/pack_content.mjs ${KEYHOLE_COMPILED_CONTENT}
                           ${KEYHOLE_PACKED_CONTENT}
                   DEPENDS ${KEYHOLE_COMPILED_CONTENT} ${CMAKE_SOURCE_DIR}/frontends/web/pack_content.mjs
                   COMMENT "Packing the compiled content into the module")

add_executable(keyhole_web ${KEYHOLE_WEB_SOURCES} ${KEYHOLE_DISPLAY_SOURCES} frontends/sounds/synth.cpp
                           frontends/headless/game_view.cpp ${KEYHOLE_PACKED_CONTENT})
target_include_directories(keyhole_web PRIVATE frontends)
target_link_libraries(keyhole_web PRIVATE keyhole_core)
set_target_properties(keyhole_web PROPERTIES OUTPUT_NAME keyhole RUNTIME_OUTPUT_DIRECTORY ${KEYHOLE_SITE}
                                             LINK_DEPENDS "${KEYHOLE_ART_STAMP}")
add_dependencies(keyhole_web keyhole_art keyhole_content)
target_link_options(keyhole_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createKeyhole -sALLOW_MEMORY_GROWTH=1
  # The page, and node for the tests and the first screen: no worker or shell glue.
  -sENVIRONMENT=web,node
  # Under node (tests) the module leaves the process's error handling alone.
  -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0
  -sEXPORTED_FUNCTIONS=_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,HEAPF32
  # Nothing reads files: the content is in the module, saves go to the page's storage.
  -sFILESYSTEM=0)

# The hint page, served beside the game's and opened in a new tab by its
# relative address: written from the content's hints by the desktop build's
# tool, compiled here and run under node.
add_executable(keyhole_make_hints frontends/hints/make_hints.cpp)
target_link_libraries(keyhole_make_hints PRIVATE keyhole_core)
target_link_options(keyhole_make_hints PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
add_custom_command(OUTPUT ${KEYHOLE_SITE}/hints.html
                   COMMAND ${KEYHOLE_NODE} --no-experimental-fetch $<TARGET_FILE:keyhole_make_hints> ${CMAKE_SOURCE_DIR}/content
                           ${KEYHOLE_SITE}/hints.html
                   DEPENDS keyhole_make_hints ${KEYHOLE_CONTENT_FILES} COMMENT "Writing the hint page")

# The page itself. Its HTML gets the game's first screen from the built module.
set(KEYHOLE_PAGE_FILES keyhole-page.js page-sound.js page-paint.js)
set(KEYHOLE_PAGE_OUTPUTS)
list(APPEND KEYHOLE_PAGE_OUTPUTS ${KEYHOLE_SITE}/hints.html ${KEYHOLE_SITE}/index.html)
add_custom_command(OUTPUT ${KEYHOLE_SITE}/index.html
                   COMMAND ${KEYHOLE_NODE} ${CMAKE_SOURCE_DIR}/frontends/web/first_screen.mjs
                           ${CMAKE_SOURCE_DIR}/frontends/web/page/index.html ${KEYHOLE_SITE}/keyhole.js ${KEYHOLE_SITE}/index.html
                   DEPENDS keyhole_web ${CMAKE_SOURCE_DIR}/frontends/web/page/index.html
                           ${CMAKE_SOURCE_DIR}/frontends/web/first_screen.mjs
                   COMMENT "Writing the page with the game's first screen")
foreach(f ${KEYHOLE_PAGE_FILES})
  add_custom_command(OUTPUT ${KEYHOLE_SITE}/${f}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/frontends/web/page/${f}
                             ${KEYHOLE_SITE}/${f}
                     DEPENDS ${CMAKE_SOURCE_DIR}/frontends/web/page/${f})
  list(APPEND KEYHOLE_PAGE_OUTPUTS ${KEYHOLE_SITE}/${f})
endforeach()
add_custom_target(keyhole_page ALL DEPENDS ${KEYHOLE_PAGE_OUTPUTS})
include(frontends/web/site.cmake)
