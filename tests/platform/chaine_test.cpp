#include <gtest/gtest.h>

#include <string>

#include "platform/chaine.h"

namespace {

std::string s(const Chaine& c) {
    return c.octets();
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
    EXPECT_EQ(platform::utf8_from_cp437(t.vue()), "é à └ ü");
}

}  // namespace
