# The browser build (emcmake): the targets that the desktop build finds as packages, made from the SDL2
# family in MAHJONG_WEB_PREFIX (scripts/build-web-libs.sh) and from the host's header-only libraries.
# Only the game is built; tests, benchmarks and fuzz targets stay on the desktop.
set(MAHJONG_WEB_PREFIX "" CACHE PATH "The SDL2 family built for the browser")
set(MAHJONG_WEB_OUT "${CMAKE_BINARY_DIR}/web" CACHE PATH "Where the page's program goes")
if(NOT EXISTS "${MAHJONG_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no SDL2 for the browser in MAHJONG_WEB_PREFIX=\"${MAHJONG_WEB_PREFIX}\": "
                      "run scripts/build-web-libs.sh (make web does)")
endif()

# No threads: the page must run from any static host, without cross-origin isolation. Exceptions are
# off by default under emscripten; the code base reports its errors with them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The host's header-only libraries, each folder linked alone: /usr/include as a whole would bring the
# host's C library in.
set(MAHJONG_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${MAHJONG_HOST_INCLUDE})
foreach(dir nlohmann spdlog fmt CLI flatbuffers tweeny stb)
  if(NOT IS_DIRECTORY /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  if(NOT EXISTS ${MAHJONG_HOST_INCLUDE}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${MAHJONG_HOST_INCLUDE}/${dir} SYMBOLIC)
  endif()
endforeach()

function(mahjong_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${MAHJONG_HOST_INCLUDE} ${ARGN})
endfunction()
mahjong_web_interface(nlohmann_json::nlohmann_json)
mahjong_web_interface(CLI11::CLI11)
mahjong_web_interface(flatbuffers::flatbuffers)
mahjong_web_interface(PkgConfig::STB ${MAHJONG_HOST_INCLUDE}/stb)
mahjong_web_interface(Threads::Threads)
# The desktop's HTTP client is not used in the page: its services go through the browser's fetch.
mahjong_web_interface(PkgConfig::HTTPLIB)
# spdlog and fmt header-only: the host's compiled libraries are for the host.
mahjong_web_interface(spdlog::spdlog)
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
set(TWEENY_INCLUDE_DIR ${MAHJONG_HOST_INCLUDE})
set(STB_INCLUDE_DIRS ${MAHJONG_HOST_INCLUDE}/stb)

# The schema compiler runs on the host.
find_program(MAHJONG_FLATC flatc NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_executable(flatbuffers::flatc IMPORTED GLOBAL)
set_target_properties(flatbuffers::flatc PROPERTIES IMPORTED_LOCATION ${MAHJONG_FLATC})

# The SDL2 family by path: -lSDL2_mixer would silently become emscripten's port, which downloads.
function(mahjong_web_sdl name)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${MAHJONG_WEB_PREFIX}/lib/${ARGV1})
  target_include_directories(${name} SYSTEM INTERFACE ${MAHJONG_WEB_PREFIX}/include/SDL2)
  foreach(dependency ${ARGN})
    if(NOT dependency STREQUAL ARGV1)
      target_link_libraries(${name} INTERFACE ${dependency})
    endif()
  endforeach()
endfunction()
mahjong_web_sdl(SDL2::SDL2 libSDL2.a)
target_link_options(SDL2::SDL2 INTERFACE -sUSE_SDL=0)
add_library(mahjong_web_freetype STATIC IMPORTED GLOBAL)
set_target_properties(mahjong_web_freetype PROPERTIES IMPORTED_LOCATION ${MAHJONG_WEB_PREFIX}/lib/libfreetype.a)
mahjong_web_sdl(SDL2_image::SDL2_image libSDL2_image.a SDL2::SDL2)
mahjong_web_sdl(SDL2_ttf::SDL2_ttf libSDL2_ttf.a SDL2::SDL2 mahjong_web_freetype)
mahjong_web_sdl(SDL2_mixer::SDL2_mixer libSDL2_mixer.a SDL2::SDL2)

# The page's program: MAHJONG_WEB_OUT/mahjong.js and .wasm, with our loader (web/pre.js) ahead of
# emscripten's code. The resource packages and the page itself (index.html, the manifest, the icons,
# the service worker) are laid beside them by scripts/build-web.sh.
# SDL's audio needs these JavaScript helpers (else "autoResumeAudioContext is not defined"); a file,
# because a "$" does not survive the shell and ninja quoting of a command line.
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

function(mahjong_web_page target)
  set(out ${MAHJONG_WEB_OUT})
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${out})
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sTOTAL_STACK=1MB
    -sFORCE_FILESYSTEM=1
    -sENVIRONMENT=web
    # SDL's renderer uses core WebGL 1 only: enabling every extension the browser offers (the default)
    # costs a quarter of a second of a slow phone's start.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -lidbfs.js
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency','ccall']"
    --pre-js ${CMAKE_SOURCE_DIR}/web/pre.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
endfunction()
