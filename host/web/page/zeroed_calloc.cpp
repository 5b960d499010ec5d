// The page's calloc, in place of the C library's, which clears every byte it
// hands over. The program's memory starts as zeros and grows as zeros, and the
// heap only ever grows (emscripten's malloc never gives memory back to sbrk):
// the bytes of a block above the heap's end as it was before the block was
// made have never been written, and are left as they are. The video card's
// megabytes, made when the tester first draws, are then not written at all
// before the first frame, and the pages of them a run never uses stay
// untouched, as calloc leaves them on the desktop.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" void* calloc(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    const auto end_before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    if (start < end_before)
        std::memset(block, 0, end_before - start < bytes ? end_before - start : bytes);
    return block;
}
