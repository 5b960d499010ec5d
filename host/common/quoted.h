// Text from the user (an option value, a script's word, a file name) as our
// messages echo it: control characters escaped, so that a name cannot move
// the terminal's cursor or change its colours, and cut to a sensible length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/chaine.h"

namespace host {

// Most characters of a user's text that a message shows; a file name may be longer.
inline constexpr std::size_t quoted_length = 60;
inline constexpr std::size_t quoted_path_length = 200;

// `text` with every control character (00h..1Fh, 7Fh, and U+0080..U+009F in
// UTF-8) written as an escape (\n, \r, \t, or \xHH), as is every byte that is
// not part of valid UTF-8. When the result would be longer than `max_length`
// characters, it is cut to max_length - 3 and ends in "...".
inline std::string escaped(std::string_view text, std::size_t max_length = quoted_length) {
    static constexpr char hex[] = "0123456789abcdef";
    auto byte_escape = [](unsigned char b) {
        std::string e = "\\x";
        e += hex[b >> 4];
        e += hex[b & 0x0F];
        return e;
    };
    std::string out;
    std::size_t shown = 0;  // characters in `out` so far
    std::size_t i = 0;
    std::string piece;       // one character as shown, or the escape of its bytes
    std::size_t cut_at = 0;  // `out`'s size where max_length - 3 characters end
    bool cut_found = false;
    const std::size_t keep = max_length > 3 ? max_length - 3 : 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        std::size_t n = 1;
        std::size_t width = 1;  // characters the piece shows as
        if (b == '\n') {
            piece = "\\n", width = 2;
        } else if (b == '\r') {
            piece = "\\r", width = 2;
        } else if (b == '\t') {
            piece = "\\t", width = 2;
        } else if (b < 0x20 || b == 0x7F) {
            piece = byte_escape(b), width = 4;
        } else if (b < 0x80) {
            piece.assign(1, static_cast<char>(b));
        } else {
            // A UTF-8 sequence: kept whole when valid and not a C1 control; a bad
            // one is escaped a byte at a time.
            platform::utf8_char ch = platform::decode_utf8(text.substr(i));
            if (!ch.valid) {
                piece = byte_escape(b), width = 4;
            } else if (n = ch.length; ch.code_point <= 0x9F) {
                // A C1 control: escaped byte by byte, as its bytes read.
                piece = byte_escape(b) + byte_escape(static_cast<unsigned char>(text[i + 1]));
                width = 8;
            } else {
                piece.assign(text.substr(i, n));
            }
        }
        if (!cut_found && shown + width > keep) {
            cut_found = true;
            cut_at = out.size();
        }
        out += piece;
        shown += width;
        i += n;
        if (shown > max_length)
            break;
    }
    if (shown > max_length) {
        out.resize(cut_at);
        out += "...";
    }
    return out;
}

// 'text', escaped and cut as above.
// Built by appending: GCC 12 warns wrongly on "'" + std::string at -O3.
inline std::string quoted(std::string_view text, std::size_t max_length = quoted_length) {
    std::string q;
    q += '\'';
    q += escaped(text, max_length);
    q += '\'';
    return q;
}

// A file name in a message ("FILE:LINE: reason", "--trace: FILE: reason"), unquoted.
inline std::string shown_path(std::string_view path) {
    return escaped(path, quoted_path_length);
}

}  // namespace host
