// libFuzzer target of the PCX reader: each input is a picture file in a DOS
// folder of its own, shown by AfficheImagePCX on a fresh emulated PC in
// 320x200x8. A fatal screen or a run-time error ends the program normally
// (program_end); anything else the sanitizers see is a fault.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "pcx/ImagePCX.h"
#include "platform/machine.h"
#include "tests/support/pcx_modules.h"
#include "tests/support/test_machine.h"
#include "vesa/Vesa2.h"

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path p = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("tm-fuzz-pcx-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return p;
}

std::FILE* quiet_output() {
    static std::FILE* f = std::fopen("/dev/null", "w");
    return f;
}

// A header may ask for up to 65536 lines of 29122 pixels, which the reader
// draws, data or not, in seconds; such inputs teach the fuzzer nothing new
// and would starve it, so pictures of more than half a million bytes of lines are
// left out. Wider lines are still read: the reader refuses them up front.
bool too_slow(const std::uint8_t* data, std::size_t size) {
    if (size < 128)
        return false;
    auto le16 = [&](std::size_t at) {
        return std::uint64_t{data[at]} | std::uint64_t{data[at + 1]} << 8;
    };
    std::uint64_t bytes_per_pixel = ((data[3] * data[65]) & 0xFF) == 24 ? 3 : 1;
    std::uint64_t plane = std::max(le16(8) + 2, le16(66));
    if (bytes_per_pixel * (plane + 62) > 29184)
        return false;  // refused before any line
    return bytes_per_pixel * plane * (le16(10) + 1) > (512u << 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (too_slow(data, size))
        return 0;
    const std::filesystem::path file = folder() / "IMAGE.PCX";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    platform::machine_config config;
    config.dos_directory = folder();
    config.standard_output = quiet_output();
    testing_support::fresh_machine machine(config);
    try {
        testing_support::initialise_pcx_modules();
        Vesa2::LanceMode(320, 200, 8);
        ImagePCX::AfficheImagePCX(0, 0, Chaine("image"));
        ImagePCX::AfficheImagePCX(-1, -1, Chaine("image"));
    } catch (const platform::program_end&) {
    }
    return 0;
}
