// The page's calloc (host/web/page/zeroed_calloc.cpp) beside the plain one,
// malloc and then memset: built with emscripten and run by node, in the same
// memory as the page's program. Each block must be all zeros, whether it
// comes from memory freed dirty, from the heap's end or from memory grown
// for it, or straddles the heap's end.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int failures = 0;

void* plain_calloc(std::size_t count, std::size_t size) {
    void* block = std::malloc(count * size);
    if (block != nullptr)
        std::memset(block, 0, count * size);
    return block;
}

// A block of each, compared byte for byte; the page's is then dirtied and kept
// or freed, so that later blocks may reuse it.
void check(const char* what, std::size_t count, std::size_t size, bool keep,
           std::vector<void*>& kept) {
    auto* ours = static_cast<unsigned char*>(std::calloc(count, size));
    auto* plain = static_cast<unsigned char*>(plain_calloc(count, size));
    if (ours == nullptr || plain == nullptr) {
        std::printf("FAIL %s: no block of %zu x %zu\n", what, count, size);
        ++failures;
    } else if (std::memcmp(ours, plain, count * size) != 0) {
        std::printf("FAIL %s: a block of %zu x %zu is not all zeros\n", what, count, size);
        ++failures;
    }
    if (ours != nullptr)
        std::memset(ours, 0xA5, count * size);
    std::free(plain);
    if (keep)
        kept.push_back(ours);
    else
        std::free(ours);
}

}  // namespace

int main() {
    std::vector<void*> kept;
    // Small blocks, freed dirty and asked for again, of the same and other sizes.
    for (std::size_t size : {1u, 7u, 16u, 100u, 4096u, 65536u})
        check("small", 1, size, false, kept);
    for (std::size_t size : {100u, 16u, 4096u, 1u})
        check("small again", size, 3, false, kept);
    // The video card's size: from the heap's end, partly from the memory freed just before.
    check("large", 4 * 1024 * 1024, 1, false, kept);
    check("large again", 1024 * 1024, 4, true, kept);
    // Kept blocks push the heap's end up, past the memory the program started with.
    for (int i = 0; i < 6; ++i)
        check("grown", 3 * 1024 * 1024 + static_cast<std::size_t>(i) * 4099, 1, true, kept);
    for (void* block : kept)
        std::free(block);
    kept.clear();
    // All of that, freed dirty, asked for again in one block and in pieces.
    check("all again", 20 * 1024 * 1024, 1, false, kept);
    for (int i = 0; i < 40; ++i)
        check("pieces", 1, 300000 + static_cast<std::size_t>(i) * 17, i % 3 == 0, kept);
    for (void* block : kept)
        std::free(block);

    // A size that does not fit: no block, as the C library's calloc says.
    errno = 0;
    if (std::calloc(SIZE_MAX / 2, 3) != nullptr || errno != ENOMEM) {
        std::printf("FAIL overflow: a block, or errno not ENOMEM\n");
        ++failures;
    }
    if (failures == 0)
        std::printf("calloc: every block all zeros\n");
    return failures == 0 ? 0 : 1;
}
