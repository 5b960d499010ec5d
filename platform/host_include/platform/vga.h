// The VGA registers the tester touches: the DAC, the CRTC's cursor and the
// input status register.
//
//   3C6h  DAC pixel mask (read/write)
//   3C7h  write: DAC read index; read: DAC state (0 after a write index, 3 after a read index)
//   3C8h  DAC write index (read back: the current write index)
//   3C9h  DAC data: three 6-bit components per entry, red, green, blue; the
//         index moves to the next entry after the third, wrapping from 255 to 0
//   3D4h  CRTC index; 3D5h CRTC data (a 16-bit OUT to 3D4h writes both);
//         registers 0Eh/0Fh hold the text cursor cell, high byte first
//   3DAh  input status 1: bit 3 is 1 during vertical retrace
//
// Timing: the retrace starts every frame (70 Hz) and lasts two scan lines of
// a 31.5 kHz line rate (frame_start_us and retrace_length_us in host.h).
#pragma once

#include <array>
#include <cstdint>

#include "platform/host.h"

namespace platform {

class machine;

struct vga_dac {
    std::array<std::uint8_t, 768> rgb{};
    std::uint8_t pixel_mask = 0xFF;
    std::uint8_t write_index = 0;
    std::uint8_t read_index = 0;
    std::uint8_t write_component = 0;  // 0..2 within the entry being written
    std::uint8_t read_component = 0;
    std::array<std::uint8_t, 3> pending{};  // a write takes effect once the triple is complete
    std::uint8_t state = 0;                 // 0: writing, 3: reading
};

struct vga_crtc {
    std::uint8_t index = 0;
    std::array<std::uint8_t, 0x19> regs{};
};

class vga_registers {
  public:
    // OUT and IN on the DAC and CRTC ports; false for a port that is not one of them.
    bool port_out(std::uint16_t port, std::uint8_t value);
    bool port_in(std::uint16_t port, std::uint8_t& value);

    // A read of 3DAh at host time now. A read that would give the same retrace
    // state as the read before it is the program polling: the wait is slept
    // out with the host instead of spun, and the frame edge presented.
    std::uint8_t read_input_status(host& h, const machine& m);

    // What a BIOS mode set does to these registers: the pixel mask opened, the
    // cursor at the top left; the next status read starts a new poll.
    void mode_set();

    vga_dac& dac() { return dac_; }
    const vga_dac& dac() const { return dac_; }
    std::uint16_t crtc_cursor() const {
        return static_cast<std::uint16_t>(crtc_.regs[0x0E] << 8 | crtc_.regs[0x0F]);
    }

  private:
    vga_dac dac_{};
    vga_crtc crtc_{};
    bool last_status_valid_ = false;
    bool last_status_retrace_ = false;
    std::uint64_t retrace_over_frame_ = UINT64_MAX;  // a retrace the program saw end early
};

}  // namespace platform
