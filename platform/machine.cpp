#include "platform/machine.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/fonts.h"
#include "platform/vga_palette.h"

namespace platform {

namespace {
machine* current_machine = nullptr;

// Video memory of the emulated adapter, with one window's worth of slack so that
// a window placed at the very end still maps 64 KB of real bytes.
constexpr std::size_t video_memory_bytes = 8u << 20;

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
    : host_(&h),
      config_(std::move(config)),
      vram_(video_memory_bytes + window_bytes, 0),
      real_(real_memory_bytes, 0) {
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
    return vram_.data() + vbe_->write_window_offset();
}

const std::uint8_t* machine::graphics_window_read() const {
    return vram_.data() + vbe_->read_window_offset();
}

// ---------------------------------------------------------------- VGA ports

void machine::port_out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x3C6:
            dac_.pixel_mask = value;
            break;
        case 0x3C7:
            dac_.read_index = value;
            dac_.read_component = 0;
            dac_.state = 3;
            break;
        case 0x3C8:
            dac_.write_index = value;
            dac_.write_component = 0;
            dac_.state = 0;
            break;
        case 0x3C9: {
            dac_.pending[dac_.write_component] = value & 0x3F;
            if (++dac_.write_component == 3) {
                std::memcpy(&dac_.rgb[dac_.write_index * 3u], dac_.pending.data(), 3);
                dac_.write_component = 0;
                ++dac_.write_index;  // wraps from 255 to 0
            }
            break;
        }
        case 0x3D4:
            crtc_.index = value;
            break;
        case 0x3D5:
            if (crtc_.index < crtc_.regs.size())
                crtc_.regs[crtc_.index] = value;
            break;
        default:
            break;  // a port nobody decodes
    }
}

std::uint8_t machine::port_in(std::uint16_t port) {
    switch (port) {
        case 0x3C6:
            return dac_.pixel_mask;
        case 0x3C7:
            return dac_.state;
        case 0x3C8:
            return dac_.write_index;
        case 0x3C9: {
            std::uint8_t v = dac_.rgb[dac_.read_index * 3u + dac_.read_component];
            if (++dac_.read_component == 3) {
                dac_.read_component = 0;
                ++dac_.read_index;
            }
            return v;
        }
        case 0x3D4:
            return crtc_.index;
        case 0x3D5:
            return crtc_.index < crtc_.regs.size() ? crtc_.regs[crtc_.index] : 0xFF;
        case 0x3DA:
            return read_input_status();
        default:
            return 0xFF;  // an undecoded port floats high
    }
}

void machine::settle_time() {
    // Only game-port reads spend quiet time, a microsecond each.
    std::uint64_t spent = quiet_granted_us_ - quiet_left_us_;
    port_.reads += spent;
    quiet_granted_us_ = 0;
    quiet_left_us_ = 0;
    if (spent != 0)
        host_->elapse_us(spent);
}

std::uint8_t machine::read_input_status() {
    // Reading 3DAh also resets the attribute controller's flip-flop; nothing
    // here uses that controller, so only the retrace bit is modelled.
    settle_time();
    std::uint64_t t = host_->now_us();
    std::uint64_t frame = frame_at_us(t);
    std::uint64_t start = frame_start_us(frame);
    bool retrace = t < start + retrace_length_us && frame != retrace_over_frame_;
    if (last_status_valid_ && retrace == last_status_retrace_) {
        // The program is polling for the other state.
        if (retrace) {
            // It waits for the end of a retrace it has already seen, as a wait
            // for the next one does when the last pass was short. The end is
            // given at once instead of slept out: a real-time host would wake
            // up a second time in every frame for a few dozen microseconds.
            retrace_over_frame_ = frame;
            retrace = false;
        } else {
            host_->sleep_until_us(frame_start_us(frame + 1));
            retrace = true;
            host_->present(*this);
        }
    }
    last_status_valid_ = true;
    last_status_retrace_ = retrace;
    return retrace ? 0x08 : 0x00;
}

// ---------------------------------------------------------------- video BIOS

void machine::bios_set_mode(std::uint8_t mode) {
    vbe_->reset_windows();
    if (mode == 0x13) {
        std::fill(vram_.begin(), vram_.begin() + window_bytes, 0);
        video_mode_ = 0x13;
        load_default_palette_256(dac_.rgb);
    } else {
        // Every other number is taken as 03h, the only text mode this machine has.
        for (std::size_t i = 0; i < 80 * 25 * 8; i += 2) {  // all eight pages
            text_[i] = 0x20;
            text_[i + 1] = 0x07;
        }
        video_mode_ = 0x03;
        load_default_palette_text(dac_.rgb);
    }
    dac_.pixel_mask = 0xFF;
    bios_cursor()[0] = 0;
    bios_cursor()[1] = 0;
    crtc_.regs[0x0E] = 0;
    crtc_.regs[0x0F] = 0;
    last_status_valid_ = false;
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
    settle_time();
    host_->poll_input();
    return !keys_.empty();
}

keystroke machine::read_key() {
    settle_time();
    host_->poll_input();
    while (keys_.empty())
        host_->wait_for_key();
    keystroke k = keys_.front();
    keys_.pop_front();
    return k;
}

// ---------------------------------------------------------------- game port

void machine::trigger_game_port() {
    settle_time();
    host_->poll_input();
    port_.trigger_us = host_->now_us();
    ++port_.triggers;
    port_axes_running_ = 0;
    port_axes_endless_ = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        std::int32_t c = port_.input.counts[k];
        port_.endless[k] = port_.input.plugged && c < 0;
        port_.remaining[k] = (port_.input.plugged && c > 0) ? static_cast<std::uint32_t>(c) : 0;
        if (port_.endless[k])
            port_axes_endless_ |= static_cast<std::uint8_t>(1u << k);
        if (port_.remaining[k] > 0)
            port_axes_running_ |= static_cast<std::uint8_t>(1u << k);
    }
}

// Out of line, so that the read's common path stays a few instructions.
[[gnu::noinline]] void machine::tell_host_of_read() {
    settle_time();
    ++port_.reads;
    host_->elapse_us(1);
    quiet_granted_us_ = quiet_left_us_ = host_->quiet_us();
}

std::uint8_t machine::read_game_port() {
    // An ISA read of the port takes about a microsecond.
    if (quiet_left_us_ > 0) [[likely]] {
        --quiet_left_us_;
    } else {
        tell_host_of_read();
    }
    if (!port_.input.plugged)
        return 0xFF;  // nothing on the port: every line floats high
    std::uint8_t b =
        static_cast<std::uint8_t>((port_.input.lines & 0x0F) << 4 | port_axes_endless_);
    if (port_axes_running_ != 0) {
        b |= port_axes_running_;
        for (std::size_t k = 0; k < 4; ++k) {
            if ((port_axes_running_ >> k & 1) != 0 && --port_.remaining[k] == 0)
                port_axes_running_ &= static_cast<std::uint8_t>(~(1u << k));
        }
    }
    return b;
}

// ---------------------------------------------------------------- program end

void machine::terminate(int code) {
    settle_time();
    throw program_end{code};
}

}  // namespace platform
