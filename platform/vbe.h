// The VESA BIOS Extension of the emulated video BIOS: INT 10h AX=4Fxxh and the
// direct window function. The adapter profile says which VBE the card offers
// (none, 1.1 .. 3.0, or a faulty one) and which modes it lists; the profiles
// are described in docs/video-adapters.md.
//
// Status words (AX) follow the VBE convention: AL = 4Fh when the function is
// supported, AH = 00h success, 01h failed, 02h not supported by the hardware
// configuration, 03h invalid in the current mode. A BIOS without the function
// leaves AX as the caller set it (4F00h, 4F01h, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class machine;

class vbe_bios {
  public:
    // `profile` is a profile name, optionally followed by ",start-mode=HEX"
    // (or "start-mode=HEX" alone for the default adapter). Unknown names throw
    // std::invalid_argument with a readable reason.
    static std::unique_ptr<vbe_bios> create(machine& m, const std::string& profile);
    virtual ~vbe_bios() = default;

    // Each returns the AX status word that the BIOS leaves.
    virtual std::uint16_t controller_info(std::uint8_t* block512) = 0;                   // 00h
    virtual std::uint16_t mode_info(std::uint16_t mode, std::uint8_t* block256) = 0;     // 01h
    virtual std::uint16_t set_mode(std::uint16_t mode) = 0;                              // 02h
    virtual std::uint16_t current_mode(std::uint16_t& mode) = 0;                         // 03h
    virtual std::uint16_t get_window(std::uint8_t window, std::uint16_t& position) = 0;  // 05h/01h
    virtual std::uint16_t set_window(std::uint8_t window, std::uint16_t position) = 0;   // 05h/00h
    // The direct window function at WinFuncPtr, set memory window (05h/00h).
    virtual void window_function(std::uint8_t window, std::uint16_t position) = 0;

    // Where the A000h window shows video memory, in bytes, for writes and for reads.
    virtual std::uint32_t write_window_offset() const = 0;
    virtual std::uint32_t read_window_offset() const = 0;
    // Display memory on the card (TotalMemory x 64 KB); never more than the machine's.
    virtual std::uint32_t memory_bytes() const = 0;
    // A BIOS mode switch (03h, 13h) puts the windows back at 0.
    virtual void reset_windows() = 0;
    // The mode the machine is in when the program starts (03h unless the profile says).
    virtual std::uint16_t start_mode() const = 0;
    // Window moves made (direct window function or 05h/00h), for tests.
    virtual std::uint64_t window_moves() const = 0;
};

}  // namespace platform
