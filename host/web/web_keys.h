// The page's keyboard: the browser's KeyboardEvent turned into keyboard BIOS
// keystrokes. `code` names the key by its place (the USB usage of the shared
// key table, host/common/bios_keys.h); `key` is what the layout types on it,
// taken as the character when it is one character that code page 437 has.
// Held keys repeat at the BIOS typematic rate; the browser's own repeats
// give nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/bios_keys.h"
#include "host/common/typematic.h"
#include "platform/machine.h"

namespace host {

// The USB usage of the key KeyboardEvent.code names ("KeyA", "Enter",
// "Numpad7", ...); 0 for a key the AT keyboard does not have.
std::uint16_t usage_from_code(std::string_view code);

// KeyboardEvent.key as a character in code page 437: a single printable
// character that code page 437 has; 0 for a key name ("Enter", "Dead") or a
// character it lacks.
std::uint8_t cp437_from_key(std::string_view key);

// The modifier bits the page passes along with a key.
namespace dom_modifier {
inline constexpr unsigned shift = 1;
inline constexpr unsigned ctrl = 2;
inline constexpr unsigned alt = 4;
inline constexpr unsigned alt_graph = 8;  // AltGr: types characters, is not the BIOS's Alt
inline constexpr unsigned num_lock = 16;
}  // namespace dom_modifier

// One keyboard event as the page hands it over.
struct dom_key_event {
    bool down = false;
    std::string code;
    std::string key;
    unsigned modifiers = 0;  // dom_modifier bits
    bool repeat = false;     // the browser's own repeat
};

// The page's line for an event: "down|up <TAB> code <TAB> key <TAB>
// modifiers <TAB> repeat (0 or 1)". nullopt for a line that is not one.
std::optional<dom_key_event> parse_dom_key_event(std::string_view line);

class web_keyboard {
  public:
    // One event at `now_us`; the keystroke a press types goes to `out`.
    void take(const dom_key_event& e, std::uint64_t now_us, std::vector<platform::keystroke>& out);
    // The typematic repeats due by `now_us`.
    void repeat(std::uint64_t now_us, std::vector<platform::keystroke>& out) {
        typematic_.repeat(now_us, out);
    }

  private:
    typematic typematic_{};
};

}  // namespace host
