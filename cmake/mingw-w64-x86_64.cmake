# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, POSIX-threads flavour: the run
# log and the configuration use std::mutex and std::thread, which the win32-threads flavour
# of Debian's MinGW lacks.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DKSDL_MINGW_DEPS=<folder filled by scripts/windows-deps.sh> -DKSDL_BUILD_GUI=OFF
#
# Everything is linked statically, the C and C++ runtimes included, so the program is one
# .exe that runs on a bare Windows. Tests run under Wine where it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KSDL_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KSDL_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KSDL_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${KSDL_MINGW_HOST}-windres)
set(CMAKE_AR ${KSDL_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KSDL_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "")
# cpack strips the program with this one; the host's strip does not know PE files.
set(CMAKE_STRIP ${KSDL_MINGW_HOST}-strip CACHE FILEPATH "")

# The libraries built for Windows (scripts/windows-deps.sh) and the MinGW system folder; no
# header or library of the host may reach the Windows build.
set(KSDL_MINGW_DEPS "$ENV{KSDL_MINGW_DEPS}" CACHE PATH "Folder holding the libraries built for MinGW-w64")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KSDL_MINGW_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${KSDL_MINGW_HOST})
if(KSDL_MINGW_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KSDL_MINGW_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} "${KSDL_MINGW_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# MinGW's folder also holds zlib's import library (libz.dll.a); a program linked against it
# would need the DLL beside it.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine, 64-bit loader first.
find_program(KSDL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KSDL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KSDL_WINE})
endif()
