// A tiny PCX builder for tests and the fuzz corpus: headers with any field
// values, run-length data the way the usual writers encode it, and folders
// that play the DOS current directory for one test.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct pcx_fields {
    std::uint8_t manufacturer = 10;
    std::uint8_t version = 5;
    std::uint8_t encoding = 1;
    std::uint8_t bits_per_pixel = 8;
    std::uint8_t planes = 1;
    std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // -1: Xmax - Xmin + 1 rounded up to even, as the format asks.
    int bytes_per_line = -1;
};

// The 128 header bytes.
std::vector<std::uint8_t> pcx_header(const pcx_fields& f);

// One plane of one line, run-length encoded: runs of 2 to 63 equal bytes,
// and any byte of C0h or above as a run of 1. No run crosses the end.
void pcx_encode(const std::uint8_t* bytes, std::size_t n, std::vector<std::uint8_t>& out);

// A 256-colour picture: width x height indices, rows top to bottom; each line
// is padded to the even plane length with `pad`; then the 0Ch mark and the
// 768 palette bytes.
std::vector<std::uint8_t> pcx_8bit(int width, int height, const std::vector<std::uint8_t>& indices,
                                   const std::array<std::uint8_t, 768>& palette,
                                   std::uint8_t pad = 0);
// A true-colour picture: width x height pixels of red, green, blue; each line
// holds the red plane, then green, then blue, each padded with `pad`.
std::vector<std::uint8_t> pcx_24bit(int width, int height, const std::vector<std::uint8_t>& rgb,
                                    std::uint8_t pad = 0);

// A palette whose entry i is (i, 255 - i, i / 2): every entry different.
std::array<std::uint8_t, 768> ramp_palette();

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class temp_folder {
  public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
