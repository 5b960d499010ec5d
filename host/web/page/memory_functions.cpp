// The page's memory functions, in place of the C library's: the one that
// emscripten links into a program optimised for size goes a byte at a time.
#include <cstddef>

#include "host/web/compare_bytes.h"

// The page's memcmp, in place of the C library's, which compares a byte at a time.
extern "C" int memcmp(const void* a, const void* b, std::size_t n) {
    return host::compare_bytes(a, b, n);
}

// The page's memset, memcpy and memmove: one bulk-memory instruction each. The C
// library that emscripten links into a program optimised for size stores a byte
// at a time, and its calloc clears with it: the video card's megabytes, made when
// the tester first draws, took milliseconds of the time to the first frame.
extern "C" void* memset(void* to, int value, std::size_t n) {
    __builtin_memset(to, value, n);
    return to;
}
extern "C" void* memcpy(void* __restrict to, const void* __restrict from, std::size_t n) {
    __builtin_memcpy(to, from, n);
    return to;
}
extern "C" void* memmove(void* to, const void* from, std::size_t n) {
    __builtin_memmove(to, from, n);
    return to;
}
