// libFuzzer target of the PCX reader: each input is the picture file in the
// DOS folder, shown by AfficheImagePCX in 320x200x8 on an emulated PC.
// A fatal screen or a run-time error ends the program normally (program_end);
// anything else the sanitizers see is a fault.
//
// One machine serves every input: after each one, machine::reset puts it
// back as a fresh one and the test host is built again, so every input starts
// from the same clock, screen, files and heap. The reset comes at the end of
// the run that made the mess, so that each run frees what it allocated and a
// leak of the code under test stays a leak to libFuzzer's check.
//
// Built twice: fuzz_pcx with the tester's usual heap, where the read buffer
// holds a whole picture, and fuzz_pcx_small_heap (TM_FUZZ_HEAP_BYTES) where
// the buffer is a few hundred bytes, so that runs, pairs and the palette are
// split across two fills of the buffer.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "pcx/ImagePCX.h"
#include "platform/machine.h"
#include "tests/support/pcx_modules.h"
#include "tests/support/test_machine.h"
#include "vesa/Vesa2.h"

#ifndef TM_FUZZ_HEAP_BYTES
#define TM_FUZZ_HEAP_BYTES 400000
#endif

namespace {

// The folder that plays the DOS current directory: a new one in $TMPDIR (fuzz/run.sh
// points that at its scratch folder), so that fuzzers side by side never share it,
// removed at exit.
class dos_folder {
  public:
    dos_folder() {
        std::string name = (std::filesystem::temp_directory_path() / "tm-fuzz-pcx.XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) {
            std::perror("fuzz_pcx: mkdtemp");
            std::exit(1);
        }
        path_ = name;
    }
    ~dos_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct emulated_pc {
    dos_folder folder;
    // Named as the program asks for it, so that DOS finds it without a look at the whole folder.
    const std::string picture = (folder.path() / "image.pcx").string();
    std::FILE* quiet = std::fopen("/dev/null", "w");
    testing_support::test_host host;
    std::unique_ptr<platform::machine> machine;

    emulated_pc() {
        platform::machine_config config;
        config.dos_directory = folder.path();
        config.standard_output = quiet;
        config.heap_bytes = TM_FUZZ_HEAP_BYTES;
        machine = std::make_unique<platform::machine>(host, config);
        host.m = machine.get();
        platform::set_current(machine.get());
    }
    ~emulated_pc() {
        platform::set_current(nullptr);
        std::fclose(quiet);
    }

    // The input as the picture file. A file that cannot be written stops the
    // run: every input after it would test nothing.
    void write_picture(const std::uint8_t* data, std::size_t size) {
        int fd = ::open(picture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool written = fd >= 0 && ::write(fd, data, size) == static_cast<ssize_t>(size);
        if (fd < 0 || ::close(fd) != 0 || !written) {
            std::perror(picture.c_str());
            std::abort();
        }
    }

    // The machine and its host back as new, the machine still current.
    void reset() {
        std::destroy_at(&host);
        std::construct_at(&host);
        host.m = machine.get();
        machine->reset();
    }
};

// Built before the first input (LLVMFuzzerInitialize), so that no run pays for it.
emulated_pc* pc = nullptr;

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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static emulated_pc p;
    pc = &p;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (too_slow(data, size))
        return 0;
    pc->write_picture(data, size);
    try {
        testing_support::initialise_pcx_modules();
        Vesa2::LanceMode(320, 200, 8);
        ImagePCX::AfficheImagePCX(0, 0, Chaine("image"));
        ImagePCX::AfficheImagePCX(-1, -1, Chaine("image"));
    } catch (const platform::program_end&) {
    }
    pc->reset();
    return 0;
}
