// Helpers for the Vesa2 tests: a fresh PC with a chosen video adapter and the
// modules Vesa2 leans on initialised, and readers of the text screen.
#pragma once

#include <cstdint>
#include <string>

#include "console/EcranTexte.h"
#include "errors/Hexa.h"
#include "platform/chaine_texte.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"
#include "vesa/Vesa2.h"

namespace vesa_test {

inline platform::machine_config adapter(const platform::video_adapter& card) {
    platform::machine_config c;
    c.video = card;
    return c;
}

// A machine with `profile`, the console and hex modules ready, Vesa2's state at zero.
class vesa_machine : public testing_support::fresh_machine {
  public:
    explicit vesa_machine(const platform::video_adapter& card = {}) : fresh_machine(adapter(card)) {
        EcranTexte::Initialise();
        Hexa::Initialise();
    }
};

// Row r of the text screen, characters only, trailing blanks dropped (code page 437).
inline std::string text_row(const platform::machine& m, int row) {
    std::string s;
    for (int c = 0; c < 80; ++c)
        s += static_cast<char>(m.text_memory()[row * 160 + c * 2]);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

inline std::uint8_t text_attribute(const platform::machine& m, int row, int column) {
    return m.text_memory()[row * 160 + column * 2 + 1];
}

// The two lines of the video error screen for a context and a message.
inline std::string error_line1(const Chaine& contexte) {
    return platform::octets(cp437("Erreur VESA lors de ") + contexte + cp437(" :"));
}
inline std::string error_line2(const Chaine& message) {
    return platform::octets(cp437("└> ") + message + cp437("."));
}

}  // namespace vesa_test
