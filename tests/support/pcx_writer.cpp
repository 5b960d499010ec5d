/*
 * Gives tests raw-byte file access, an easily checked palette and a private folder each. The two
 * file functions throw std::runtime_error instead of handing back a bad result, so a broken
 * fixture stops the test at its cause.
 */
#include "tests/support/pcx_writer.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace testing_support {

std::array<std::uint8_t, 768> ramp_palette() {
    std::array<std::uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i) {
        p[i * 3] = static_cast<std::uint8_t>(i);
        p[i * 3 + 1] = static_cast<std::uint8_t>(255 - i);
        p[i * 3 + 2] = static_cast<std::uint8_t>(i / 2);
    }
    return p;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Writing to a stream that failed to open also sets its error state, so this one check covers
    // both a bad path and a refused write.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

temp_folder::temp_folder() {
    // Process id and serial together keep folders apart, both within one process and between test
    // programs running side by side.
    static std::atomic<unsigned> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tm-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // Process ids get reused, so a folder left by a killed run could bear this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

temp_folder::~temp_folder() {
    std::error_code ec;
    // Read-only entries made by a test must not stop the clean-up.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
