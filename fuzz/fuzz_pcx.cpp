// libFuzzer target of the PCX reader: each input is the picture file in the
// DOS folder, shown by AfficheImagePCX on an emulated PC in one of the modes
// of its card. The mode is chosen by the header's reserved byte (offset 64),
// which the reader reads and never uses, so the picture is the same whatever
// the mode: 0, the seeds' value, is the tester's own 320x200x8. The block
// writer reads the line buffer one byte a pixel at 8 bits and three on the
// direct-colour modes, so a line that fits one mode may not fit another.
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
#include <iterator>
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

// The modes of the emulated card (its standard mode list), the tester's own
// first. Those the card lists but cannot show end the program with the video
// error screen, as they would in the tester.
struct mode {
    std::uint16_t largeur, hauteur;
    std::uint8_t bits;
};
constexpr mode Modes[] = {
    {320, 200, 8},    {320, 200, 15},   {320, 200, 16},  {320, 200, 24},   {320, 200, 32},
    {640, 400, 8},    {640, 480, 8},    {640, 480, 15},  {640, 480, 16},   {640, 480, 24},
    {640, 480, 32},   {800, 600, 4},    {800, 600, 8},   {800, 600, 15},   {800, 600, 16},
    {800, 600, 24},   {800, 600, 32},   {1024, 768, 8},  {1024, 768, 15},  {1024, 768, 16},
    {1024, 768, 24},  {1024, 768, 32},  {1280, 1024, 8}, {1280, 1024, 15}, {1280, 1024, 16},
    {1280, 1024, 24}, {1280, 1024, 32},
};
constexpr std::size_t OctetMode = 64;  // EntetePCXT::Reserved

const mode& mode_of(const std::uint8_t* data, std::size_t size) {
    return Modes[size > OctetMode ? data[OctetMode] % std::size(Modes) : 0];
}

// A header may ask for up to 65536 lines of 29122 pixels, which the reader
// draws, data or not, in seconds; such inputs teach the fuzzer nothing new
// and would starve it (each byte of a line is a checked store, three bytes
// apart at 24 bits), so pictures of more than 128 KB of lines, two screens of
// the tester's mode, are left out, and on the direct-colour modes, where the
// writer converts every pixel, pictures of more than 32768 pixels of lines.
// The reader takes a header from Xmax and Ymax, or as its writer means it
// (from Xmin, Ymin and BytesPerLine), whichever fits its line buffer: an
// input is left out when a reading that fits is too slow. Wider lines are
// still read: the reader refuses them up front.
bool too_slow(const std::uint8_t* data, std::size_t size) {
    if (size < 128)
        return false;
    auto le16 = [&](std::size_t at) {
        return std::uint64_t{data[at]} | std::uint64_t{data[at + 1]} << 8;
    };
    const std::uint64_t bytes_per_pixel = ((data[3] * data[65]) & 0xFF) == 24 ? 3 : 1;
    const bool converted = mode_of(data, size).bits > 8;
    const auto slow = [&](std::uint64_t plane, std::uint64_t pixels, std::uint64_t lines) {
        if (bytes_per_pixel * (plane + 62) > 29184 || (converted && 3 * pixels > 29184))
            return false;  // refused before any line
        return bytes_per_pixel * plane * lines > (128u << 10) ||
               (converted && pixels * lines > 32768);
    };
    const std::uint64_t xmin = le16(4), ymin = le16(6), xmax = le16(8), ymax = le16(10);
    const std::uint64_t evened = xmax + 2 - (xmax & 1);
    if (slow(evened, evened, ymax + 1))
        return true;
    if (xmax < xmin || ymax < ymin)
        return false;
    const std::uint64_t pixels = xmax - xmin + 1;
    return slow(std::max(le16(66), pixels + (pixels & 1)), pixels, ymax - ymin + 1);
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
        const mode& m = mode_of(data, size);
        Vesa2::LanceMode(m.largeur, m.hauteur, m.bits);
        ImagePCX::AfficheImagePCX(0, 0, Chaine("image"));
        ImagePCX::AfficheImagePCX(-1, -1, Chaine("image"));
    } catch (const platform::program_end&) {
    }
    pc->reset();
    return 0;
}
