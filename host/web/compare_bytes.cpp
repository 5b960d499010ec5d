#include "host/web/compare_bytes.h"

#include <cstdint>
#include <cstring>

namespace host {

// The words are read with memcpy (any alignment), which the compiler makes a
// plain load. The page builds this file with -fno-builtin-memcmp: it must not
// itself become a call to memcmp.
int compare_bytes(const void* a, const void* b, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, q + i, 8);
        if (x != y)
            break;  // the byte that differs is found below
    }
    for (; i < n; ++i) {
        if (p[i] != q[i])
            return p[i] < q[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace host
