# 64-bit ARM (aarch64): Raspberry Pi 3 and later on a 64-bit system, and ARM servers.
set(DUSTMARROW_TRIPLET aarch64-linux-gnu)
set(DUSTMARROW_PROCESSOR aarch64)
set(DUSTMARROW_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
