// A key of the host keyboard as the keyboard BIOS reports it: the scan code
// (set 1, by the key's place on the keyboard, whatever its layout) and its
// character in code page 437, or 0 for keys without one. Keys are named by
// their USB HID usage (keyboard page), which SDL's scancodes are and which a
// browser's KeyboardEvent.code names, so every front end shares one table.
#pragma once

#include <cstdint>

namespace host {

// USB HID usages of the keys the rules below single out.
namespace usage {
inline constexpr std::uint16_t a = 0x04;
inline constexpr std::uint16_t z = 0x1D;
inline constexpr std::uint16_t digit_1 = 0x1E;
inline constexpr std::uint16_t digit_0 = 0x27;
inline constexpr std::uint16_t enter = 0x28;
inline constexpr std::uint16_t escape = 0x29;
inline constexpr std::uint16_t backspace = 0x2A;
inline constexpr std::uint16_t tab = 0x2B;
inline constexpr std::uint16_t space = 0x2C;
inline constexpr std::uint16_t f1 = 0x3A;
inline constexpr std::uint16_t f11 = 0x44;
inline constexpr std::uint16_t f12 = 0x45;
inline constexpr std::uint16_t insert = 0x49;
inline constexpr std::uint16_t home = 0x4A;
inline constexpr std::uint16_t page_up = 0x4B;
inline constexpr std::uint16_t del = 0x4C;
inline constexpr std::uint16_t end = 0x4D;
inline constexpr std::uint16_t page_down = 0x4E;
inline constexpr std::uint16_t right = 0x4F;
inline constexpr std::uint16_t left = 0x50;
inline constexpr std::uint16_t down = 0x51;
inline constexpr std::uint16_t up = 0x52;
inline constexpr std::uint16_t keypad_enter = 0x58;
inline constexpr std::uint16_t keypad_1 = 0x59;
inline constexpr std::uint16_t keypad_0 = 0x62;
inline constexpr std::uint16_t keypad_period = 0x63;
}  // namespace usage

struct key_modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;       // either Alt
    bool left_alt = false;  // the left one: the right one is AltGr on most layouts
    bool num_lock = false;
};

// What one key press gives before its text is known.
struct bios_key {
    std::uint8_t scan = 0;       // 0: the key has no BIOS keystroke (Shift, Caps Lock, ...)
    std::uint8_t character = 0;  // the character when it does not come from the layout's text
    bool takes_text = false;     // the character is what the layout types on the key
};

// The BIOS view of the key `hid_usage` with these modifiers. Function keys
// take the scan codes of their Shift, Ctrl and Alt layers; Ctrl with a letter
// gives the control character (01h..1Ah) of `layout_letter`, the letter
// ('a'..'z') the layout puts on the key, 0 for none; the left Alt with a
// character key gives that key's scan code and no character.
bios_key bios_key_for_usage(std::uint16_t hid_usage, char layout_letter, key_modifiers mods);

}  // namespace host
