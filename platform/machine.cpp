#include "platform/machine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/fonts.h"
#include "platform/vga_palette.h"

namespace platform {

namespace {
machine* current_machine = nullptr;

// The BIOS data segment 0040h, as far as a pointer into it reaches.
constexpr std::size_t bios_segment_end = 0x400 + 0x10000;

// What a set of mode 03h clears text memory to: blanks in light grey on black,
// over the first 80 x 25 x 8 bytes.
constexpr auto blank_text_pages = [] {
    std::array<std::uint8_t, 80 * 25 * 8> pages{};
    for (std::size_t i = 0; i < pages.size(); i += 2) {
        pages[i] = 0x20;
        pages[i + 1] = 0x07;
    }
    return pages;
}();

// The keyboard BIOS buffer at 0040:001E holds 16 words and keeps one free.
constexpr std::size_t keyboard_buffer_keys = 15;
}  // namespace

machine& current() {
    if (current_machine == nullptr)
        throw std::logic_error("no emulated machine is running");
    return *current_machine;
}

void set_current(machine* m) {
    current_machine = m;
}

machine::machine(host& h, machine_config config)
    : host_(&h), config_(std::move(config)), real_(real_memory_bytes) {
    start();
}

void machine::start() {
    vbe_ = vbe_bios::create(*this, config_.video);
    dos_.directory = config_.dos_directory;
    dos_.heap_budget = config_.heap_bytes;
    std::uint16_t mode = vbe_->start_mode();
    if (mode == 0x03 || mode == 0x13) {
        bios_set_mode(static_cast<std::uint8_t>(mode));
    } else {
        // A VBE mode left on screen by whatever ran before the program.
        bios_set_mode(0x03);
        vbe_->set_mode(mode);
    }
    // Video memory is all zeros here: it started so, or reset cleared what was
    // written, and the mode sets above write only zeros to it.
    vram_written_ = {};
    write_window_changes_ = UINT64_MAX;  // a new video BIOS counts from 0 again
}

void machine::reset() {
    // memset: a reset is run between every two fuzzer inputs, in builds without optimisation.
    const std::size_t written_end = std::min(vram_written_.end, vram_.size());
    if (written_end > vram_written_.begin)
        std::memset(vram_.data() + vram_written_.begin, 0, written_end - vram_written_.begin);
    std::memset(text_.data(), 0, text_.size());
    // Of real memory a program can write only through the BIOS cursor pointer
    // (0040:0050): that segment is cleared. The rest it sees through const
    // pointers; the video BIOS writes its ROM tables again in start().
    std::memset(real_.data(), 0, bios_segment_end);
    vga_ = vga_registers{};
    video_mode_ = 0x03;
    interrupts_enabled_ = true;
    keys_.clear();
    port_.reset();
    // DOS takes back the files and blocks, as at a program end.
    std::destroy_at(&dos_);
    std::construct_at(&dos_);
    start();
}

// ---------------------------------------------------------------- memory

std::uint8_t* machine::graphics_window() {
    // Asked for before each run of pixels a picture writes: the window is
    // looked up again only after it moved or the mode changed.
    if (write_window_changes_ != vbe_->window_changes()) {
        std::size_t offset = vbe_->write_window_offset();
        vram_written_.add(offset, offset + window_bytes);
        write_window_ = vram().data() + offset;
        write_window_changes_ = vbe_->window_changes();
    }
    return write_window_;
}

const std::uint8_t* machine::graphics_window_read() const {
    return vram().data() + vbe_->read_window_offset();
}

// ---------------------------------------------------------------- VGA ports

void machine::port_out(std::uint16_t port, std::uint8_t value) {
    // A port nobody decodes takes the write and does nothing.
    (void)vga_.port_out(port, value);
}

std::uint8_t machine::port_in(std::uint16_t port) {
    if (port == 0x3DA)
        return read_input_status();
    std::uint8_t value = 0xFF;  // an undecoded port floats high
    (void)vga_.port_in(port, value);
    return value;
}

std::uint8_t machine::read_input_status() {
    return vga_.read_input_status(*host_, *this);
}

// ---------------------------------------------------------------- video BIOS

void machine::bios_set_mode(std::uint8_t mode) {
    vbe_->reset_windows();
    if (mode == 0x13) {
        clear_video_memory(window_bytes);
        video_mode_ = 0x13;
        load_default_palette_256(vga_.dac().rgb);
    } else {
        // Every other number is taken as 03h, the only text mode this machine has.
        std::memcpy(text_.data(), blank_text_pages.data(), blank_text_pages.size());
        video_mode_ = 0x03;
        load_default_palette_text(vga_.dac().rgb);
    }
    vga_.mode_set();
    bios_cursor()[0] = 0;
    bios_cursor()[1] = 0;
}

const std::uint8_t* machine::font_8x8() const {
    return config_.font_8x8 ? config_.font_8x8->data() : font_8x8_table;
}
const std::uint8_t* machine::font_8x16() const {
    return font_8x16_table;
}

std::uint8_t machine::text_colour_dac_index(std::uint8_t c) {
    // The attribute controller's palette registers after a mode 03h set:
    // colours 0..5 and 7 map to themselves, 6 (brown) to 14h, 8..15 to 38h..3Fh.
    static constexpr std::uint8_t map[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                             0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    return map[c & 0x0F];
}

machine::display_geometry machine::geometry() const {
    display_geometry g;
    if (video_mode_ == 0x03)
        return g;
    g.text = false;
    if (video_mode_ == 0x13) {
        g.width = 320;
        g.height = 200;
        g.bits_per_pixel = 8;
        return g;
    }
    std::uint8_t block[256] = {};
    // The BIOS's own description of the mode on screen.
    if (const_cast<vbe_bios&>(*vbe_).mode_info(video_mode_, block) == 0x004F) {
        g.width = static_cast<std::uint16_t>(block[0x12] | block[0x13] << 8);
        g.height = static_cast<std::uint16_t>(block[0x14] | block[0x15] << 8);
        g.bits_per_pixel = block[0x19];
    }
    return g;
}

// ---------------------------------------------------------------- keyboard

void machine::push_key(keystroke k) {
    // A full BIOS buffer drops the key (the BIOS beeps).
    if (keys_.size() < keyboard_buffer_keys)
        keys_.push_back(k);
}

bool machine::key_waiting() {
    host_->poll_input();
    return !keys_.empty();
}

keystroke machine::read_key() {
    host_->poll_input();
    while (keys_.empty())
        host_->wait_for_key();
    keystroke k = keys_.front();
    keys_.pop_front();
    return k;
}

// ---------------------------------------------------------------- game port

void machine::trigger_game_port() {
    host_->poll_input();
    port_.trigger(host_->now_us());
}

void machine::driver_sampled(const driver_state& s) {
    host_->driver_sampled(s, port_.state().trigger_us);
}

void machine::driver_configured(const driver_state& s) {
    host_->driver_configured(s, host_->now_us());
}

// ---------------------------------------------------------------- program end

void machine::terminate(int code) {
    throw program_end{code};
}

}  // namespace platform
