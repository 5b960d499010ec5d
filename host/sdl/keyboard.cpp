/*
 * Turns SDL key and text events into BIOS keystrokes in two layers. The outer one picks out the
 * window's own shortcuts and tells the typematic which keystroke to repeat; the inner one pairs a
 * press with the text that follows it. A text event is matched to a press only by coming after it,
 * so events must go in as SDL queued them. The end-of-events call closes each batch, so that no
 * half-finished pairing reaches the next one.
 */
#include "host/sdl/keyboard.h"

#include "platform/chaine.h"

namespace host {

bios_key bios_key_for(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod) {
    // A value that does not fit 16 bits would be cut by the cast below and pass for another key.
    if (scancode < 0 || scancode > 0xFFFF)
        return {};
    key_modifiers m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_ALT) != 0;
    m.left_alt = (mod & KMOD_LALT) != 0;
    m.num_lock = (mod & KMOD_NUM) != 0;
    // SDL's letter keycodes are consecutive, so SDLK_c is SDLK_a + 2 and gives 'c'. Keys that are
    // no letter in the layout give 0.
    char letter = key >= SDLK_a && key <= SDLK_z ? static_cast<char>('a' + (key - SDLK_a)) : '\0';
    return bios_key_for_usage(static_cast<std::uint16_t>(scancode), letter, m);
}

void key_translator::key_down(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers,
                              std::vector<platform::keystroke>& out) {
    // A new press ends the wait of the one before it, whose scan code must not go to this key's
    // text.
    pending_ = false;
    swallow_text_ = false;
    bios_key k = bios_key_for(scancode, key, modifiers);
    // Scan code 0 stands for no BIOS key. Both flags stay clear, so text that still arrives goes
    // out with scan code 0.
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
    // For a press with scan code 0x10 that types two characters, the first goes out with 0x10 and
    // the second with 0. An empty string leaves the key waiting.
    std::size_t i = 0;
    while (i < s.size()) {
        platform::utf8_char ch = platform::decode_utf8(s.substr(i));
        char32_t u = ch.code_point;  // '?' for a bad sequence
        i += ch.length;
        // 0 doubles as "no character": control codes and DEL are turned into it and dropped by the
        // test below.
        std::uint8_t c = u < 0x20 || u == 0x7F ? 0 : platform::cp437_from_unicode(u);
        if (c != 0) {
            // The first character belongs to the key just pressed.
            out.push_back({pending_ ? pending_scan_ : std::uint8_t{0}, c});
        }
        // Cleared even when the first character was dropped, so a later one does not inherit the
        // scan code.
        pending_ = false;
    }
}

// The swallow flag goes too: a key delivered at once that typed nothing would otherwise cost the
// next text that comes without a press.
void key_translator::end_of_events() {
    pending_ = false;
    swallow_text_ = false;
}

keyboard_input::verdict keyboard_input::take(const SDL_Event& e, std::uint64_t now_us) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                (e.key.keysym.mod & KMOD_ALT) != 0)
                return e.key.repeat == 0 ? verdict::toggle_fullscreen : verdict::taken;
            // Left Alt only: AltGr (right Alt) types a character of the layout.
            if (e.key.keysym.sym == SDLK_i && (e.key.keysym.mod & KMOD_LALT) != 0) {
                // Some systems type the letter with Alt too: it is not the program's.
                skip_text_ = true;
                return e.key.repeat == 0 ? verdict::toggle_inspector : verdict::taken;
            }
            if ((e.key.keysym.sym == SDLK_d || e.key.keysym.sym == SDLK_f) &&
                (e.key.keysym.mod & KMOD_LALT) != 0) {
                // Set before the repeat test, so that the text of a held shortcut is dropped as
                // well.
                skip_text_ = true;
                if (e.key.repeat != 0)
                    return verdict::taken;
                return e.key.keysym.sym == SDLK_d ? verdict::next_device_a : verdict::next_device_b;
            }
            if (e.key.keysym.sym == SDLK_m && (e.key.keysym.mod & KMOD_LALT) != 0) {
                skip_text_ = true;
                return e.key.repeat == 0 ? verdict::map_pad : verdict::taken;
            }
            if (e.key.keysym.sym >= SDLK_1 && e.key.keysym.sym <= SDLK_5 &&
                (e.key.keysym.mod & KMOD_LALT) != 0) {
                skip_text_ = true;
                if (e.key.repeat != 0)
                    return verdict::taken;
                // Indexed by the digit, so the order matters: SDLK_3 - SDLK_1 is 2, which picks
                // rumble_both.
                static constexpr verdict rumble_keys[] = {
                    verdict::rumble_weak, verdict::rumble_strong, verdict::rumble_both,
                    verdict::rumble_triggers, verdict::rumble_length};
                return rumble_keys[e.key.keysym.sym - SDLK_1];
            }
            key_down(e.key, now_us);
            return verdict::taken;
        case SDL_KEYUP:
            // The typematic knows keys by scancode, cast here just as it is where a press is
            // reported.
            typematic_.released(static_cast<std::uint32_t>(e.key.keysym.scancode));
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
        skip_text_ = bios_key_for(k.scancode, k.sym, k.mod).takes_text;
        return;
    }
    skip_text_ = false;
    // Kept because a text event does not say which key typed it; text() needs it to start the
    // repeat.
    last_down_ = k.scancode;
    // A longer list means the key was delivered at once and can start repeating now. A key that
    // waits for its text starts in text() instead.
    std::size_t before = typed_.size();
    keys_.key_down(k.scancode, k.sym, k.mod, typed_);
    if (typed_.size() > before)
        typematic_.pressed(static_cast<std::uint32_t>(last_down_), typed_.back(), now_us);
}

void keyboard_input::text(const char* utf8, std::uint64_t now_us) {
    if (skip_text_) {
        skip_text_ = false;
        return;
    }
    std::size_t before = typed_.size();
    keys_.text(utf8, typed_);
    // The character of a key just pressed: that key repeats it.
    if (typed_.size() > before && typed_.back().scan != 0)
        typematic_.pressed(static_cast<std::uint32_t>(last_down_), typed_.back(), now_us);
}

// Repeats are asked for after the batch's presses and releases have reached the typematic, and
// follow the typed keystrokes in `out`. typed_ is emptied once copied, or the next batch would
// deliver it again.
void keyboard_input::end_of_events(std::uint64_t now_us, std::vector<platform::keystroke>& out) {
    keys_.end_of_events();
    skip_text_ = false;
    typematic_.repeat(now_us, typed_);
    out.insert(out.end(), typed_.begin(), typed_.end());
    typed_.clear();
}

}  // namespace host
