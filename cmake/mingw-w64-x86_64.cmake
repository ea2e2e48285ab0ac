# Cross-compiles Lumo for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, for std::thread and std::jthread). The runtime is linked
# statically, so the programs need nothing beside them but Windows itself.
# Programs built here run under wine64 (tests, tools run during the build).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LUMO_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${LUMO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMO_MINGW}-windres)
set(CMAKE_AR ${LUMO_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${LUMO_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW tree and the prefix the
# dependency script fills (LUMO_WINDOWS_PREFIX); programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LUMO_MINGW} ${LUMO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian puts wine64 in wine's library folder, not on PATH.
find_program(LUMO_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
if(NOT LUMO_WINE64)
  find_program(LUMO_WINE64 NAMES wine64 wine)
endif()
if(LUMO_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMO_WINE64})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUMO_WINDOWS_PREFIX)
