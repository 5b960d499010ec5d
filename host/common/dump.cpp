/*
 * Copies the visible state of a machine into one fixed-size byte block at the offsets of
 * dump_layout, then passes it to the output writer. Both writers build the whole block in memory
 * before any output starts, and differ just in how the destination is given.
 */
#include "host/common/dump.h"

#include <cstring>

#include "host/common/output_file.h"

namespace host {

std::vector<std::uint8_t> machine_dump(const platform::machine& m) {
    using L = dump_layout;
    std::vector<std::uint8_t> d(L::total, 0);
    std::memcpy(&d[L::magic], dump_magic, L::magic_bytes);
    std::uint16_t mode = m.video_mode();
    // Split by hand, low byte first, so the bytes do not depend on the host's byte order: mode
    // 130h becomes 30h 01h.
    d[L::video_mode] = static_cast<std::uint8_t>(mode & 0xFF);
    d[L::video_mode + 1] = static_cast<std::uint8_t>(mode >> 8);
    const std::uint8_t* cursor = m.real_memory(platform::bios_cursor_offset);
    d[L::cursor] = cursor[0];
    d[L::cursor + 1] = cursor[1];
    std::memcpy(&d[L::dac], m.dac().rgb.data(), L::dac_bytes);
    std::memcpy(&d[L::window], m.graphics_window_read(), L::window_bytes);
    std::memcpy(&d[L::text], m.text_memory(), L::text_bytes);
    std::memcpy(&d[L::font], m.font_8x8(), L::font_bytes);
    return d;
}

bool write_dump(const std::filesystem::path& path, const platform::machine& m, std::string* error) {
    std::vector<std::uint8_t> d = machine_dump(m);
    return write_output_file(path, d.data(), d.size(), error);
}

bool write_dump(const output_place& place, const platform::machine& m, std::string* error) {
    std::vector<std::uint8_t> d = machine_dump(m);
    return write_output_file(place, d.data(), d.size(), error);
}

}  // namespace host
