# What both ARM toolchains share: Debian's cross compiler for DUSTMARROW_TRIPLET, the target's
# libraries from Debian's multiarch packages (libtelnet-dev:ARCH and the like, in /usr/lib/TRIPLET
# with the headers in /usr/include), and qemu-user to run what is built (the tests, and the
# programs those tests start), with the cross compiler's own sysroot for the C library.
#
# Set before including: DUSTMARROW_TRIPLET (aarch64-linux-gnu), DUSTMARROW_PROCESSOR (aarch64)
# and DUSTMARROW_QEMU (qemu-aarch64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${DUSTMARROW_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${DUSTMARROW_TRIPLET})

set(CMAKE_C_COMPILER ${DUSTMARROW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${DUSTMARROW_TRIPLET}-g++)

# The cross compiler's sysroot first, then the multiarch tree of the machine: CMAKE_LIBRARY_ARCHITECTURE
# makes every search look in lib/TRIPLET, so that no library of the build machine is taken. Programs
# (python3, the compilers' tools) are the build machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${DUSTMARROW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config (libsodium and the like) reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${DUSTMARROW_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# In the cache, where the scripts that compare builds (tests/cross/) read it too.
set(CMAKE_CROSSCOMPILING_EMULATOR ${DUSTMARROW_QEMU} -L /usr/${DUSTMARROW_TRIPLET}
    CACHE STRING "How the build machine runs this build's programs")
