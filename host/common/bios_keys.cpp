#include "host/common/bios_keys.h"

#include <array>
#include <cstddef>

namespace host {

namespace {

// Set 1 scan codes, indexed by USB HID usage, for the keys a PC/AT keyboard
// has. 0: none.
constexpr std::array<std::uint8_t, usage::keypad_period + 1> make_scan_table() {
    std::array<std::uint8_t, usage::keypad_period + 1> t{};
    constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i)
        t[usage::a + i] = letters[i];
    for (int i = 0; i < 9; ++i)
        t[usage::digit_1 + i] = static_cast<std::uint8_t>(0x02 + i);
    t[usage::digit_0] = 0x0B;
    t[usage::enter] = 0x1C;
    t[usage::escape] = 0x01;
    t[usage::backspace] = 0x0E;
    t[usage::tab] = 0x0F;
    t[usage::space] = 0x39;
    t[0x2D] = 0x0C;  // - _
    t[0x2E] = 0x0D;  // = +
    t[0x2F] = 0x1A;  // [ {
    t[0x30] = 0x1B;  // ] }
    t[0x31] = 0x2B;  // backslash
    t[0x32] = 0x2B;  // the ISO key beside Enter: the same place on the AT keyboard
    t[0x33] = 0x27;  // ; :
    t[0x34] = 0x28;  // ' "
    t[0x35] = 0x29;  // ` ~
    t[0x36] = 0x33;  // , <
    t[0x37] = 0x34;  // . >
    t[0x38] = 0x35;  // / ?
    for (int i = 0; i < 10; ++i)
        t[usage::f1 + i] = static_cast<std::uint8_t>(0x3B + i);
    t[usage::f11] = 0x85;
    t[usage::f12] = 0x86;
    t[usage::insert] = 0x52;
    t[usage::home] = 0x47;
    t[usage::page_up] = 0x49;
    t[usage::del] = 0x53;
    t[usage::end] = 0x4F;
    t[usage::page_down] = 0x51;
    t[usage::right] = 0x4D;
    t[usage::left] = 0x4B;
    t[usage::down] = 0x50;
    t[usage::up] = 0x48;
    t[0x54] = 0x35;  // keypad /
    t[0x55] = 0x37;  // keypad *
    t[0x56] = 0x4A;  // keypad -
    t[0x57] = 0x4E;  // keypad +
    t[usage::keypad_enter] = 0x1C;
    constexpr std::uint8_t keypad[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C,
                                         0x4D, 0x47, 0x48, 0x49, 0x52};  // 1..9, 0
    for (int i = 0; i < 10; ++i)
        t[usage::keypad_1 + i] = keypad[i];
    t[usage::keypad_period] = 0x53;
    return t;
}
constexpr auto scan_table = make_scan_table();

bool is_function_key(std::uint16_t u) {
    return (u >= usage::f1 && u <= usage::f12);
}

// Function keys: the BIOS gives each modifier layer its own scan codes.
std::uint8_t function_key_scan(std::uint16_t u, key_modifiers mod) {
    bool f11_f12 = u >= usage::f11;
    int n = f11_f12 ? u - usage::f11 : u - usage::f1;  // 0-based in its group
    if (mod.alt)
        return static_cast<std::uint8_t>((f11_f12 ? 0x8B : 0x68) + n);
    if (mod.ctrl)
        return static_cast<std::uint8_t>((f11_f12 ? 0x89 : 0x5E) + n);
    if (mod.shift)
        return static_cast<std::uint8_t>((f11_f12 ? 0x87 : 0x54) + n);
    return static_cast<std::uint8_t>((f11_f12 ? 0x85 : 0x3B) + n);
}

// Ctrl with the grey movement keys: the codes of the standard BIOS service.
std::uint8_t ctrl_movement_scan(std::uint16_t u) {
    switch (u) {
        case usage::left:
            return 0x73;
        case usage::right:
            return 0x74;
        case usage::end:
            return 0x75;
        case usage::page_down:
            return 0x76;
        case usage::home:
            return 0x77;
        case usage::page_up:
            return 0x84;
        default:
            return 0;
    }
}

bool is_keypad_digit(std::uint16_t u) {
    return (u >= usage::keypad_1 && u <= usage::keypad_0) || u == usage::keypad_period;
}

bool is_movement_key(std::uint16_t u) {
    return u >= usage::insert && u <= usage::up;
}

}  // namespace

bios_key bios_key_for_usage(std::uint16_t hid_usage, char layout_letter, key_modifiers mod) {
    bios_key k;
    if (static_cast<std::size_t>(hid_usage) >= scan_table.size())
        return k;
    k.scan = scan_table[hid_usage];
    if (k.scan == 0)
        return k;

    if (is_function_key(hid_usage)) {
        k.scan = function_key_scan(hid_usage, mod);
        return k;
    }
    if (is_movement_key(hid_usage)) {
        if (mod.ctrl && ctrl_movement_scan(hid_usage) != 0)
            k.scan = ctrl_movement_scan(hid_usage);
        return k;
    }
    // Keys whose character is fixed, on every layout.
    switch (hid_usage) {
        case usage::escape:
            k.character = 0x1B;
            return k;
        case usage::enter:
        case usage::keypad_enter:
            k.character = mod.ctrl ? 0x0A : 0x0D;
            return k;
        case usage::backspace:
            k.character = mod.ctrl ? 0x7F : 0x08;
            return k;
        case usage::tab:
            k.character = mod.shift ? 0x00 : 0x09;  // Shift+Tab is the back-tab, scan only
            return k;
        case usage::space:
            k.character = 0x20;
            return k;
        default:
            break;
    }
    // The keypad without Num Lock moves, like the grey keys.
    if (is_keypad_digit(hid_usage) && !mod.num_lock)
        return k;
    if (mod.left_alt)
        return k;  // Alt+key: the scan code alone
    if (mod.ctrl) {
        if (layout_letter >= 'a' && layout_letter <= 'z')
            k.character = static_cast<std::uint8_t>(layout_letter - 'a' + 1);
        else
            k.scan = 0;  // no BIOS keystroke for Ctrl with a digit or a sign
        return k;
    }
    k.takes_text = true;
    return k;
}

}  // namespace host
