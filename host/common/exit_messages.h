// What a run's exit code means, in English, for the user of any front end:
// the tester speaks French on its error screens, so each front end adds one
// line that says what went wrong and what to do, from the one table here.
#pragma once

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace host {

// The screen a run ended on, as far as the host can tell from the text screen.
enum class end_screen {
    none,         // no error screen (the tester's own end, or a graphics mode)
    no_joystick,  // "Aucune manette de jeu ..."
    video,        // "Erreur VESA lors de ..."
    picture,      // "Erreur lors de ..." on the picture's format
    file,         // "Erreur lors de ..." with "(fichier:'...')": a DOS file error
    memory,       // "Erreur lors de ..." with "Mémoire libre insuffisante"
};

// Which error screen the machine shows (none when it is not in a text mode).
end_screen recognise_end_screen(const platform::machine& m);

// The English line for ending with `code` on `screen`, such as "exit code 2:
// Manette.pcx was not found ...; put it ...". Empty for a code the host
// already explains in its own words (0, and the host's own codes) when no
// error screen shows.
std::string end_line(int code, end_screen screen);

// What `code` means, in a few words, for any code a run ends with ("the
// tester's Esc", "a bad option or script"); for the page's end screen.
std::string exit_code_meaning(int code);

}  // namespace host
