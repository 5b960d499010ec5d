// SDL's keyboard events made by hand, for the keyboard's tests: no display,
// no SDL_Init, the structs SDL_PollEvent would fill in.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "host/sdl/keyboard.h"

namespace keyboard_events {

// A table row's test name from its `what`: the ASCII words, each with a
// capital ("Shift+R too" gives ShiftRToo, "the window's" TheWindows).
struct row_name {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name;
        bool word_start = true;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            auto u = static_cast<unsigned char>(*c);
            if (u < 0x80 && std::isalnum(u) != 0) {
                name += static_cast<char>(word_start ? std::toupper(u) : u);
                word_start = false;
            } else if (u != '\'') {  // "window's" is one word
                word_start = true;
            }
        }
        return name;
    }
};

// One thing that reaches the keyboard: an event, or the end of a batch.
struct step {
    SDL_Event event{};
    bool end_of_events = false;
    std::uint64_t at_us = 0;
};

inline step key(Uint32 type, SDL_Scancode s, SDL_Keycode k, std::uint16_t mod, bool repeat,
                std::uint64_t at_us) {
    step st;
    st.event.type = type;
    st.event.key.type = type;
    st.event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    st.event.key.repeat = repeat ? 1 : 0;
    st.event.key.keysym.scancode = s;
    st.event.key.keysym.sym = k;
    st.event.key.keysym.mod = mod;
    st.at_us = at_us;
    return st;
}
// A key pressed; `repeated`: the desktop's repeat of it.
inline step press(SDL_Scancode s, SDL_Keycode k, std::uint16_t mod = KMOD_NONE,
                  std::uint64_t at_us = 0) {
    return key(SDL_KEYDOWN, s, k, mod, false, at_us);
}
inline step repeated(SDL_Scancode s, SDL_Keycode k, std::uint64_t at_us,
                     std::uint16_t mod = KMOD_NONE) {
    return key(SDL_KEYDOWN, s, k, mod, true, at_us);
}
inline step release(SDL_Scancode s, SDL_Keycode k, std::uint64_t at_us) {
    return key(SDL_KEYUP, s, k, KMOD_NONE, false, at_us);
}
inline step text(const char* utf8, std::uint64_t at_us = 0) {
    step st;
    st.event.type = SDL_TEXTINPUT;
    st.event.text.type = SDL_TEXTINPUT;
    std::strncpy(st.event.text.text, utf8, sizeof st.event.text.text - 1);
    st.at_us = at_us;
    return st;
}
inline step queue_empty(std::uint64_t at_us = 0) {
    step st;
    st.end_of_events = true;
    st.at_us = at_us;
    return st;
}

struct typed {
    std::uint8_t scan;
    std::uint8_t character;
    bool operator==(const typed&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const typed& t) {
    return os << "{" << int{t.scan} << ", " << int{t.character} << "}";
}
// `n` times the same keystroke.
inline std::vector<typed> times(int n, typed t) {
    return std::vector<typed>(static_cast<std::size_t>(n), t);
}
inline std::vector<typed> operator+(std::vector<typed> a, const std::vector<typed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The keystrokes a fresh keyboard hands over for these steps.
inline std::vector<typed> play(const std::vector<step>& steps) {
    host::keyboard_input keyboard;
    std::vector<platform::keystroke> out;
    for (const step& s : steps) {
        if (s.end_of_events)
            keyboard.end_of_events(s.at_us, out);
        else
            keyboard.take(s.event, s.at_us);
    }
    std::vector<typed> r;
    for (const platform::keystroke& k : out)
        r.push_back({k.scan, k.character});
    return r;
}

}  // namespace keyboard_events
