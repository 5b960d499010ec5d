// PCX pictures for tests and the fuzz corpus (the tools' writer), and
// folders that play the DOS current directory for one test.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/pcx_writer.h"

namespace testing_support {

// The writer the tools use, under the names the tests know.
using tools::pcx_24bit;
using tools::pcx_8bit;
using tools::pcx_encode;
using tools::pcx_fields;
using tools::pcx_header;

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
