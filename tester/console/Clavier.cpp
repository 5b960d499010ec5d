// Keyboard over the keyboard BIOS (INT 16h). The BIOS reports each keystroke
// as a scan code and a character code, the character being 0 for keys that
// have none (arrows, function keys). The tester folds both into one byte.
#include "console/Clavier.h"

#include "platform/platform.h"

namespace Clavier {

void Initialise() {}

bool ToucheAppuyee() {
    return BiosToucheDispo();
}

std::uint8_t LitTouche() {
    std::uint8_t scan = 0;
    std::uint8_t caractere = 0;
    BiosLitTouche(scan, caractere);
    // A character of 80h or above and a key without a character whose scan
    // code OR 80h has the same value give the same code; deliberate, the
    // callers compare against one byte constant.
    if (caractere != 0)
        return caractere;
    return static_cast<std::uint8_t>(scan | 0x80);
}

}  // namespace Clavier
