#include "host/web/compare_bytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

// The plain comparison it stands for.
int byte_by_byte(const unsigned char* a, const unsigned char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// Every length up to a few words, from every offset in a word (unaligned
// reads), equal and with one byte different at each place, lower and higher,
// with bytes above 127 (unsigned), and a later difference behind an earlier
// one of the other sign.
TEST(CompareBytes, AsTheByteByByteComparison) {
    std::vector<unsigned char> base(64);
    for (std::size_t i = 0; i < base.size(); ++i)
        base[i] = static_cast<unsigned char>(i * 37 + 11);
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t n = 0; offset + n <= 40; ++n) {
            const unsigned char* a = base.data() + offset;
            EXPECT_EQ(host::compare_bytes(a, a, n), 0);
            for (std::size_t at = 0; at < n; ++at) {
                for (int change : {-1, +1, 0x80}) {
                    std::vector<unsigned char> other(base);
                    other[offset + at] = static_cast<unsigned char>(other[offset + at] + change);
                    if (at + 1 < n)  // a difference after the first does not count
                        other[offset + at + 1] =
                            static_cast<unsigned char>(~other[offset + at + 1]);
                    const unsigned char* b = other.data() + offset;
                    SCOPED_TRACE(testing::Message() << "offset " << offset << ", " << n
                                                    << " bytes, at " << at << ", " << change);
                    EXPECT_EQ(sign(host::compare_bytes(a, b, n)), byte_by_byte(a, b, n));
                    EXPECT_EQ(sign(host::compare_bytes(b, a, n)), byte_by_byte(b, a, n));
                }
            }
        }
    }
}

}  // namespace
