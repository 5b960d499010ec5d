// TMDUMP.EXE: run after the program under test, it writes DUMP.BIN with what
// the program left on the machine, in the headless host's dump layout:
//   0 "TMDUMP" 00h 01h, 8 the video mode (VBE 4F03h, else INT 10h AH=0Fh),
//   10 the BIOS cursor column and row, 12 the DAC (768 bytes), 780 the A000h
//   window (65536), 66316 text memory (4000), 70316 the 8x8 ROM font (2048).
#include <cstdint>
#include <cstring>

#include "dos_machine.h"

namespace {

std::uint8_t header[12] = {'T', 'M', 'D', 'U', 'M', 'P', 0, 1};
std::uint8_t dac[768];

std::uint16_t current_mode() {
    dos::registers r;
    r.eax = 0x4F03;
    dos::interrupt_10(r);
    if (r.ax() == 0x004F)
        return static_cast<std::uint16_t>(r.ebx & 0x3FFF);
    r = {};
    r.eax = 0x0F00;
    dos::interrupt_10(r);
    return static_cast<std::uint8_t>(r.eax & 0x7F);
}

const std::uint8_t* rom_font() {
    dos::registers r;
    r.eax = 0x1130;
    r.ebx = 0x0300;
    dos::interrupt_10(r);
    return dos::at_linear(std::uint32_t{r.es} * 16 + (r.ebp & 0xFFFF));
}

}  // namespace

void dos::program_main() {
    const std::uint16_t mode = current_mode();
    header[8] = static_cast<std::uint8_t>(mode);
    header[9] = static_cast<std::uint8_t>(mode >> 8);
    const std::uint8_t* cursor = at_linear(0x450);
    header[10] = cursor[0];
    header[11] = cursor[1];
    out8(0x3C7, 0);
    for (std::uint8_t& c : dac)
        c = in8(0x3C9);

    std::uint16_t h = 0;
    const bool ok = create_file("DUMP.BIN", h) && write_file(h, header, sizeof header) &&
                    write_file(h, dac, sizeof dac) && write_file(h, at_linear(0xA0000), 0x10000) &&
                    write_file(h, at_linear(0xB8000), 4000) && write_file(h, rom_font(), 2048) &&
                    close_file(h);
    exit_program(ok ? 0 : 1);
}
