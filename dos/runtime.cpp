// The functions the compiler calls on its own: block copies and fills and the
// length of a text. Plain loops: the program's speed lies elsewhere (the
// block writer and the PCX reader copy with their own loops).
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    auto* s = static_cast<const unsigned char*>(from);
    // rep movsb with the 32-bit registers: ES = DS in this program.
    asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    auto* s = static_cast<const unsigned char*>(from);
    if (d <= s || d >= s + n)
        return memcpy(to, from, n);
    while (n != 0) {
        --n;
        d[n] = s[n];
    }
    return to;
}

void* memset(void* to, int value, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return to;
}

std::size_t strlen(const char* s) {
    std::size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}
}

extern "C" {
// The index of the lowest set bit of a 64-bit word (GCC's helper for
// std::countr_zero on 32-bit targets); the word is never 0 when it is called.
int __ctzdi2(unsigned long long x) {
    auto low = static_cast<std::uint32_t>(x);
    if (low != 0)
        return __builtin_ctz(low);
    return 32 + __builtin_ctz(static_cast<std::uint32_t>(x >> 32));
}
}
