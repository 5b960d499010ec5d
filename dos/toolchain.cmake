# The DOS program: real-mode code for a 386 from GCC's -m16 (32-bit code with
# the prefixes that make it run in a 16-bit segment), no C library, linked by
# GNU ld with dos.ld into an MZ executable. Debian's g++-multilib gives the
# 32-bit headers that the freestanding parts of the C++ library need.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(TM_DOS_FLAGS "-m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "${TM_DOS_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "${TM_DOS_FLAGS}")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")

set(TM_DOS ON)
