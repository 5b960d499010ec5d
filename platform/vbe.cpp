// The emulated VBE BIOS. One adapter class driven by a profile: the VBE
// version, the display memory, the mode list and the faults a profile plants.
//
// Where things live in the emulated real memory (the video BIOS ROM):
//   C000:0000  ROM header 55h AAh, size in 512-byte blocks
//   C000:0040  the direct window function (WinFuncPtr); a RETF stands there,
//              the machine carries the move out itself when it is called
//   C000:0080  OEM string; C000:00C0.. vendor, product and revision (VBE 2.0+)
//   C000:0200  the mode list, 16-bit mode numbers ended by FFFFh (VideoModePtr)
//   D000:0000  the endless list of the no-end-mark profile (64 KB, no FFFFh)
//
// Window model: windows A and B both sit at A000h; each has a position in
// units of the mode's granularity. The processor writes through the first
// writable window and reads through the first readable one (A before B), as
// on cards whose window A only reads and window B only writes.
#include "platform/vbe.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/little_endian.h"
#include "platform/machine.h"
#include "platform/vga_palette.h"

namespace platform {

namespace {

constexpr std::uint16_t rom_segment = 0xC000;
constexpr std::uint16_t window_function_offset = 0x0040;
constexpr std::uint16_t oem_string_offset = 0x0080;
constexpr std::uint16_t vendor_offset = 0x00C0;
constexpr std::uint16_t product_offset = 0x00E0;
constexpr std::uint16_t revision_offset = 0x0100;
constexpr std::uint16_t mode_list_offset = 0x0200;
constexpr std::uint16_t endless_list_segment = 0xD000;

constexpr std::uint32_t far_pointer(std::uint16_t segment, std::uint16_t offset) {
    return static_cast<std::uint32_t>(segment) << 16 | offset;
}
constexpr std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return static_cast<std::uint32_t>(segment) * 16 + offset;
}

// Window attributes: bit 0 the window exists, bit 1 readable, bit 2 writable.
constexpr std::uint8_t win_none = 0x00;
constexpr std::uint8_t win_rw = 0x07;
constexpr std::uint8_t win_read_only = 0x03;
constexpr std::uint8_t win_write_only = 0x05;
constexpr std::uint8_t win_readable = 0x02;
constexpr std::uint8_t win_writable = 0x04;

// ModeInfoBlock MemoryModel values.
constexpr std::uint8_t model_planar = 0x03;
constexpr std::uint8_t model_packed = 0x04;
constexpr std::uint8_t model_direct = 0x06;

// Status words.
constexpr std::uint16_t vbe_ok = 0x004F;
constexpr std::uint16_t vbe_failed = 0x014F;

struct mode_entry {
    std::uint16_t number = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t bits = 8;
    std::uint8_t win_a = win_rw;
    std::uint8_t win_b = win_none;
    std::uint16_t granularity_kb = 64;

    std::uint16_t bytes_per_line() const {
        if (bits == 4)
            return static_cast<std::uint16_t>(width / 8);  // one plane
        return static_cast<std::uint16_t>(width * ((bits + 7) / 8));
    }
    std::uint32_t frame_bytes() const {
        if (bits == 4)
            return std::uint32_t{width} * height / 2;  // four planes
        return std::uint32_t{bytes_per_line()} * height;
    }
};

struct profile {
    std::string name;
    std::uint16_t version = 0x0200;  // 0: no VBE at all
    std::uint32_t memory_kb = 4096;
    bool direct_window_function = true;
    std::vector<mode_entry> modes;
    bool endless_list = false;        // the list has no FFFFh within 64 KB
    std::uint16_t bad_info_mode = 0;  // 01h fails for this listed mode
    bool window_query_fails = false;
    bool set_mode_fails = false;
    std::uint16_t start_mode = 0x03;
};

// The mode list of a VBE 2.0 card: the standard numbers (100h..11Bh), 32-bit
// modes under OEM numbers, and 320x200 with 256 colours under 130h. Most
// windows are 64 KB with a 64 KB step; a few modes move in 4 KB or 16 KB steps,
// offer two read-write windows, or read through A and write through B.
std::vector<mode_entry> standard_modes() {
    return {
        {0x100, 640, 400, 8},
        {0x101, 640, 480, 8, win_rw, win_rw, 64},
        {0x102, 800, 600, 4},
        {0x103, 800, 600, 8, win_rw, win_none, 4},
        {0x105, 1024, 768, 8, win_rw, win_rw, 16},
        {0x107, 1280, 1024, 8},
        {0x10D, 320, 200, 15},
        {0x10E, 320, 200, 16},
        {0x10F, 320, 200, 24},
        {0x110, 640, 480, 15, win_rw, win_none, 16},
        {0x111, 640, 480, 16, win_rw, win_none, 16},
        {0x112, 640, 480, 24, win_read_only, win_write_only, 64},
        {0x113, 800, 600, 15},
        {0x114, 800, 600, 16},
        {0x115, 800, 600, 24, win_read_only, win_write_only, 4},
        {0x116, 1024, 768, 15},
        {0x117, 1024, 768, 16},
        {0x118, 1024, 768, 24},
        {0x119, 1280, 1024, 15},
        {0x11A, 1280, 1024, 16},
        {0x11B, 1280, 1024, 24},
        {0x120, 320, 200, 32},
        {0x121, 640, 480, 32},
        {0x122, 800, 600, 32, win_read_only, win_write_only, 16},
        {0x123, 1024, 768, 32},
        {0x124, 1280, 1024, 32},  // listed, but 5 MB do not fit a 4 MB card
        {0x130, 320, 200, 8},
    };
}

mode_entry& mode_in(profile& p, std::uint16_t number) {
    for (auto& s : p.modes)
        if (s.number == number)
            return s;
    throw std::logic_error("profile without mode");
}

// The adapter profiles: a name, what it changes in the vbe2 card, and the
// line that says so in the option help, the error for an unknown name and
// the documentation.
struct profile_entry {
    adapter_profile_info info;
    void (*change)(profile&);
};

// An older 1 MB card: the 1.x mode set, the modes too big for its memory
// listed with ModeAttributes bit 0 clear, and no direct window function
// (WinFuncPtr null), so windows move through 4F05h only.
void older_card(profile& p, std::uint16_t version) {
    p.version = version;
    p.memory_kb = 1024;
    p.direct_window_function = false;
    std::erase_if(p.modes,
                  [](const mode_entry& s) { return s.number >= 0x120 && s.number < 0x130; });
}

void drop_320x200x8(profile& p) {
    std::erase_if(p.modes, [](const mode_entry& s) { return s.number == 0x130; });
}

const profile_entry profile_table[] = {
    {{"vbe2", "VBE 2.0, 4 MB, windows at A000h (the default)"}, [](profile&) {}},
    {{"vbe3", "VBE 3.0, 8 MB"},
     [](profile& p) {
         p.version = 0x0300;
         p.memory_kb = 8192;
     }},
    {{"vbe1.2", "VBE 1.2, 1 MB, no 32-bit modes, no direct window function"},
     [](profile& p) { older_card(p, 0x0102); }},
    {{"vbe1.1", "as vbe1.2 with version 1.1"}, [](profile& p) { older_card(p, 0x0101); }},
    {{"vga", "no VBE at all"},
     [](profile& p) {
         p.version = 0;
         p.modes.clear();
     }},
    {{"no-320x200", "320x200x8 (130h) is not listed", true}, drop_320x200x8},
    {{"no-end-mark", "the mode list has no FFFFh end mark, and no 320x200x8", true},
     [](profile& p) {
         drop_320x200x8(p);
         p.endless_list = true;
     }},
    {{"bad-mode-info", "function 01h fails for the listed mode 101h", true},
     [](profile& p) { p.bad_info_mode = 0x101; }},
    {{"no-readable-window", "320x200x8: window A writes only, no window B", true},
     [](profile& p) { mode_in(p, 0x130).win_a = win_write_only; }},
    {{"no-writable-window", "320x200x8: window A reads only, no window B", true},
     [](profile& p) { mode_in(p, 0x130).win_a = win_read_only; }},
    {{"zero-granularity", "320x200x8: window granularity 0", true},
     [](profile& p) { mode_in(p, 0x130).granularity_kb = 0; }},
    {{"window-query-fails", "function 05h fails", true},
     [](profile& p) { p.window_query_fails = true; }},
    {{"set-mode-fails", "function 02h fails for every VBE mode", true},
     [](profile& p) { p.set_mode_fails = true; }},
};

const profile_entry* find_profile(std::string_view name) {
    for (const profile_entry& e : profile_table)
        if (e.info.name == name)
            return &e;
    return nullptr;
}

class emulated_vbe final : public vbe_bios {
  public:
    emulated_vbe(machine& m, profile p) : m_(m), p_(std::move(p)) {
        const auto most = static_cast<std::uint32_t>(video_memory_bytes);
        memory_ = std::min(p_.memory_kb * 1024u, most);
        if (p_.version != 0)
            write_rom();
    }

    std::uint16_t controller_info(std::uint8_t* block) override {
        if (p_.version == 0)
            return 0x4F00;  // no VBE: AX comes back as it went in
        // A VBE 2.0 BIOS fills the 512-byte block only for a caller that put
        // "VBE2" in front of it; otherwise it keeps to the 1.x 256 bytes.
        bool vbe2 = p_.version >= 0x0200 && std::memcmp(block, "VBE2", 4) == 0;
        std::memset(block, 0, vbe2 ? 512 : 256);
        std::memcpy(block, "VESA", 4);
        store_le16(block + 0x04, p_.version);
        store_le32(block + 0x06, far_pointer(rom_segment, oem_string_offset));
        store_le32(block + 0x0A, 0);  // Capabilities: 6-bit DAC, VGA compatible
        store_le32(block + 0x0E, p_.endless_list ? far_pointer(endless_list_segment, 0)
                                                 : far_pointer(rom_segment, mode_list_offset));
        store_le16(block + 0x12, static_cast<std::uint16_t>(memory_ / 0x10000));
        if (vbe2) {
            store_le16(block + 0x14, 0x0100);  // OemSoftwareRev
            store_le32(block + 0x16, far_pointer(rom_segment, vendor_offset));
            store_le32(block + 0x1A, far_pointer(rom_segment, product_offset));
            store_le32(block + 0x1E, far_pointer(rom_segment, revision_offset));
        }
        return vbe_ok;
    }

    std::uint16_t mode_info(std::uint16_t mode, std::uint8_t* block) override {
        if (p_.version == 0)
            return 0x4F01;
        std::uint16_t number = mode & 0x3FFF;
        if (p_.bad_info_mode != 0 && number == p_.bad_info_mode) {
            // The faulty BIOS reports the failure in AH and forgets AL.
            return 0x0100;
        }
        const mode_entry* s = find(number);
        if (s == nullptr)
            return vbe_failed;  // the block stays as it was
        fill_mode_info(*s, block);
        return vbe_ok;
    }

    std::uint16_t set_mode(std::uint16_t mode) override {
        if (p_.version == 0)
            return 0x4F02;
        std::uint16_t number = mode & 0x3FFF;
        if (mode & 0x4000)
            return vbe_failed;  // no linear frame buffer on this card
        if (number < 0x100) {
            // A VGA mode number goes to the BIOS's own mode set.
            if (number != 0x03 && number != 0x13)
                return vbe_failed;
            m_.bios_set_mode(static_cast<std::uint8_t>(number));
            return vbe_ok;
        }
        if (p_.set_mode_fails)
            return 0x0200;
        const mode_entry* s = find(number);
        if (s == nullptr || !supported(*s))
            return vbe_failed;
        reset_windows();
        active_ = s;
        active_flags_ = mode & 0x8000;
        ++window_changes_;
        // Bit 15 of the number asks the BIOS to keep the display memory.
        if ((mode & 0x8000) == 0)
            m_.clear_video_memory(memory_);
        if (s->bits == 8)
            load_default_palette_256(m_.dac().rgb);
        m_.dac().pixel_mask = 0xFF;
        m_.set_video_mode_number(number);
        return vbe_ok;
    }

    std::uint16_t current_mode(std::uint16_t& mode) override {
        if (p_.version == 0)
            return 0x4F03;
        mode =
            static_cast<std::uint16_t>(m_.video_mode() | (active_ != nullptr ? active_flags_ : 0));
        return vbe_ok;
    }

    std::uint16_t get_window(std::uint8_t window, std::uint16_t& position) override {
        if (p_.version == 0)
            return 0x4F05;
        // A BIOS that refuses the query outside its own graphics modes.
        if (p_.window_query_fails)
            return 0x0300;
        if (window > 1)
            return vbe_failed;
        position = position_[window];
        return vbe_ok;
    }

    std::uint16_t set_window(std::uint8_t window, std::uint16_t position) override {
        if (p_.version == 0)
            return 0x4F05;
        if (window > 1)
            return vbe_failed;
        move(window, position);
        return vbe_ok;
    }

    void window_function(std::uint8_t window, std::uint16_t position) override {
        if (p_.version == 0 || !p_.direct_window_function || window > 1)
            return;
        move(window, position);
    }

    std::uint32_t write_window_offset() const override {
        const mode_entry& s = window_mode();
        return offset_of(window_with(s, win_writable), s);
    }
    std::uint32_t read_window_offset() const override {
        const mode_entry& s = window_mode();
        return offset_of(window_with(s, win_readable), s);
    }

    std::uint32_t memory_bytes() const override { return memory_; }

    void reset_windows() override {
        position_ = {};
        active_ = nullptr;
        active_flags_ = 0;
        ++window_changes_;
    }

    std::uint16_t start_mode() const override { return p_.start_mode; }
    std::uint64_t window_moves() const override { return moves_; }

    // Whether the machine can start in `mode` (3, 13h or a listed mode that fits).
    bool can_start_in(std::uint16_t mode) const {
        std::uint16_t number = mode & 0x3FFF;
        if (mode & 0x4000)
            return false;
        if (number == 0x03 || number == 0x13)
            return (mode & 0xC000) == 0;
        if (p_.version == 0 || p_.set_mode_fails)
            return false;
        const mode_entry* s = find(number);
        return s != nullptr && supported(*s);
    }
    void set_start_mode(std::uint16_t mode) { p_.start_mode = mode; }

  private:
    // The VGA's own 320x200x8 mode, described when asked for 13h.
    static constexpr mode_entry vga_13h{0x13, 320, 200, 8};

    const mode_entry* find(std::uint16_t number) const {
        if (number == 0x13)
            return &vga_13h;
        for (const auto& s : p_.modes)
            if (s.number == number)
                return &s;
        return nullptr;
    }

    bool supported(const mode_entry& s) const { return s.frame_bytes() <= memory_; }

    // The mode whose window attributes and granularity rule the A000h window:
    // the VBE mode set last, or the VGA layout after a BIOS mode switch.
    const mode_entry& window_mode() const { return active_ != nullptr ? *active_ : vga_13h; }

    static std::uint8_t window_with(const mode_entry& s, std::uint8_t attribute) {
        if (s.win_a & attribute)
            return 0;
        if (s.win_b & attribute)
            return 1;
        return 0;  // the processor reaches window A's position whatever it says
    }

    std::uint32_t offset_of(std::uint8_t window, const mode_entry& s) const {
        // The bank register has as many bits as the memory needs: a position
        // past the end wraps, so the window always shows the card's memory.
        std::uint64_t bytes = std::uint64_t{position_[window]} * s.granularity_kb * 1024u;
        if (bytes < memory_)
            return static_cast<std::uint32_t>(bytes);
        return memory_ == 0 ? 0 : static_cast<std::uint32_t>(bytes % memory_);
    }

    void move(std::uint8_t window, std::uint16_t position) {
        position_[window] = position;
        ++moves_;
        ++window_changes_;
    }

    void fill_mode_info(const mode_entry& s, std::uint8_t* b) const {
        std::memset(b, 0, 256);
        // ModeAttributes: 0 supported, 1 extended information, 2 BIOS text
        // output, 3 colour, 4 graphics. Bit 0 is clear when the frame does not
        // fit the card's memory.
        store_le16(b + 0x00, static_cast<std::uint16_t>(0x1E | (supported(s) ? 0x01 : 0x00)));
        b[0x02] = s.win_a;
        b[0x03] = s.win_b;
        store_le16(b + 0x04, s.granularity_kb);
        store_le16(b + 0x06, 64);  // WinSize, KB
        store_le16(b + 0x08, s.win_a != win_none ? 0xA000 : 0);
        store_le16(b + 0x0A, s.win_b != win_none ? 0xA000 : 0);
        store_le32(b + 0x0C, p_.direct_window_function
                                 ? far_pointer(rom_segment, window_function_offset)
                                 : 0);
        store_le16(b + 0x10, s.bytes_per_line());
        store_le16(b + 0x12, s.width);
        store_le16(b + 0x14, s.height);
        b[0x16] = 8;                         // XCharSize
        b[0x17] = s.height >= 400 ? 16 : 8;  // YCharSize
        b[0x18] = s.bits == 4 ? 4 : 1;       // NumberOfPlanes
        b[0x19] = s.bits;
        b[0x1A] = 1;  // NumberOfBanks
        b[0x1B] = s.bits == 4 ? model_planar : s.bits == 8 ? model_packed : model_direct;
        b[0x1C] = 0;  // BankSize
        std::uint32_t pages = s.frame_bytes() == 0 ? 0 : memory_ / s.frame_bytes();
        b[0x1D] =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(pages == 0 ? 0 : pages - 1, 255));
        b[0x1E] = 1;  // Reserved, 1 by the standard
        // Direct colour masks: size and position of red, green, blue, reserved.
        auto masks = [&](std::uint8_t r, std::uint8_t rp, std::uint8_t g, std::uint8_t gp,
                         std::uint8_t bl, std::uint8_t bp, std::uint8_t x, std::uint8_t xp) {
            b[0x1F] = r, b[0x20] = rp, b[0x21] = g, b[0x22] = gp;
            b[0x23] = bl, b[0x24] = bp, b[0x25] = x, b[0x26] = xp;
        };
        if (s.bits == 15)
            masks(5, 10, 5, 5, 5, 0, 1, 15);
        if (s.bits == 16)
            masks(5, 11, 6, 5, 5, 0, 0, 0);
        if (s.bits == 24)
            masks(8, 16, 8, 8, 8, 0, 0, 0);
        if (s.bits == 32)
            masks(8, 16, 8, 8, 8, 0, 8, 24);
        if (p_.version >= 0x0300) {
            store_le16(b + 0x32, s.bytes_per_line());  // LinBytesPerScanLine
            b[0x34] = b[0x1D];                         // BnkNumberOfImagePages
        }
    }

    void write_string(std::uint16_t offset, const char* text) {
        std::uint8_t* p = m_.real_memory(linear(rom_segment, offset));
        std::memcpy(p, text, std::strlen(text) + 1);
    }

    void write_rom() {
        std::uint8_t* rom = m_.real_memory(linear(rom_segment, 0));
        rom[0] = 0x55;
        rom[1] = 0xAA;
        rom[2] = 0x40;  // 32 KB
        // What a far call to WinFuncPtr finds: a RETF. The move itself is done
        // by window_function, which the platform calls in its place.
        if (p_.direct_window_function)
            rom[window_function_offset] = 0xCB;
        write_string(oem_string_offset, "Emulated SVGA adapter with VBE");
        write_string(vendor_offset, "TestManette");
        write_string(product_offset, "Emulated SVGA");
        write_string(revision_offset, "1.0");
        if (p_.endless_list) {
            // The listed modes over and over across a whole segment: no FFFFh anywhere.
            std::uint8_t* list = m_.real_memory(linear(endless_list_segment, 0));
            for (std::uint32_t i = 0; i < 0x10000; i += 2)
                store_le16(list + i, p_.modes[(i / 2) % p_.modes.size()].number);
            return;
        }
        std::uint8_t* list = m_.real_memory(linear(rom_segment, mode_list_offset));
        std::size_t i = 0;
        for (const auto& s : p_.modes)
            store_le16(list + 2 * i++, s.number);
        store_le16(list + 2 * i, 0xFFFF);
    }

    machine& m_;
    profile p_;
    std::uint32_t memory_ = 0;
    std::array<std::uint16_t, 2> position_{};  // windows A and B, in granularity units
    const mode_entry* active_ = nullptr;       // the VBE mode on screen, if any
    std::uint16_t active_flags_ = 0;           // bit 15 of the number it was set with
    std::uint64_t moves_ = 0;
};

}  // namespace

std::span<const adapter_profile_info> adapter_profiles() {
    static const std::vector<adapter_profile_info> infos = [] {
        std::vector<adapter_profile_info> v;
        for (const profile_entry& e : profile_table)
            v.push_back(e.info);
        return v;
    }();
    return infos;
}

bool is_adapter_profile(std::string_view name) {
    return find_profile(name) != nullptr;
}

std::string unknown_adapter_profile_message(std::string_view name) {
    std::string known;
    for (const profile_entry& e : profile_table) {
        if (!known.empty())
            known += ", ";
        known += e.info.name;
    }
    return "unknown video adapter profile '" + std::string(name) + "' (known: " + known + ")";
}

std::unique_ptr<vbe_bios> vbe_bios::create(machine& m, const video_adapter& adapter) {
    const profile_entry* entry = find_profile(adapter.profile);
    if (entry == nullptr)
        throw std::invalid_argument(unknown_adapter_profile_message(adapter.profile));
    profile p;
    p.name = adapter.profile;
    p.modes = standard_modes();
    entry->change(p);
    auto card = std::make_unique<emulated_vbe>(m, std::move(p));
    if (!card->can_start_in(adapter.start_mode)) {
        char buf[8] = {};
        std::snprintf(buf, sizeof buf, "%Xh", adapter.start_mode);
        throw std::invalid_argument("the '" + adapter.profile +
                                    "' adapter cannot start in video mode " + buf +
                                    " (3, 13h or a mode it lists and can show)");
    }
    card->set_start_mode(adapter.start_mode);
    return card;
}

}  // namespace platform
