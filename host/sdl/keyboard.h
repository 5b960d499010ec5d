// The host keyboard turned into keyboard BIOS keystrokes: the scan code of
// the key as the BIOS reports it (set 1, by the key's place on the keyboard,
// whatever its layout) and its character in code page 437, or 0 for keys
// without one. The character comes from SDL's text input, so every layout
// and dead key gives its own characters. `keyboard_input`, last, is the whole
// of it for the window: SDL's key and text events in, keystrokes out; the
// pieces it is made of come before it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/common/bios_keys.h"
#include "host/common/typematic.h"
#include "platform/machine.h"

namespace host {

// The BIOS view of a key with these modifiers (host/common/bios_keys.h):
// SDL's scancode is the key's USB usage, `key` gives the letter the layout
// puts on it; a key that `takes_text` gets its character from the
// SDL_TEXTINPUT that follows.
bios_key bios_key_for(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers);

// Pairs key presses with the text they type. A key that types text is held
// until its SDL_TEXTINPUT comes (SDL sends it right after the press); a
// press that typed nothing by the end of the event queue (a dead key) gives
// no keystroke, the next key gets the composed character. Text that comes
// without a press (an input method) has scan code 0, as characters typed
// with Alt and the keypad have. Characters that code page 437 lacks are
// dropped: no DOS keyboard driver could have typed them.
class key_translator {
  public:
    void key_down(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t modifiers,
                  std::vector<platform::keystroke>& out);
    void text(const char* utf8, std::vector<platform::keystroke>& out);
    // The event queue is empty: a key still waiting for text typed none.
    void end_of_events();

  private:
    bool pending_ = false;
    std::uint8_t pending_scan_ = 0;
    // The key was delivered without waiting for text: text it types anyway
    // (Space, Alt+letter on some systems) is not a keystroke of its own.
    bool swallow_text_ = false;
};

// The window's keyboard. Each SDL event of a batch goes to `take`; when the
// queue is empty, `end_of_events` hands over the keystrokes of the batch:
// the presses paired with their text (`key_translator`), then the BIOS
// repeats due (`typematic`). The desktop's own repeat (SDL's repeated
// presses and the text they type) gives nothing: the typematic stands in
// for it, so the rate is the PC's whatever the desktop is set to.
class keyboard_input {
  public:
    enum class verdict {
        not_a_key,          // not a key or text event: someone else's
        taken,              // the keyboard's, keystrokes or not
        toggle_fullscreen,  // Alt+Enter, the window's own key (repeats are `taken`)
        toggle_inspector,   // left Alt+I, the window's too: the text it may type is dropped
        // Left Alt+1 to 4: the rumble test's weak motor, strong motor, both,
        // the triggers; left Alt+5: its next length. The window's, as Alt+I.
        rumble_weak,
        rumble_strong,
        rumble_both,
        rumble_triggers,
        rumble_length,
        // Left Alt+D and Alt+F: the next device for stick A and for stick B.
        next_device_a,
        next_device_b,
        // Left Alt+M: the guided mapping of stick A's device starts, or stops.
        map_pad,
    };

    // One event of the batch, at `now_us` on the host's clock.
    verdict take(const SDL_Event& e, std::uint64_t now_us);
    // The queue is empty: appends the batch's keystrokes and the repeats due
    // by `now_us` to `out`.
    void end_of_events(std::uint64_t now_us, std::vector<platform::keystroke>& out);

  private:
    void key_down(const SDL_KeyboardEvent& key, std::uint64_t now_us);
    void text(const char* utf8, std::uint64_t now_us);

    key_translator keys_{};
    typematic typematic_{};
    std::vector<platform::keystroke> typed_;
    SDL_Scancode last_down_ = SDL_SCANCODE_UNKNOWN;
    // A repeated press of a key that types text, or the window's Alt+I: its
    // text is dropped too.
    bool skip_text_ = false;
};

}  // namespace host
