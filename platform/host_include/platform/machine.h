// The emulated PC: memory shared with the display, the VGA registers the
// tester touches, the video BIOS and its VBE extension, the keyboard BIOS
// queue, the game port, DOS files and the heap. Plain data plus behaviour,
// owned by one object; everything from outside comes through `host`.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/dos.h"
#include "platform/game_port.h"
#include "platform/host.h"
#include "platform/vbe.h"
#include "platform/vga.h"
#include "platform/zeroed_block.h"

namespace platform {

inline constexpr std::size_t window_bytes = 0x10000;        // the A000h window
inline constexpr std::size_t text_memory_bytes = 0x8000;    // B800:0000 .. B800:7FFF
inline constexpr std::size_t real_memory_bytes = 0x110000;  // 1 MB and the wrap above it
// The most video memory a card profile may have. One window's worth of slack
// follows the card's memory, so that a window placed at the very end still
// maps 64 KB of real bytes.
inline constexpr std::size_t video_memory_bytes = 8u << 20;
inline constexpr std::uint16_t bios_cursor_offset = 0x0450;  // 0040:0050 column, 0040:0051 row

struct keystroke {
    std::uint8_t scan = 0;
    std::uint8_t character = 0;
};

struct machine_config {
    video_adapter video{};               // the card and the mode it starts in (see vbe.h)
    std::uint64_t heap_bytes = 400'000;  // free memory the DOS heap answers
    std::filesystem::path dos_directory = ".";
    // Where the program's standard output goes (the run time's error lines).
    std::FILE* standard_output = stdout;
    // The 8x8 font the video BIOS hands out instead of ours (another BIOS's,
    // to compare with that machine); none: ours.
    std::optional<std::array<std::uint8_t, 2048>> font_8x8 = std::nullopt;
};

class machine {
  public:
    machine(host& h, machine_config config);
    machine(const machine&) = delete;
    machine& operator=(const machine&) = delete;

    std::uint64_t now_us() { return host_->now_us(); }
    const machine_config& config() const { return config_; }

    // Puts the machine back as its constructor left it, for a caller that runs
    // program after program on one machine (the fuzzer): registers, modes,
    // queues, the game port, DOS files and heap blocks, and the memory. Video
    // memory once made stays made, and is cleared only where it may have been
    // written since (the windows handed out, or all of it once video_memory()
    // was taken for writing), so a run that stayed in one bank costs 64 KB, not
    // the card's megabytes. The host is left as it is: its clock and its events
    // are its own.
    void reset();

    // --- memory shared with the display ---
    // The A000h window as the processor writes it (the bank of the writable window).
    std::uint8_t* graphics_window();
    // The A000h window as the processor reads it (the bank of the readable window).
    const std::uint8_t* graphics_window_read() const;
    std::uint8_t* text_memory() { return text_.data(); }
    const std::uint8_t* text_memory() const { return text_.data(); }
    std::uint8_t* real_memory(std::uint32_t linear) { return &real_[linear % real_memory_bytes]; }
    const std::uint8_t* real_memory(std::uint32_t linear) const {
        return &real_[linear % real_memory_bytes];
    }
    std::uint8_t* bios_cursor() { return real_memory(bios_cursor_offset); }
    // The card's memory and a window's slack after it, made (all zeros) when
    // first asked for: a run that stays in text mode never pays for it, and
    // the pages of it a run never touches stay unmapped (a zeroed_block).
    std::span<std::uint8_t> video_memory() {
        zeroed_block& v = vram();
        vram_written_.add(0, v.size());
        return {v.data(), v.size()};
    }
    std::span<const std::uint8_t> video_memory() const {
        const zeroed_block& v = vram();
        return {v.data(), v.size()};
    }
    // Zeros the first `bytes` of it. Only what may have been written since it
    // was made can hold anything else, so the pages beyond stay untouched.
    void clear_video_memory(std::size_t bytes) {
        const std::size_t end = std::min({bytes, vram_written_.end, vram_.size()});
        if (end > vram_written_.begin)
            std::memset(vram_.data() + vram_written_.begin, 0, end - vram_written_.begin);
    }

    // --- VGA registers ---
    void port_out(std::uint16_t port, std::uint8_t value);
    std::uint8_t port_in(std::uint16_t port);
    vga_dac& dac() { return vga_.dac(); }
    const vga_dac& dac() const { return vga_.dac(); }
    std::uint16_t crtc_cursor() const { return vga_.crtc_cursor(); }
    // The input status register 3DAh. Bit 3 is 1 during vertical retrace. A read
    // that would give the same retrace state as the read before it is the program
    // polling: the machine then sleeps until that state changes instead of spinning.
    std::uint8_t read_input_status();

    // --- video BIOS ---
    void bios_set_mode(std::uint8_t mode);  // INT 10h AH=00h, modes 03h and 13h
    std::uint16_t video_mode() const { return video_mode_; }
    void set_video_mode_number(std::uint16_t mode) { video_mode_ = mode; }
    const std::uint8_t* font_8x8() const;   // INT 10h AX=1130h BH=03h
    const std::uint8_t* font_8x16() const;  // the text mode's glyphs
    vbe_bios& vbe() { return *vbe_; }
    const vbe_bios& vbe() const { return *vbe_; }
    // Text attribute colour c (0..15) through the attribute controller to its DAC entry.
    static std::uint8_t text_colour_dac_index(std::uint8_t c);
    // Pixel geometry of the current mode, for pictures of the screen.
    struct display_geometry {
        bool text = true;
        std::uint16_t width = 80, height = 25;  // cells in text mode, pixels otherwise
        std::uint8_t bits_per_pixel = 0;
    };
    display_geometry geometry() const;

    // --- keyboard BIOS ---
    void push_key(keystroke k);  // what the keyboard interrupt would store
    bool key_waiting();          // INT 16h AH=01h
    keystroke read_key();        // INT 16h AH=00h, waits
    std::size_t keys_queued() const { return keys_.size(); }

    // --- interrupt flag ---
    void disable_interrupts() { interrupts_enabled_ = false; }
    void enable_interrupts() { interrupts_enabled_ = true; }
    bool interrupts_enabled() const { return interrupts_enabled_; }

    // --- game port ---
    void plug_game_port(const game_port_input& input) { port_.plug(input); }
    const game_port_input& game_port_plugged() const { return port_.plugged(); }
    void trigger_game_port();
    // IN 200h. A read takes the processor a microsecond, which the host hears
    // of first: its clock may bring a new stick before the byte is read.
    std::uint8_t read_game_port() {
        host_->elapse_us(1);
        return port_.read();
    }
    game_port_state game_port() const { return port_.state(); }

    // --- what the driver tells the host ---
    void driver_sampled(const driver_state& s);
    void driver_configured(const driver_state& s);

    // --- DOS ---
    dos_state& dos() { return dos_; }
    [[noreturn]] void terminate(int code);

  private:
    // The part of the video memory that may hold something other than 0.
    struct written_span {
        std::size_t begin = SIZE_MAX, end = 0;
        void add(std::size_t from, std::size_t to) {
            begin = std::min(begin, from);
            end = std::max(end, to);
        }
    };

    // What the constructor does after the members are in place.
    void start();

    host* host_;
    machine_config config_;
    // As much as the card has (and the slack after it): no window reaches further.
    zeroed_block& vram() const {
        if (vram_.size() == 0)
            vram_ = zeroed_block(vbe_->memory_bytes() + window_bytes);
        return vram_;
    }

    mutable zeroed_block vram_;
    written_span vram_written_;
    // The writable window as last looked up, and the video BIOS's count of
    // window changes then.
    std::uint8_t* write_window_ = nullptr;
    std::uint64_t write_window_changes_ = UINT64_MAX;
    std::array<std::uint8_t, text_memory_bytes> text_{};
    zeroed_block real_;
    vga_registers vga_{};
    std::uint16_t video_mode_ = 0x03;
    bool interrupts_enabled_ = true;
    std::deque<keystroke> keys_;
    platform::game_port port_;
    std::unique_ptr<vbe_bios> vbe_;
    dos_state dos_;
};

// The machine the tester's modules run on. Set by the launcher or a test
// fixture before any module runs; the modules reach it only through the
// operations of platform.h.
machine& current();
void set_current(machine* m);

}  // namespace platform
