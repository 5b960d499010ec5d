// The run time's fatal errors after a file's open or in the heap, as both PCs
// report them: the emulated one (platform/dos.cpp) and the real DOS one
// (dos/platform_dos.cpp). The program prints
//     Runtime error NNN at SSSS:OOOO.<CR><LF>
// on standard output and ends with NNN as exit code. SSSS:OOOO is where a run
// time would print the failing call's address; here it is a fixed
// identification of the check: SSSS the DOS service (AH, AL), OOOO the number
// of the check.
//
//     3F00:0001  DosLitFichier        read
//     4200:0002  DosPlaceFichier      seek from the start
//     4202:0003  DosTailleFichier     seek to the end and back
//     4201:0004  DosPositionFichier   seek by 0 from the current position
//     3E00:0005  DosFermeFichier      close
//     4800:0006  AlloueMemoire        the heap cannot give the block (203)
//     4900:0007  LibereMemoire        not a block of the heap (204)
//
// Freestanding: the DOS program has no C library to format with.
#pragma once

#include <cstdint>

namespace platform::run_time {

struct check_site {
    std::uint16_t service;
    std::uint16_t check;
};
inline constexpr check_site site_read{0x3F00, 0x0001};
inline constexpr check_site site_seek{0x4200, 0x0002};
inline constexpr check_site site_size{0x4202, 0x0003};
inline constexpr check_site site_position{0x4201, 0x0004};
inline constexpr check_site site_close{0x3E00, 0x0005};
inline constexpr check_site site_allocate{0x4800, 0x0006};
inline constexpr check_site site_free{0x4900, 0x0007};

// The run time's own codes; a DOS error keeps DOS's code, a device error
// (a critical error, INT 24h's number n) is 150 + n.
inline constexpr std::uint8_t read_past_end = 100;
inline constexpr std::uint8_t file_not_open = 103;
inline constexpr std::uint8_t heap_overflow = 203;
inline constexpr std::uint8_t invalid_pointer = 204;
inline constexpr std::uint8_t device_error_base = 150;

struct error_line {
    char text[34] = "Runtime error 000 at 0000:0000.\r\n";
    static constexpr std::uint32_t length = sizeof text - 1;
};

constexpr error_line format_error(std::uint8_t code, check_site where) {
    error_line line;
    line.text[14] = static_cast<char>('0' + code / 100);
    line.text[15] = static_cast<char>('0' + code / 10 % 10);
    line.text[16] = static_cast<char>('0' + code % 10);
    auto put_hex4 = [&line](int at, std::uint16_t v) {
        for (int i = 0; i < 4; ++i) {
            unsigned d = (v >> (12 - 4 * i)) & 0xFu;
            line.text[at + i] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
        }
    };
    put_hex4(21, where.service);
    put_hex4(26, where.check);
    return line;
}

}  // namespace platform::run_time
