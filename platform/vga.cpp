#include "platform/vga.h"

#include <cstring>

namespace platform {

bool vga_registers::port_out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x3C6:
            dac_.pixel_mask = value;
            return true;
        case 0x3C7:
            dac_.read_index = value;
            dac_.read_component = 0;
            dac_.state = 3;
            return true;
        case 0x3C8:
            dac_.write_index = value;
            dac_.write_component = 0;
            dac_.state = 0;
            return true;
        case 0x3C9:
            dac_.pending[dac_.write_component] = value & 0x3F;
            if (++dac_.write_component == 3) {
                std::memcpy(&dac_.rgb[dac_.write_index * 3u], dac_.pending.data(), 3);
                dac_.write_component = 0;
                ++dac_.write_index;  // wraps from 255 to 0
            }
            return true;
        case 0x3D4:
            crtc_.index = value;
            return true;
        case 0x3D5:
            if (crtc_.index < crtc_.regs.size())
                crtc_.regs[crtc_.index] = value;
            return true;
        default:
            return false;
    }
}

bool vga_registers::port_in(std::uint16_t port, std::uint8_t& value) {
    switch (port) {
        case 0x3C6:
            value = dac_.pixel_mask;
            return true;
        case 0x3C7:
            value = dac_.state;
            return true;
        case 0x3C8:
            value = dac_.write_index;
            return true;
        case 0x3C9:
            value = dac_.rgb[dac_.read_index * 3u + dac_.read_component];
            if (++dac_.read_component == 3) {
                dac_.read_component = 0;
                ++dac_.read_index;
            }
            return true;
        case 0x3D4:
            value = crtc_.index;
            return true;
        case 0x3D5:
            value = crtc_.index < crtc_.regs.size() ? crtc_.regs[crtc_.index] : 0xFF;
            return true;
        default:
            return false;
    }
}

std::uint8_t vga_registers::read_input_status(host& h, const machine& m) {
    // Reading 3DAh also resets the attribute controller's flip-flop; nothing
    // here uses that controller, so only the retrace bit is modelled.
    const std::uint64_t t = h.now_us();
    const std::uint64_t frame = frame_at_us(t);
    const std::uint64_t start = frame_start_us(frame);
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
            h.sleep_until_us(frame_start_us(frame + 1));
            retrace = true;
            h.present(m);
        }
    }
    last_status_valid_ = true;
    last_status_retrace_ = retrace;
    return retrace ? 0x08 : 0x00;
}

void vga_registers::mode_set() {
    dac_.pixel_mask = 0xFF;
    crtc_.regs[0x0E] = 0;
    crtc_.regs[0x0F] = 0;
    last_status_valid_ = false;
}

}  // namespace platform
