// AfficheImagePCX on a fresh emulated PC: the tester's own picture in its
// 320x200x8 mode, 1024x768 pictures of 8 and 24 bits mixing gradients, flat
// squares and noise, and photographic and flat pictures at 640x480, 1024x768
// and 1600x1200, 8 and 24 bits, each in a mode of its depth (1600x1200 in
// the largest, 1280x1024: the lines are decoded whole all the same). One
// iteration is one whole call: open, header, the decode and the block writes
// of every line, the palette, the close.
//
// The 8-bit photographic pictures come twice: with the palette in the order
// of the levels (index = level, as Pillow writes a grey picture), and in an
// order unrelated to them (as netpbm's writer lists the colours it meets),
// where the indices of C0h and above that need a run of one are scattered
// among the single bytes instead of lying in bands. And BM_Copy<size>: a
// memory copy of as many bytes as the picture's pixels, line by line, what a
// flat picture's decode is measured against.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TestManette.h"
#include "pcx/ImagePCX.h"
#include "platform/machine.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/test_machine.h"
#include "vesa/Vesa2.h"

namespace {

// The 128-byte header of a version 5, run-length, 8-bit-per-plane picture.
std::vector<std::uint8_t> header(int width, int height, int planes) {
    std::vector<std::uint8_t> file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    file[8] = static_cast<std::uint8_t>((width - 1) & 0xFF);
    file[9] = static_cast<std::uint8_t>((width - 1) >> 8);
    file[10] = static_cast<std::uint8_t>((height - 1) & 0xFF);
    file[11] = static_cast<std::uint8_t>((height - 1) >> 8);
    file[65] = static_cast<std::uint8_t>(planes);
    file[66] = static_cast<std::uint8_t>(width & 0xFF);
    file[67] = static_cast<std::uint8_t>(width >> 8);
    return file;
}

// A picture with what photographs and drawings have: smooth gradients that
// make short runs, flat areas that make long ones, and noise that makes none.
std::vector<std::uint8_t> make_picture(int width, int height, int planes) {
    std::vector<std::uint8_t> file = header(width, height, planes);
    std::uint32_t seed = 12345;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int p = 0; p < planes; ++p) {
            for (int x = 0; x < width; ++x) {
                seed = seed * 1103515245u + 12345u;
                std::uint8_t v = 0;
                if (x < width / 3)
                    v = static_cast<std::uint8_t>((x * 4 + y + p * 50) / 5);  // gradient
                else if (x < 2 * width / 3)
                    v = static_cast<std::uint8_t>(((x / 40 + y / 40) & 1) ? 200 : 30);  // flat
                else
                    v = static_cast<std::uint8_t>(seed >> 24);  // noise
                line[static_cast<std::size_t>(x)] = v;
            }
            testing_support::pcx_encode(line.data(), line.size(), file);
        }
    }
    if (planes == 1) {
        file.push_back(0x0C);
        for (int i = 0; i < 768; ++i)
            file.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return file;
}

// What a photograph gives an encoder: smooth light with fine grain, so that
// most runs are short and many pixels stand alone; or a flat drawing: a few
// colours in large areas, long runs. Each plane its own light.
enum class palette_order { levels, scattered };

std::vector<std::uint8_t> make_kind(bool photographic, int width, int height, int planes,
                                    palette_order order = palette_order::levels) {
    std::vector<std::uint8_t> file = header(width, height, planes);
    std::uint32_t seed = 2024;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int p = 0; p < planes; ++p) {
            for (int x = 0; x < width; ++x) {
                int v = 0;
                if (photographic) {
                    seed = seed * 1103515245u + 12345u;
                    const int grain = static_cast<int>(seed >> 29) - 3;  // -3..4
                    const int light = (x * 3 + y * 2 + p * 40) % 512;
                    v = (light < 256 ? light : 511 - light) + grain;
                } else {
                    const int area = (x / 96 + (y / 72) * 3 + p) % 5;
                    v = (x + y) % 200 == 0 ? 255 : area * 50;  // and a thin diagonal
                }
                v = std::clamp(v, 0, 255);
                if (order == palette_order::scattered)
                    v = (v * 107) & 255;  // odd: each level its own index
                line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v);
            }
            testing_support::pcx_encode(line.data(), line.size(), file);
        }
    }
    if (planes == 1) {
        file.push_back(0x0C);
        for (int i = 0; i < 768; ++i)
            file.push_back(static_cast<std::uint8_t>(i / 3));  // not the levels': no matter here
    }
    return file;
}

std::filesystem::path bench_folder() {
    static const std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("tm-bench-pcx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
}

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void show(benchmark::State& state, const std::filesystem::path& file, std::uint16_t width,
          std::uint16_t height, std::uint8_t bits) {
    platform::machine_config config;
    config.dos_directory = file.parent_path();
    testing_support::fresh_machine f(config);
    TestManette::InitialiseModules();
    Vesa2::LanceMode(width, height, bits);
    const Chaine nom(file.filename().string());
    for (auto _ : state) {
        ImagePCX::AfficheImagePCX(0, 0, nom);
    }
    benchmark::DoNotOptimize(f.pc().video_memory()[0]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void BM_Manette(benchmark::State& state) {
    const char* src = std::getenv("TM_SOURCE_DIR");
    std::filesystem::path root = src != nullptr
                                     ? std::filesystem::path(src)
                                     : std::filesystem::path(__FILE__).parent_path().parent_path();
    std::filesystem::path file = root / "assets" / "Manette.pcx";
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("assets/Manette.pcx is not there yet");
        return;
    }
    show(state, file, 320, 200, 8);
}

void BM_Picture1024x768x8(benchmark::State& state) {
    std::filesystem::path file = bench_folder() / "image8.pcx";
    write(file, make_picture(1024, 768, 1));
    show(state, file, 1024, 768, 8);
    std::filesystem::remove(file);
}

void BM_Picture1024x768x24(benchmark::State& state) {
    std::filesystem::path file = bench_folder() / "image24.pcx";
    write(file, make_picture(1024, 768, 3));
    show(state, file, 1024, 768, 24);
    std::filesystem::remove(file);
}

// Registers BM_Photo<W>x<H>x<bits>, BM_PhotoScattered<W>x<H>x8, BM_Flat<W>x<H>x<bits> and
// BM_Copy<W>x<H>x<bits>.
const bool kinds_registered = [] {
    struct taille {
        std::uint16_t width, height, mode_width, mode_height;
    };
    const taille tailles[] = {
        {640, 480, 640, 480}, {1024, 768, 1024, 768}, {1600, 1200, 1280, 1024}};
    struct sorte {
        const char* name;
        bool photographic;
        palette_order order;
        bool only_8;
    };
    const sorte sortes[] = {{"BM_Photo", true, palette_order::levels, false},
                            {"BM_PhotoScattered", true, palette_order::scattered, true},
                            {"BM_Flat", false, palette_order::levels, false}};
    for (const sorte& k : sortes)
        for (const taille& t : tailles)
            for (std::uint8_t bits : {std::uint8_t{8}, std::uint8_t{24}}) {
                if (k.only_8 && bits != 8)
                    continue;
                const std::string name = std::string(k.name) + std::to_string(t.width) + "x" +
                                         std::to_string(t.height) + "x" + std::to_string(bits);
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                    std::filesystem::path file = bench_folder() / (name + ".pcx");
                    write(file, make_kind(k.photographic, t.width, t.height, bits / 8, k.order));
                    show(state, file, t.mode_width, t.mode_height, bits);
                    std::filesystem::remove(file);
                })->Unit(benchmark::kMicrosecond);
            }
    for (const taille& t : tailles)
        for (std::uint8_t bits : {std::uint8_t{8}, std::uint8_t{24}}) {
            const std::string name = "BM_Copy" + std::to_string(t.width) + "x" +
                                     std::to_string(t.height) + "x" + std::to_string(bits);
            const std::size_t line = std::size_t{t.width} * (bits / 8);
            const std::size_t bytes = line * t.height;
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                std::vector<std::uint8_t> from(bytes, 7), to(bytes);
                for (auto _ : state) {
                    // In pieces of 32 bytes, the tail of each line last: the
                    // library's memcpy of a line of 2 KB and more (rep movsb)
                    // is many times slower on some processors, depending on
                    // where the two lines lie.
                    for (std::size_t at = 0; at < bytes; at += line) {
                        std::uint8_t* const o = to.data() + at;
                        const std::uint8_t* const i = from.data() + at;
                        std::size_t k = 0;
                        for (; k + 32 <= line; k += 32)
                            std::memcpy(o + k, i + k, 32);
                        std::memcpy(o + line - 32, i + line - 32, 32);
                        benchmark::ClobberMemory();
                    }
                }
                benchmark::DoNotOptimize(to.data());
                state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                        static_cast<std::int64_t>(bytes));
            })->Unit(benchmark::kMicrosecond);
        }
    return true;
}();

BENCHMARK(BM_Manette)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Picture1024x768x8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Picture1024x768x24)->Unit(benchmark::kMicrosecond);

}  // namespace
