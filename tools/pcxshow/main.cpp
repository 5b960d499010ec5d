// pcxshow: shows one PCX picture with the tester's reader on the emulated PC
// and writes what came out.
//
//   pcxshow FILE [--mode WxHxBITS] [--png OUT] [--raw OUT] [--repeat N] [--time N]
//
// The mode (320x200x8 by default) is launched as the tester launches its
// own, then AfficheImagePCX(0, 0, FILE) draws the picture; FILE's folder is
// the DOS current directory. --png writes the screen as the user sees it;
// --raw the first W x H pixels of video memory (W x bytes-per-pixel a row,
// from offset 0), then for 8-bit modes the 768 DAC bytes; --repeat N draws N
// times and prints the median time of one AfficheImagePCX in microseconds.
//
// --time N times the decoder apart from the file: the file is opened once
// (DOS reads it whole into memory at the open) and each draw takes it from
// there, AfficheImagePCXOuverte; and, separately, the whole AfficheImagePCX,
// its open, read and close included. After one untimed draw of each kind
// (the first touches fresh memory), N rounds of one draw of each, and two
// lines of N times of one call in microseconds, in the order run:
//   memory_us T1 .. TN
//   file_us T1 .. TN
//   copy_us T1 .. TN
// the last of a memory copy of as many bytes as the picture's pixels
// (width x height x 1 or 3, as the reader reads the header), line by line, in
// each round too: what a decode can be held against. A picture that the
// reader refuses gives its screen and exit code, as without --time.
// A fatal screen is printed as text and its exit code is pcxshow's.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/Fichiers.h"
#include "files/Tampon.h"
#include "host/common/screen.h"
#include "host/png/png_file.h"
#include "pcx/ImagePCX.h"
#include "platform/machine.h"
#include "tests/support/pcx_modules.h"
#include "vesa/Vesa2.h"

namespace tools {

namespace {

// Real time, no input, nothing to present: the reader never waits.
class show_host : public platform::host {
  public:
    std::uint64_t now_us() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start_)
                                              .count());
    }
    void elapse_us(std::uint64_t) override {}
    void sleep_until_us(std::uint64_t) override {}
    void poll_input() override {}
    void wait_for_key() override { throw platform::host_abort{124, "pcxshow reads no keys"}; }
    void present(const platform::machine&) override {}

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct options {
    std::string file;
    int width = 320, height = 200, bits = 8;
    std::string png, raw;
    int repeat = 0;
    int time = 0;
};

int usage() {
    std::fprintf(stderr,
                 "usage: pcxshow FILE [--mode WxHxBITS] [--png OUT] [--raw OUT] [--repeat N] "
                 "[--time N]\n");
    return 64;
}

bool parse(int argc, char** argv, options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "--mode" && has_value) {
            if (std::sscanf(argv[++i], "%dx%dx%d", &o.width, &o.height, &o.bits) != 3 ||
                o.width <= 0 || o.height <= 0 || o.width > 0xFFFF || o.height > 0xFFFF ||
                o.bits <= 0 || o.bits > 32)
                return false;
        } else if (a == "--png" && has_value) {
            o.png = argv[++i];
        } else if (a == "--raw" && has_value) {
            o.raw = argv[++i];
        } else if (a == "--repeat" && has_value) {
            o.repeat = std::atoi(argv[++i]);
            if (o.repeat <= 0)
                return false;
        } else if (a == "--time" && has_value) {
            o.time = std::atoi(argv[++i]);
            if (o.time <= 0)
                return false;
        } else if (!a.empty() && a[0] != '-' && o.file.empty()) {
            o.file = a;
        } else {
            return false;
        }
    }
    return !o.file.empty();
}

int bytes_per_pixel(int bits) {
    return bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 24 ? 3 : 4;
}

bool write_raw(const platform::machine& m, const options& o) {
    std::FILE* out = std::fopen(o.raw.c_str(), "wb");
    if (out == nullptr)
        return false;
    std::size_t bytes = static_cast<std::size_t>(o.width) * static_cast<std::size_t>(o.height) *
                        static_cast<std::size_t>(bytes_per_pixel(o.bits));
    bytes = std::min(bytes, m.video_memory().size());
    bool ok = std::fwrite(m.video_memory().data(), 1, bytes, out) == bytes;
    if (o.bits == 8)
        ok = ok && std::fwrite(m.dac().rgb.data(), 1, 768, out) == 768;
    return std::fclose(out) == 0 && ok;
}

double elapsed_us(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since)
        .count();
}

// `lines` lines of `line` bytes in pieces of 32 (the library's memcpy of a
// line of 2 KB and more, rep movsb, is many times slower on some processors
// depending on where the lines lie), the buffers holding `held` lines, taken
// again from the first once used up. Up to 31 bytes past the last line.
void copy_lines(std::uint8_t* to, const std::uint8_t* from, std::size_t line, std::size_t lines,
                std::size_t held) {
    for (std::size_t y = 0; y < lines; ++y) {
        std::uint8_t* const a = to + y % held * line;
        const std::uint8_t* const b = from + y % held * line;
        for (std::size_t k = 0; k < line; k += 32)
            std::memcpy(a + k, b + k, 32);
        // Kept a loop of its own copies, not turned into a call of memcpy.
        asm volatile("" : : "r"(a) : "memory");
    }
}

// At most this many bytes of lines in each copy buffer: far more than any
// cache, and the most that a picture the reader draws (up to 65536 lines of
// 29184 bytes) is held to.
constexpr std::size_t copy_bytes_held = std::size_t{64} << 20;

// --time: `rounds` rounds of one draw from the file opened once and one whole
// AfficheImagePCX, after one untimed draw of each. A picture that the reader
// refuses ends there, with its screen, before anything else is allocated;
// the copy is as long as the reader's own reading of the header (the pixels
// it draws a line, of 1 or 3 bytes, and its lines).
void time_draws(Chaine nom, int rounds, std::vector<double>& memory_us,
                std::vector<double>& file_us, std::vector<double>& copy_us) {
    Fichier& fichier = Tampon::FichierLecture;
    Chaine ouvert = nom;
    Fichiers::VerifieFichier(Fichiers::OuvreFichier(fichier, 0, ouvert, cp437("pcx")),
                             cp437("pcxshow"), ouvert);
    // AfficheImagePCX opens its own file into the same Fichier: the one kept
    // open for the draws from memory is set aside meanwhile.
    const Fichier garde = fichier;
    ImagePCX::AfficheImagePCXOuverte(0, 0, nom);
    ImagePCX::AfficheImagePCX(0, 0, nom);
    fichier = garde;
    const ImagePCX::EntetePCXT& entete = ImagePCX::EntetePCX;
    const std::size_t depth = (entete.BitsPerPixel * entete.NPlanes) & 0xFF;
    const std::size_t line = depth / 8 * ImagePCX::PixelsDessines;
    const std::size_t lines = ImagePCX::NombreLignes;
    const std::size_t held =
        std::max<std::size_t>(1, std::min(lines, copy_bytes_held / std::max<std::size_t>(line, 1)));
    std::vector<std::uint8_t> from(line * held + 32, 7), to(line * held + 32);
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        ImagePCX::AfficheImagePCXOuverte(0, 0, nom);
        memory_us.push_back(elapsed_us(t0));
        t0 = std::chrono::steady_clock::now();
        ImagePCX::AfficheImagePCX(0, 0, nom);
        file_us.push_back(elapsed_us(t0));
        fichier = garde;
        t0 = std::chrono::steady_clock::now();
        copy_lines(to.data(), from.data(), line, lines, held);
        copy_us.push_back(elapsed_us(t0));
    }
    DosFermeFichier(fichier);
}

void print_times(const char* name, const std::vector<double>& times) {
    std::printf("%s", name);
    for (double t : times)
        std::printf(" %.1f", t);
    std::printf("\n");
}

int run(const options& o) {
    std::filesystem::path path = std::filesystem::absolute(o.file);
    show_host h;
    platform::machine_config config;
    config.dos_directory = path.parent_path();
    platform::machine m(h, config);
    platform::set_current(&m);

    std::vector<double> times_us, memory_us, file_us, copy_us;
    int code = -1;
    try {
        testing_support::initialise_pcx_modules();
        Vesa2::LanceMode(static_cast<std::uint16_t>(o.width), static_cast<std::uint16_t>(o.height),
                         static_cast<std::uint8_t>(o.bits));
        Chaine nom(path.filename().string());
        if (o.time > 0) {
            time_draws(nom, o.time, memory_us, file_us, copy_us);
        } else {
            int runs = std::max(o.repeat, 1);
            for (int i = 0; i < runs; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                ImagePCX::AfficheImagePCX(0, 0, nom);
                auto t1 = std::chrono::steady_clock::now();
                times_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
        }
    } catch (const platform::program_end& e) {
        code = e.code;
    } catch (const platform::host_abort& e) {
        std::fprintf(stderr, "pcxshow: %s\n", e.reason.c_str());
        code = e.code;
    }
    platform::set_current(nullptr);

    if (code >= 0 && m.geometry().text) {
        std::fputs(host::text_screen_dump(m, ::isatty(STDOUT_FILENO) != 0).c_str(), stdout);
    }
    if (!o.png.empty()) {
        std::string error;
        if (!host::write_png(o.png, host::render_screen(m), &error)) {
            std::fprintf(stderr, "pcxshow: %s\n", error.c_str());
            return 70;
        }
    }
    if (!o.raw.empty() && !write_raw(m, o)) {
        std::fprintf(stderr, "pcxshow: cannot write %s\n", o.raw.c_str());
        return 70;
    }
    if (code >= 0)
        return code;
    if (o.time > 0) {
        print_times("memory_us", memory_us);
        print_times("file_us", file_us);
        print_times("copy_us", copy_us);
    } else if (o.repeat > 0) {
        std::sort(times_us.begin(), times_us.end());
        std::size_t n = times_us.size();
        double median = n % 2 == 1 ? times_us[n / 2] : (times_us[n / 2 - 1] + times_us[n / 2]) / 2;
        std::printf("median_us %.1f runs %zu\n", median, n);
    }
    return 0;
}

}  // namespace

}  // namespace tools

int main(int argc, char** argv) {
    tools::options o;
    if (!tools::parse(argc, argv, o))
        return tools::usage();
    return tools::run(o);
}
