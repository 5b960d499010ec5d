#include "host/common/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Quoted, ControlCharactersAreEscapedAndLongTextIsCut) {
    struct row {
        std::string text;
        std::string shown;
    };
    const std::string sixty(60, 'a');
    const row rows[] = {
        {"esc", "'esc'"},
        {"", "''"},
        {"caf\xc3\xa9 \xe2\x94\x80", "'caf\xc3\xa9 \xe2\x94\x80'"},  // UTF-8 stays
        {"a\x1b[31mb", "'a\\x1b[31mb'"},
        {"line\nnext\r\t", "'line\\nnext\\r\\t'"},
        {std::string("nul\0x", 5), "'nul\\x00x'"},
        {"del\x7f", "'del\\x7f'"},
        {"c1 \xc2\x9b"
         "2J",
         "'c1 \\xc2\\x9b2J'"},                 // U+009B, a CSI for some terminals
        {"bad \xff\xc3", "'bad \\xff\\xc3'"},  // not UTF-8
        // Cut short, overlong, a surrogate: each byte of a bad sequence escaped.
        {"cut \xe2\x94z \xc0\xaf \xed\xa0\x80", "'cut \\xe2\\x94z \\xc0\\xaf \\xed\\xa0\\x80'"},
        {sixty, "'" + sixty + "'"},
        {sixty + "b", "'" + std::string(57, 'a') + "...'"},
        // Cut between whole characters and whole escapes, never inside one.
        {std::string(56, 'a') + "\xc3\xa9\x1b" + sixty,
         "'" + std::string(56, 'a') + "\xc3\xa9...'"},
        {std::string(55, 'a') + "\x1b\x1b" + sixty, "'" + std::string(55, 'a') + "...'"},
    };
    for (const row& r : rows)
        EXPECT_EQ(host::quoted(r.text), r.shown) << r.text;
    EXPECT_EQ(host::escaped(std::string(300, 'x')).size(), 60u);
    EXPECT_EQ(host::shown_path("/tmp/a\x1b.png"), "/tmp/a\\x1b.png");
    EXPECT_EQ(host::shown_path(std::string(150, 'p')), std::string(150, 'p'));  // paths run longer
}

}  // namespace
