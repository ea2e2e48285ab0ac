# The Windows build's libraries: static MinGW builds in LUMO_WINDOWS_PREFIX
# (scripts/build-windows-deps.sh), found through their pkg-config files.
# SDL, libcurl, fontconfig and Qt are Linux-only: the Win32 services take
# their places (src/platform/win32/).
if(NOT LUMO_WINDOWS_PREFIX)
  message(FATAL_ERROR "LUMO_WINDOWS_PREFIX: the folder scripts/build-windows-deps.sh filled")
endif()
# Static libraries only (Windows' platform module adds the import ones).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ENV{PKG_CONFIG_LIBDIR} ${LUMO_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${LUMO_MINGW}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
pkg_check_modules(FDKAAC REQUIRED IMPORTED_TARGET fdk-aac)
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_compile_definitions(PkgConfig::TAGLIB INTERFACE TAGLIB_STATIC)

# nlohmann/json is headers only: Debian's own, the same as the Linux build's.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${LUMO_WINDOWS_PREFIX}/json-include)
file(MAKE_DIRECTORY ${LUMO_WINDOWS_PREFIX}/json-include)
file(CREATE_LINK /usr/include/nlohmann ${LUMO_WINDOWS_PREFIX}/json-include/nlohmann SYMBOLIC)

# Windows 10 API (long paths, UTF-8 code page); wide-character entry points.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX
  WIN32_LEAN_AND_MEAN)

# lumo_windows_program(TARGET MAIN_SOURCE): the program starts at wmain
# (-municode), which hands its arguments as UTF-8 to the program's own
# main (renamed LumoMain in MAIN_SOURCE); the .rc file gives it the
# manifest (UTF-8 code page, long paths), its version and its icon.
set(LUMO_MANIFEST ${CMAKE_SOURCE_DIR}/resources/windows/lumo.manifest)
set(LUMO_ICON ${CMAKE_BINARY_DIR}/generated/lumo.ico)
configure_file(${CMAKE_SOURCE_DIR}/resources/windows/lumo.rc.in ${CMAKE_BINARY_DIR}/generated/lumo.rc @ONLY)
set(icon_sizes 16 24 32 48 256)
list(TRANSFORM icon_sizes REPLACE "(.+)" "${CMAKE_SOURCE_DIR}/resources/desktop/icons/\\1x\\1/apps/lumo.png"
  OUTPUT_VARIABLE icon_pngs)
add_custom_command(OUTPUT ${LUMO_ICON} COMMAND convert ${icon_pngs} ${LUMO_ICON} DEPENDS ${icon_pngs}
  COMMENT "The Windows icon from the desktop icons")
add_custom_target(lumo_windows_icon DEPENDS ${LUMO_ICON})
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/lumo.rc PROPERTIES
  OBJECT_DEPENDS "${LUMO_ICON};${LUMO_MANIFEST}")

# lumo_windows_manifest(TARGET): the resources alone, for programs with a
# main of their own (the tests).
function(lumo_windows_manifest target)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated/lumo.rc)
  add_dependencies(${target} lumo_windows_icon)
endfunction()

function(lumo_windows_program target main_source)
  set_source_files_properties(${main_source} TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_DEFINITIONS main=LumoMain)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/win32/utf8_main.cpp
    ${CMAKE_BINARY_DIR}/generated/lumo.rc)
  add_dependencies(${target} lumo_windows_icon)
  target_link_options(${target} PRIVATE -municode)
endfunction()

# lumo_delay_loaded(NAME DLL): the library delay_NAME, with which a program
# loads DLL at the first call of one of its functions instead of at its
# start (a MinGW delay-import library, made here from the function list of
# the system's import library libNAME.a). Under wine every DLL loaded at the
# start costs its set-up before the window can show; these are used later
# or never in a run (the sound device, HTTPS, dialogs, the tray).
find_program(LUMO_MINGW_NM ${LUMO_MINGW}-nm REQUIRED)
find_program(LUMO_MINGW_DLLTOOL ${LUMO_MINGW}-dlltool REQUIRED)
function(lumo_delay_loaded name dll)
  find_library(import_${name} NAMES lib${name}.a REQUIRED)
  set(folder ${CMAKE_BINARY_DIR}/delay-load)
  set(library ${folder}/lib${name}-delay.a)
  execute_process(COMMAND ${LUMO_MINGW_NM} -g --defined-only ${import_${name}}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  # The functions: each has a thunk (T) beside its import pointer.
  string(REGEX MATCHALL "\n[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_]*" thunks "\n${symbols}")
  list(TRANSFORM thunks REPLACE "^\n[0-9a-f]+ T " "")
  list(REMOVE_DUPLICATES thunks)
  list(JOIN thunks "\n" exports)
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/${name}.def "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${LUMO_MINGW_DLLTOOL} --input-def ${folder}/${name}.def --dllname ${dll}
    --output-delaylib ${library} COMMAND_ERROR_IS_FATAL ANY)
  add_library(delay_${name} STATIC IMPORTED GLOBAL)
  set_target_properties(delay_${name} PROPERTIES IMPORTED_LOCATION ${library})
endfunction()
foreach(dll comctl32 comdlg32 crypt32 dsound ole32 shell32 winhttp)
  string(TOUPPER ${dll} upper)
  lumo_delay_loaded(${dll} ${upper}.dll)
endforeach()
