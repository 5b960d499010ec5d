#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/chaine.h"
#include "platform/chaine_texte.h"

namespace {

std::string s(const Chaine& c) {
    return platform::octets(c);
}

TEST(Chaine, ConcatenationKeepsAtMost255Characters) {
    Chaine a(std::string(200, 'a'));
    Chaine b(std::string(100, 'b'));
    Chaine c = a + b;
    EXPECT_EQ(c.longueur(), 255);
    EXPECT_EQ(s(c), std::string(200, 'a') + std::string(55, 'b'));
    EXPECT_EQ(Chaine(std::string(300, 'x')).longueur(), 255);
}

TEST(Chaine, CapacityKeepsTheFirstCharacters) {
    EXPECT_EQ(s(Chaine("abcdef").coupe(4)), "abcd");
    EXPECT_EQ(s(Chaine("ab").coupe(4)), "ab");
}

TEST(Chaine, CopyFromAPosition) {
    struct Cas {
        int pos, nombre;
        const char* attendu;
    };
    for (const Cas& c :
         {Cas{1, 3, "abc"}, Cas{4, 10, "def"}, Cas{7, 1, ""}, Cas{10, 2, ""}, Cas{2, 0, ""}}) {
        EXPECT_EQ(s(Chaine("abcdef").copie(c.pos, c.nombre)), c.attendu)
            << c.pos << "," << c.nombre;
    }
}

TEST(Chaine, DeleteRules) {
    struct Cas {
        int pos, nombre;
        const char* attendu;
    };
    for (const Cas& c :
         {Cas{1, 1, "bcdef"}, Cas{3, 2, "abef"}, Cas{5, 99, "abcd"}, Cas{0, 2, "abcdef"},
          Cas{256, 1, "abcdef"}, Cas{2, 0, "abcdef"}, Cas{2, -1, "abcdef"}, Cas{7, 1, "abcdef"}}) {
        Chaine t("abcdef");
        t.supprime(c.pos, c.nombre);
        EXPECT_EQ(s(t), c.attendu) << c.pos << "," << c.nombre;
    }
}

TEST(Chaine, SearchGivesZeroWhenAbsentOrEmpty) {
    EXPECT_EQ(Chaine("abcabc").cherche("ca"), 3);
    EXPECT_EQ(Chaine("abc").cherche("x"), 0);
    EXPECT_EQ(Chaine("abc").cherche(""), 0);
    EXPECT_EQ(Chaine("ab").cherche("abc"), 0);
}

TEST(Chaine, IntegerToTextRightAlignsWithBlanks) {
    struct Cas {
        long v;
        int largeur;
        const char* attendu;
    };
    for (const Cas& c : {Cas{0, 0, "0"}, Cas{5, 3, "  5"}, Cas{-4, 3, " -4"}, Cas{-32, 3, "-32"},
                         Cas{-100, 3, "-100"}, Cas{255, 0, "255"}, Cas{12, 1, "12"}}) {
        EXPECT_EQ(s(Chaine::entier(c.v, c.largeur)), c.attendu) << c.v;
    }
}

// A copy takes the characters up to the length and nothing else: a text
// shortened, then grown again, shows none of the characters it lost.
TEST(Chaine, CopiesAndAssignmentsKeepExactlyTheCharacters) {
    const Chaine plein(std::string(255, 'x'));
    Chaine a = plein;
    EXPECT_EQ(s(a), std::string(255, 'x'));
    const Chaine& meme = a;
    a = meme;  // to itself
    EXPECT_EQ(s(a), std::string(255, 'x'));
    Chaine court = plein.coupe(3);
    court = Chaine(court);
    court.ajoute('y');
    EXPECT_EQ(s(court), "xxxy");
    Chaine t("abcdef");
    t.supprime(2, 4);
    Chaine u;
    u = t;
    u += Chaine("Z");
    EXPECT_EQ(s(u), "afZ");
    EXPECT_EQ(u, Chaine("afZ"));
    // Made at compile time or at run time, the same text is the same value.
    constexpr Chaine constante = Chaine("B") + Chaine::entier(3) + Chaine(": ");
    EXPECT_EQ(constante, Chaine(std::string("B3: ")));
    EXPECT_EQ(Chaine(""), Chaine());
}

TEST(Chaine, UpperCaseChangesOnlyAtoZ) {
    Chaine t = cp437("azAZ09é{");
    Chaine u = t.majuscules();
    EXPECT_EQ(u[1], 'A');
    EXPECT_EQ(u[2], 'Z');
    EXPECT_EQ(u[7], 0x82);  // é is not a..z
    EXPECT_EQ(u[8], '{');
}

TEST(Chaine, Utf8LiteralsBecomeCodePage437AtCompileTime) {
    constexpr Chaine t = cp437("é à └ ü");
    static_assert(t.longueur() == 7);
    EXPECT_EQ(t[1], 0x82);
    EXPECT_EQ(t[3], 0x85);
    EXPECT_EQ(t[5], 0xC0);
    EXPECT_EQ(t[7], 0x81);
    EXPECT_EQ(platform::utf8_from_cp437(platform::vue(t)), "é à └ ü");
}

TEST(Chaine, Utf8IsDecodedStrictlyAndABadOrTruncatedSequenceIsOneQuestionMark) {
    struct Cas {
        std::string_view utf8;
        char32_t point;
        std::size_t longueur;  // bytes the character takes
        bool valide;
    };
    // clang-format off
    for (const Cas& c : {
             Cas{"A",                 'A',      1, true},
             Cas{{"\0", 1},           0,        1, true},
             Cas{"\xC3\xA9",          0xE9,     2, true},    // é
             Cas{"\xE2\x94\x94x",     0x2514,   3, true},    // └, then more text
             Cas{"\xF0\x9F\x98\x80",  0x1F600,  4, true},    // beyond the page, but good
             Cas{"\xF4\x8F\xBF\xBF",  0x10FFFF, 4, true},    // the last code point
             Cas{"\x80",              '?',      1, false},   // a stray continuation byte
             Cas{"\xBF\xBF",          '?',      1, false},   // each stray byte on its own
             Cas{"\xFF",              '?',      1, false},   // starts nothing
             Cas{"\xF8\x88\x80\x80",  '?',      1, false},   // a five-byte lead
             Cas{"\xC3",              '?',      1, false},   // cut short by the end
             Cas{"\xE2\x94",          '?',      2, false},
             Cas{"\xF0\x9F\x98",      '?',      3, false},
             Cas{"\xC3z",             '?',      1, false},   // cut short by a plain byte
             Cas{"\xE2\x94z",         '?',      2, false},
             Cas{"\xE2\xC3\xA9",      '?',      1, false},   // by the lead of the next one
             Cas{"\xC0\x80",          '?',      2, false},   // overlong NUL
             Cas{"\xC1\x81",          '?',      2, false},   // overlong 'A'
             Cas{"\xE0\x80\x80",      '?',      3, false},   // overlong NUL
             Cas{"\xF0\x82\x82\xAC",  '?',      4, false},   // overlong euro sign
             Cas{"\xED\xA0\x80",      '?',      3, false},   // a surrogate
             Cas{"\xF4\x90\x80\x80",  '?',      4, false},   // beyond U+10FFFF
             Cas{"",                  '?',      0, false},
         }) {
        // clang-format on
        std::string bytes = testing::PrintToString(std::string(c.utf8));
        platform::utf8_char ch = platform::decode_utf8(c.utf8);
        EXPECT_EQ(ch.code_point, c.point) << bytes;
        EXPECT_EQ(ch.length, c.longueur) << bytes;
        EXPECT_EQ(ch.valid, c.valide) << bytes;
    }
    // In a text: each bad or truncated sequence is one '?', never a NUL byte, and
    // what follows it is kept.
    constexpr Chaine t = cp437("a\xC3z\xE2\x94q\x80\xC3\xA9\xE0\x80\x80\xE2\x94");
    static_assert(t.longueur() == 9);
    EXPECT_EQ(s(t), std::string("a?z?q?\x82??"));
}

}  // namespace
