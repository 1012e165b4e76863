# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads flavour, which
# std::thread needs). KARNOWEX_WINDOWS_PREFIX names the folder that holds the Windows Qt and
# GoogleTest; it joins the find root so that their packages are found and nothing of the host's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)
set(CMAKE_AR ${_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triplet}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${_triplet}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_triplet}-objdump CACHE FILEPATH "")

if(NOT KARNOWEX_WINDOWS_PREFIX AND DEFINED ENV{KARNOWEX_WINDOWS_PREFIX})
    set(KARNOWEX_WINDOWS_PREFIX $ENV{KARNOWEX_WINDOWS_PREFIX})
endif()
# Try-compile projects see the toolchain file again but not the cache: hand the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KARNOWEX_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet})
if(KARNOWEX_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${KARNOWEX_WINDOWS_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${KARNOWEX_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
