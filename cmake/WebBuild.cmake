# The browser build (emscripten): the libraries come from the sysroot that scripts/web-sysroot.sh
# builds from Debian's source packages, OpenAL from emscripten itself, and the assets from a native
# build's asset compilers (they run on this machine, not in the browser).
set(QB_WEB_SYSROOT "$ENV{QB_WEB_SYSROOT}" CACHE PATH "sysroot of the browser build's libraries (scripts/web-sysroot.sh)")
set(QB_HOST_ASSETS "${CMAKE_SOURCE_DIR}/build/release/assets" CACHE PATH
  "compiled assets of a native build (atlases, sounds) packed into the page")
set(QB_WEB_PAGE_DIR "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "where the page is written (a folder a static host can serve)")
if(NOT QB_WEB_SYSROOT OR NOT EXISTS "${QB_WEB_SYSROOT}/.complete")
  message(FATAL_ERROR "the browser build needs its library sysroot: run sh scripts/web.sh (or set QB_WEB_SYSROOT)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${QB_WEB_SYSROOT}")
list(PREPEND CMAKE_PREFIX_PATH "${QB_WEB_SYSROOT}")

find_package(SDL2 REQUIRED CONFIG PATHS "${QB_WEB_SYSROOT}/lib/cmake/SDL2" NO_DEFAULT_PATH)
set(PNG_DIR "${QB_WEB_SYSROOT}/lib/cmake/PNG")
find_package(PNG REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG PATHS "${QB_WEB_SYSROOT}/lib/cmake/SDL2_image" NO_DEFAULT_PATH)
find_package(box2d REQUIRED CONFIG PATHS "${QB_WEB_SYSROOT}/lib/cmake/box2d" NO_DEFAULT_PATH)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
if(NOT TARGET SDL2_image::SDL2_image)
  add_library(SDL2_image::SDL2_image ALIAS SDL2_image::SDL2_image-static)
endif()
add_library(qb_web_openal INTERFACE)
target_link_libraries(qb_web_openal INTERFACE openal)
add_library(OpenAL::OpenAL ALIAS qb_web_openal)
add_library(qb_web_headers INTERFACE)
target_include_directories(qb_web_headers SYSTEM INTERFACE "${QB_WEB_SYSROOT}/include")
add_library(nlohmann_json::nlohmann_json ALIAS qb_web_headers)
add_library(glm::glm ALIAS qb_web_headers)
add_library(Threads::Threads INTERFACE IMPORTED)  # one thread in the page: nothing to link

# No folder of this machine in the program (__FILE__ in asserts and logs): the same sources
# build the same bytes anywhere, and so the same cache id.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build"
  "-ffile-prefix-map=${QB_WEB_SYSROOT}=sysroot")

# WebAssembly's 128-bit vector instructions: the pixel loops the desktop compiler vectorises are
# vectorised here too. Every phone browser has them since 2023 (Chrome 91, Safari 16.4, Firefox
# 89); the loader tells an older one plainly that it cannot run the game.
add_compile_options(-msimd128)

# Caught exceptions must work (bad data files throw); without this a throw aborts.
add_compile_options(-fexceptions -fcoroutines-ts -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# Function names kept in the program, for the browser's profiler (bench/web/profile.mjs); off in
# a page that ships (they add to the download).
option(QB_WEB_PROFILING "keep function names in the page's program for profiling" OFF)
if(QB_WEB_PROFILING)
  add_link_options(--profiling-funcs)
endif()

# Paths of the assets inside the page's file system (packed from these folders at link time).
set(QB_WEB_SOURCE_ASSETS "${CMAKE_SOURCE_DIR}/assets")
set(QB_SOURCE_ASSETS "/assets/source")
set(QB_BUILD_ASSETS "/assets/build")
add_custom_target(assets)

# The page around the program: shell, manifest, service worker, icons and the hosting headers,
# copied beside quillbarrow.js / .wasm / .data in the build folder.
function(qb_web_page target)
  set(page "${CMAKE_SOURCE_DIR}/web")
  if(NOT EXISTS "${QB_HOST_ASSETS}/sounds/index.json")
    message(FATAL_ERROR "no compiled assets in ${QB_HOST_ASSETS}: build a native preset's assets target first (scripts/web.sh does)")
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QB_WEB_PAGE_DIR}")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=0 -sENVIRONMENT=web
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','addRunDependency','removeRunDependency']"
    -lidbfs.js -lopenal
    "SHELL:--pre-js ${page}/pre.js"
    "SHELL:--preload-file ${QB_WEB_SOURCE_ASSETS}@/assets/source"
    "SHELL:--preload-file ${QB_HOST_ASSETS}@/assets/build"
    "SHELL:--exclude-file *.px" "SHELL:--exclude-file *.snd" "SHELL:--exclude-file *.md"
    # The sounds are rendered in the page from their tables (sounds.json), not downloaded.
    "SHELL:--exclude-file *.wav")
  add_dependencies(${target} quillbarrow-synth)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${page}/pre.js")
  file(GLOB_RECURSE _web_inputs CONFIGURE_DEPENDS "${QB_WEB_SOURCE_ASSETS}/*" "${QB_HOST_ASSETS}/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_web_inputs})
  file(GLOB _page_files CONFIGURE_DEPENDS "${page}/site/*")
  # The shell and its loader are written into one file by stamp.cmake.
  list(FILTER _page_files EXCLUDE REGEX "/(index\\.html|loader\\.js)$")
  # Run at every build (it is quick): an edit of the shell or the loader needs no new link.
  add_custom_target(${target}-page ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_page_files} "${QB_WEB_PAGE_DIR}/"
    COMMAND python3 "${page}/make_icons.py" "${QB_WEB_PAGE_DIR}"
    COMMAND python3 "${page}/sound_tables.py" "${QB_WEB_PAGE_DIR}" "${QB_WEB_SOURCE_ASSETS}/sounds"
    COMMAND ${CMAKE_COMMAND} "-DOUT=${QB_WEB_PAGE_DIR}" "-DPAGE=${page}" -P "${page}/stamp.cmake"
    COMMENT "web page: shell, manifest, service worker, headers"
    VERBATIM)
  add_dependencies(${target}-page ${target})
endfunction()
