// PCXSHOW.EXE: one picture through the tester's reader on this PC's VBE
// modes, and what came out, for comparison with the host's pcxshow.
//
//   PCXSHOW FILE WIDTH HEIGHT BITS [RAWFILE]
//
// The mode is launched as the tester launches its own, then
// AfficheImagePCX(0, 0, FILE) draws the picture. RAWFILE gets the first
// WIDTH x HEIGHT x bytes-per-pixel bytes of video memory (read through the
// readable window, 64 KB at a time), then for 8-bit modes the 768 DAC bytes:
// the layout of the host pcxshow's --raw. The program ends in that mode
// with exit code 0, or through the tester's error screens with theirs.
#include <cstdint>
#include <cstring>

#include "dos_machine.h"
#include "files/Tampon.h"
#include "pcx/ImagePCX.h"
#include "platform/platform.h"
#include "tests/support/pcx_modules.h"
#include "vesa/Vesa2.h"

namespace {

constexpr std::uint8_t exit_usage = 64;
constexpr std::uint8_t exit_cannot_write = 74;

// The words of the command line, in place.
int split(char* text, char* (&words)[6]) {
    int n = 0;
    char* p = text;
    while (*p != 0 && n < 6) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == 0)
            break;
        words[n++] = p;
        while (*p != 0 && *p != ' ' && *p != '\t')
            ++p;
        if (*p != 0)
            *p++ = 0;
    }
    return n;
}

bool number(const char* text, std::uint16_t& value) {
    std::uint32_t v = 0;
    if (*text == 0)
        return false;
    for (; *text != 0; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        v = v * 10 + static_cast<std::uint32_t>(*text - '0');
        if (v > 0xFFFF)
            return false;
    }
    value = static_cast<std::uint16_t>(v);
    return true;
}

// Video memory from offset 0, `bytes` of it, through the readable window.
bool write_video_memory(std::uint16_t handle, std::uint32_t bytes) {
    const Vesa2::InfoModeT& mode = Vesa2::InfoMode;
    const std::uint32_t granularity = std::uint32_t{mode.WinGranularity} * 1024;
    const std::uint16_t segment = Vesa2::FenetreLecture == 0 ? mode.WinASegment : mode.WinBSegment;
    for (std::uint32_t at = 0; at < bytes; at += 0x10000) {
        if (granularity != 0) {
            const auto position = static_cast<std::uint16_t>(at / granularity);
            static_cast<void>(VbeFenetreFixeBios(Vesa2::FenetreLecture, position));
        }
        const std::uint32_t piece = bytes - at < 0x10000 ? bytes - at : 0x10000;
        if (!dos::write_file(handle, dos::at_linear(std::uint32_t{segment} * 16), piece))
            return false;
    }
    return true;
}

}  // namespace

void dos::program_main() {
    char line[128] = {};
    command_line(line);
    char* words[6] = {};
    std::uint16_t width = 0, height = 0, bits = 0;
    const int n = split(line, words);
    if ((n != 4 && n != 5) || !number(words[1], width) || !number(words[2], height) ||
        !number(words[3], bits) || bits == 0 || bits > 32) {
        write_standard_output("usage: PCXSHOW FILE WIDTH HEIGHT BITS [RAWFILE]\r\n");
        exit_program(exit_usage);
    }

    testing_support::initialise_pcx_modules();
    Vesa2::LanceMode(width, height, static_cast<std::uint8_t>(bits));
    ImagePCX::AfficheImagePCX(0, 0, Chaine(words[0]));

    if (n == 5) {
        const std::uint32_t per_pixel = bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 24 ? 3 : 4;
        std::uint16_t h = 0;
        if (!create_file(words[4], h))
            exit_program(exit_cannot_write);
        bool ok = write_video_memory(h, std::uint32_t{width} * height * per_pixel);
        if (ok && bits == 8) {
            std::uint8_t dac[768];
            out8(0x3C7, 0);
            for (std::uint8_t& c : dac)
                c = in8(0x3C9);
            ok = write_file(h, dac, sizeof dac);
        }
        if (!close_file(h) || !ok)
            exit_program(exit_cannot_write);
    }
    exit_program(0);
}
