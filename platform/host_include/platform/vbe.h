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
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class machine;

// The card in the machine: an adapter profile and the mode the machine is in
// when the program starts (03h, 13h, or a VBE mode the card lists and can
// show, bit 15 allowed), as if another program had left it on screen.
struct video_adapter {
    video_adapter() = default;
    video_adapter(std::string name, std::uint16_t start = 0x03)
        : profile(std::move(name)), start_mode(start) {}
    video_adapter(const char* name, std::uint16_t start = 0x03)
        : video_adapter(std::string(name), start) {}
    std::string profile = "vbe2";
    std::uint16_t start_mode = 0x03;
};

// The adapter profiles a user can choose, in the order they are listed.
struct adapter_profile_info {
    std::string_view name;
    std::string_view summary;  // one line: how the card differs from vbe2
    bool faulty = false;       // a card with a fault, which programs meet as an error
};
std::span<const adapter_profile_info> adapter_profiles();
bool is_adapter_profile(std::string_view name);
// "unknown video adapter profile 'NAME' (known: ...)".
std::string unknown_adapter_profile_message(std::string_view name);

class vbe_bios {
  public:
    // An unknown profile, or a start mode the card cannot show, throws
    // std::invalid_argument with a readable reason.
    static std::unique_ptr<vbe_bios> create(machine& m, const video_adapter& adapter);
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

    // Counts every change to where the windows show video memory (a move, a
    // mode set): an offset found stays right for as long as this count does.
    std::uint64_t window_changes() const { return window_changes_; }

  protected:
    std::uint64_t window_changes_ = 0;
};

}  // namespace platform
