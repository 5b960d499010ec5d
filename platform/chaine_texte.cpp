/*
 * Turns code page 437 bytes into Unicode through range checks and tables, and whole strings into
 * UTF-8 by encoding each looked-up character in turn.
 */
#include "platform/chaine_texte.h"

namespace platform {

char32_t unicode_from_cp437(std::uint8_t c) {
    // The glyphs the screen shows for the control codes and DEL.
    static constexpr char16_t low[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    // Control codes become glyphs, not controls: 0Ah gives U+25D9, never a line break, and 0 gives
    // a space, so no NUL reaches the text.
    if (c < 0x20)
        return low[c];
    if (c == 0x7F)
        return 0x2302;
    if (c < 0x80)
        return c;
    // Only 80h to FFh get here, so the index runs from 0 to 127.
    return detail::cp437_high[c - 0x80];
}

std::string utf8_from_cp437(std::string_view cp437) {
    std::string out;
    // A lower bound: each input byte yields one to three bytes.
    out.reserve(cp437.size());
    for (char ch : cp437) {
        char32_t u = unicode_from_cp437(static_cast<std::uint8_t>(ch));
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Byte 01h is U+263A, written as E2 98 BA.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

}  // namespace platform
