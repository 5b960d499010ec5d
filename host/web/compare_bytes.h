// memcmp for the page. The C library emscripten links compares one byte at
// a time, and the page compares the whole of video memory with the picture
// it keeps at least once a frame: eight bytes at a time is that much less of
// each frame. The page's memcmp is this function (host/web/page/page.cpp);
// its tests compare it with the byte-by-byte one.
#pragma once

#include <cstddef>

namespace host {

// As memcmp: negative, zero or positive as the first byte that differs, read
// as unsigned char, is smaller in `a` or in `b`; zero when all n are equal.
int compare_bytes(const void* a, const void* b, std::size_t n);

}  // namespace host
