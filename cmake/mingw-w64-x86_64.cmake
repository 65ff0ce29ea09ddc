# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers. The posix
# thread model is the one std::thread and Qt need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNIX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNIX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNIX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNIX_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the MinGW tree and from the prefixes
# given in CMAKE_PREFIX_PATH (the SDK); programs (moc, rcc, pkg-config) from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TARNIX_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the target only.
set(TARNIX_PKG_CONFIG_LIBDIR /usr/${TARNIX_MINGW_TRIPLET}/lib/pkgconfig)
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
    string(PREPEND TARNIX_PKG_CONFIG_LIBDIR "${prefix}/lib/pkgconfig:")
endforeach()
set(ENV{PKG_CONFIG_LIBDIR} "${TARNIX_PKG_CONFIG_LIBDIR}")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Qt's build tools run on the host: Debian's own Qt 6 of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Host Qt prefix")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Host Qt CMake packages")
