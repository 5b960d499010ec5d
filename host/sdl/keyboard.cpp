#include "host/sdl/keyboard.h"

#include <array>

#include "platform/chaine.h"

namespace host {

namespace {

// Set 1 scan codes, indexed by SDL scancode (USB HID usage), for the keys a
// PC/AT keyboard has. 0: none.
constexpr std::array<std::uint8_t, SDL_SCANCODE_KP_PERIOD + 1> make_scan_table() {
    std::array<std::uint8_t, SDL_SCANCODE_KP_PERIOD + 1> t{};
    constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i)
        t[SDL_SCANCODE_A + i] = letters[i];
    for (int i = 0; i < 9; ++i)
        t[SDL_SCANCODE_1 + i] = static_cast<std::uint8_t>(0x02 + i);
    t[SDL_SCANCODE_0] = 0x0B;
    t[SDL_SCANCODE_RETURN] = 0x1C;
    t[SDL_SCANCODE_ESCAPE] = 0x01;
    t[SDL_SCANCODE_BACKSPACE] = 0x0E;
    t[SDL_SCANCODE_TAB] = 0x0F;
    t[SDL_SCANCODE_SPACE] = 0x39;
    t[SDL_SCANCODE_MINUS] = 0x0C;
    t[SDL_SCANCODE_EQUALS] = 0x0D;
    t[SDL_SCANCODE_LEFTBRACKET] = 0x1A;
    t[SDL_SCANCODE_RIGHTBRACKET] = 0x1B;
    t[SDL_SCANCODE_BACKSLASH] = 0x2B;
    t[SDL_SCANCODE_NONUSHASH] = 0x2B;
    t[SDL_SCANCODE_SEMICOLON] = 0x27;
    t[SDL_SCANCODE_APOSTROPHE] = 0x28;
    t[SDL_SCANCODE_GRAVE] = 0x29;
    t[SDL_SCANCODE_COMMA] = 0x33;
    t[SDL_SCANCODE_PERIOD] = 0x34;
    t[SDL_SCANCODE_SLASH] = 0x35;
    for (int i = 0; i < 10; ++i)
        t[SDL_SCANCODE_F1 + i] = static_cast<std::uint8_t>(0x3B + i);
    t[SDL_SCANCODE_F11] = 0x85;
    t[SDL_SCANCODE_F12] = 0x86;
    t[SDL_SCANCODE_INSERT] = 0x52;
    t[SDL_SCANCODE_HOME] = 0x47;
    t[SDL_SCANCODE_PAGEUP] = 0x49;
    t[SDL_SCANCODE_DELETE] = 0x53;
    t[SDL_SCANCODE_END] = 0x4F;
    t[SDL_SCANCODE_PAGEDOWN] = 0x51;
    t[SDL_SCANCODE_RIGHT] = 0x4D;
    t[SDL_SCANCODE_LEFT] = 0x4B;
    t[SDL_SCANCODE_DOWN] = 0x50;
    t[SDL_SCANCODE_UP] = 0x48;
    t[SDL_SCANCODE_KP_DIVIDE] = 0x35;
    t[SDL_SCANCODE_KP_MULTIPLY] = 0x37;
    t[SDL_SCANCODE_KP_MINUS] = 0x4A;
    t[SDL_SCANCODE_KP_PLUS] = 0x4E;
    t[SDL_SCANCODE_KP_ENTER] = 0x1C;
    constexpr std::uint8_t keypad[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C,
                                         0x4D, 0x47, 0x48, 0x49, 0x52};  // 1..9, 0
    for (int i = 0; i < 10; ++i)
        t[SDL_SCANCODE_KP_1 + i] = keypad[i];
    t[SDL_SCANCODE_KP_PERIOD] = 0x53;
    return t;
}
constexpr auto scan_table = make_scan_table();

bool is_function_key(SDL_Scancode s) {
    return (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12);
}

// Function keys: the BIOS gives each modifier layer its own scan codes.
std::uint8_t function_key_scan(SDL_Scancode s, std::uint16_t mod) {
    bool f11_f12 = s >= SDL_SCANCODE_F11;
    int n = f11_f12 ? s - SDL_SCANCODE_F11 : s - SDL_SCANCODE_F1;  // 0-based in its group
    if (mod & KMOD_ALT)
        return static_cast<std::uint8_t>((f11_f12 ? 0x8B : 0x68) + n);
    if (mod & KMOD_CTRL)
        return static_cast<std::uint8_t>((f11_f12 ? 0x89 : 0x5E) + n);
    if (mod & KMOD_SHIFT)
        return static_cast<std::uint8_t>((f11_f12 ? 0x87 : 0x54) + n);
    return static_cast<std::uint8_t>((f11_f12 ? 0x85 : 0x3B) + n);
}

// Ctrl with the grey movement keys: the codes of the standard BIOS service.
std::uint8_t ctrl_movement_scan(SDL_Scancode s) {
    switch (s) {
        case SDL_SCANCODE_LEFT:
            return 0x73;
        case SDL_SCANCODE_RIGHT:
            return 0x74;
        case SDL_SCANCODE_END:
            return 0x75;
        case SDL_SCANCODE_PAGEDOWN:
            return 0x76;
        case SDL_SCANCODE_HOME:
            return 0x77;
        case SDL_SCANCODE_PAGEUP:
            return 0x84;
        default:
            return 0;
    }
}

bool is_keypad_digit(SDL_Scancode s) {
    return (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) || s == SDL_SCANCODE_KP_PERIOD;
}

bool is_movement_key(SDL_Scancode s) {
    return s >= SDL_SCANCODE_INSERT && s <= SDL_SCANCODE_UP;
}

}  // namespace

bios_key bios_key_for(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod) {
    bios_key k;
    if (scancode < 0 || static_cast<std::size_t>(scancode) >= scan_table.size())
        return k;
    k.scan = scan_table[static_cast<std::size_t>(scancode)];
    if (k.scan == 0)
        return k;

    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_LALT) != 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;

    if (is_function_key(scancode)) {
        k.scan = function_key_scan(scancode, mod);
        return k;
    }
    if (is_movement_key(scancode)) {
        if (ctrl && ctrl_movement_scan(scancode) != 0)
            k.scan = ctrl_movement_scan(scancode);
        return k;
    }
    // Keys whose character is fixed, on every layout.
    switch (scancode) {
        case SDL_SCANCODE_ESCAPE:
            k.character = 0x1B;
            return k;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            k.character = ctrl ? 0x0A : 0x0D;
            return k;
        case SDL_SCANCODE_BACKSPACE:
            k.character = ctrl ? 0x7F : 0x08;
            return k;
        case SDL_SCANCODE_TAB:
            k.character = shift ? 0x00 : 0x09;  // Shift+Tab is the back-tab, scan only
            return k;
        case SDL_SCANCODE_SPACE:
            k.character = 0x20;
            return k;
        default:
            break;
    }
    // The keypad without Num Lock moves, like the grey keys.
    if (is_keypad_digit(scancode) && (mod & KMOD_NUM) == 0)
        return k;
    if (alt)
        return k;  // Alt+key: the scan code alone
    if (ctrl) {
        if (key >= SDLK_a && key <= SDLK_z)
            k.character = static_cast<std::uint8_t>(key - SDLK_a + 1);
        else
            k.scan = 0;  // no BIOS keystroke for Ctrl with a digit or a sign
        return k;
    }
    k.takes_text = true;
    return k;
}

void key_translator::key_down(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers,
                              std::vector<platform::keystroke>& out) {
    pending_ = false;
    swallow_text_ = false;
    bios_key k = bios_key_for(scancode, key, modifiers);
    if (k.scan == 0)
        return;
    if (k.takes_text) {
        pending_ = true;
        pending_scan_ = k.scan;
        return;
    }
    out.push_back({k.scan, k.character});
    swallow_text_ = true;
}

void key_translator::text(const char* utf8, std::vector<platform::keystroke>& out) {
    if (swallow_text_) {
        swallow_text_ = false;
        return;
    }
    std::string_view s = utf8;
    std::size_t i = 0;
    while (i < s.size()) {
        platform::utf8_char ch = platform::decode_utf8(s.substr(i));
        char32_t u = ch.code_point;  // '?' for a bad sequence
        i += ch.length;
        std::uint8_t c = u < 0x20 || u == 0x7F ? 0 : platform::cp437_from_unicode(u);
        if (c != 0) {
            // The first character belongs to the key just pressed.
            out.push_back({pending_ ? pending_scan_ : std::uint8_t{0}, c});
        }
        pending_ = false;
    }
}

void key_translator::end_of_events() {
    pending_ = false;
    swallow_text_ = false;
}

void typematic::pressed(SDL_Scancode scancode, platform::keystroke k, std::uint64_t now_us) {
    held_ = true;
    scancode_ = scancode;
    key_ = k;
    next_us_ = now_us + delay_us;
}

void typematic::released(SDL_Scancode scancode) {
    if (held_ && scancode == scancode_)
        held_ = false;
}

void typematic::repeat(std::uint64_t now_us, std::vector<platform::keystroke>& out) {
    while (held_ && next_us_ <= now_us) {
        out.push_back(key_);
        next_us_ += period_us;
    }
}

keyboard_input::verdict keyboard_input::take(const SDL_Event& e, std::uint64_t now_us) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                (e.key.keysym.mod & KMOD_ALT) != 0)
                return e.key.repeat == 0 ? verdict::toggle_fullscreen : verdict::taken;
            key_down(e.key, now_us);
            return verdict::taken;
        case SDL_KEYUP:
            typematic_.released(e.key.keysym.scancode);
            return verdict::taken;
        case SDL_TEXTINPUT:
            text(e.text.text, now_us);
            return verdict::taken;
        default:
            return verdict::not_a_key;
    }
}

void keyboard_input::key_down(const SDL_KeyboardEvent& key, std::uint64_t now_us) {
    const SDL_Keysym& k = key.keysym;
    if (key.repeat != 0) {
        // The desktop's repeat: the typematic stands in for it, and the text
        // the repeat types goes with it.
        skip_repeat_text_ = bios_key_for(k.scancode, k.sym, k.mod).takes_text;
        return;
    }
    skip_repeat_text_ = false;
    last_down_ = k.scancode;
    std::size_t before = typed_.size();
    keys_.key_down(k.scancode, k.sym, k.mod, typed_);
    if (typed_.size() > before)
        typematic_.pressed(last_down_, typed_.back(), now_us);
}

void keyboard_input::text(const char* utf8, std::uint64_t now_us) {
    if (skip_repeat_text_) {
        skip_repeat_text_ = false;
        return;
    }
    std::size_t before = typed_.size();
    keys_.text(utf8, typed_);
    // The character of a key just pressed: that key repeats it.
    if (typed_.size() > before && typed_.back().scan != 0)
        typematic_.pressed(last_down_, typed_.back(), now_us);
}

void keyboard_input::end_of_events(std::uint64_t now_us, std::vector<platform::keystroke>& out) {
    keys_.end_of_events();
    skip_repeat_text_ = false;
    typematic_.repeat(now_us, typed_);
    out.insert(out.end(), typed_.begin(), typed_.end());
    typed_.clear();
}

}  // namespace host
