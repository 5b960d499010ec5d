#include "platform/machine.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/fonts.h"
#include "platform/vga_palette.h"

namespace platform {

namespace {
machine* current_machine = nullptr;
// What LitPortJeu finds with no machine: no quick read, so the read asks current().
game_port_quick_reads no_quick_reads{};

// The keyboard BIOS buffer at 0040:001E holds 16 words and keeps one free.
constexpr std::size_t keyboard_buffer_keys = 15;
}  // namespace

machine& current() {
    if (current_machine == nullptr)
        throw std::logic_error("no emulated machine is running");
    return *current_machine;
}

game_port_quick_reads* current_quick_reads = &no_quick_reads;

void set_current(machine* m) {
    current_machine = m;
    current_quick_reads = m != nullptr ? &m->quick_game_port_reads() : &no_quick_reads;
}

machine::machine(host& h, machine_config config)
    : host_(&h), config_(std::move(config)), real_(real_memory_bytes), port_(h) {
    vbe_ = vbe_bios::create(*this, config_.video);
    dos_.directory = config_.dos_directory;
    dos_.heap_budget = config_.heap_bytes;
    std::uint16_t start = vbe_->start_mode();
    if (start == 0x03 || start == 0x13) {
        bios_set_mode(static_cast<std::uint8_t>(start));
    } else {
        // A VBE mode left on screen by whatever ran before the program.
        bios_set_mode(0x03);
        vbe_->set_mode(start);
    }
}

// ---------------------------------------------------------------- memory

std::uint8_t* machine::graphics_window() {
    return vram().data() + vbe_->write_window_offset();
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
    port_.settle();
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
        for (std::size_t i = 0; i < 80 * 25 * 8; i += 2) {  // all eight pages
            text_[i] = 0x20;
            text_[i + 1] = 0x07;
        }
        video_mode_ = 0x03;
        load_default_palette_text(vga_.dac().rgb);
    }
    vga_.mode_set();
    bios_cursor()[0] = 0;
    bios_cursor()[1] = 0;
}

const std::uint8_t* machine::font_8x8() const {
    return font_8x8_table;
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
    port_.settle();
    host_->poll_input();
    return !keys_.empty();
}

keystroke machine::read_key() {
    port_.settle();
    host_->poll_input();
    while (keys_.empty())
        host_->wait_for_key();
    keystroke k = keys_.front();
    keys_.pop_front();
    return k;
}

// ---------------------------------------------------------------- game port

void machine::trigger_game_port() {
    port_.settle();
    host_->poll_input();
    port_.trigger(host_->now_us());
}

void machine::driver_sampled(const driver_state& s) {
    port_.settle();
    host_->driver_sampled(s, port_.state().trigger_us);
}

void machine::driver_configured(const driver_state& s) {
    port_.settle();
    host_->driver_configured(s, host_->now_us());
}

// ---------------------------------------------------------------- program end

void machine::terminate(int code) {
    port_.settle();
    throw program_end{code};
}

}  // namespace platform
