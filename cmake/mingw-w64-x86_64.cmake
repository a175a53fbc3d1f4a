# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers, the
# ones with POSIX threads (std::thread and std::mutex need them).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_FIND_ROOT_PATH="PREFIX;..." ...
# The prefixes given in CMAKE_FIND_ROOT_PATH (libraries built for Windows,
# such as those of scripts/dev.sh windows) are searched besides the
# compilers' own folder; nothing of the build machine's libraries is.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_AR ${MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
# Programs run at build time are the build machine's; libraries, headers and
# CMake packages only Windows ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the .pc files of the Windows prefixes. (Not inside a
# try_compile: it runs in CMake's own process without these prefixes, and
# would change the environment of the project's configure step.)
get_property(_marovel_in_try GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _marovel_in_try)
  set(_marovel_pc "")
  foreach(_root IN LISTS CMAKE_FIND_ROOT_PATH)
    list(APPEND _marovel_pc ${_root}/lib/pkgconfig ${_root}/share/pkgconfig)
  endforeach()
  string(REPLACE ";" ":" _marovel_pc "${_marovel_pc}")
  set(ENV{PKG_CONFIG_LIBDIR} "${_marovel_pc}")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# What is built runs under wine: tests through CTest, and anything CMake
# itself starts.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
