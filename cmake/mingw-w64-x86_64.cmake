# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX threads, for std::thread).
# ZANDREL_WIN_PREFIXES lists the prefixes of the cross-built libraries (Qt, SDL2, ...).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZANDREL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZANDREL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZANDREL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZANDREL_MINGW_TRIPLET}-windres)

# Libraries and headers come only from the MinGW sysroot and the cross-built prefixes, never
# from the Linux machine; programs (moc, rcc, pkg-config) and host Qt's CMake files still do.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZANDREL_WIN_PREFIXES)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZANDREL_MINGW_TRIPLET} ${ZANDREL_WIN_PREFIXES})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
