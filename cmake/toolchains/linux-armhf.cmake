# 32-bit ARM, hard float (Debian's armhf: ARMv7 with VFPv3-D16 and Thumb-2): every Raspberry Pi
# from the 2 on with a 32-bit system. Not ARMv6 (the first Pi and the Zero): Debian builds its
# armhf libraries, the C library among them, for ARMv7.
set(DUSTMARROW_TRIPLET arm-linux-gnueabihf)
set(DUSTMARROW_PROCESSOR armv7l)
set(DUSTMARROW_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
