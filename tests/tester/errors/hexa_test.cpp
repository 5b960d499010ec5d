/*
 * Checks the hexadecimal texts of bytes and words: leading zeros are dropped, an h is added, and a
 * 0 goes in front when the first digit left is a letter.
 */
#include <gtest/gtest.h>

#include "errors/Hexa.h"
#include "platform/chaine_texte.h"

namespace {

TEST(Hexa, HexaOctet) {
    struct Cas {
        std::uint8_t valeur;
        const char* texte;
    };
    const Cas cas[] = {{0x00, "0h"},  {0x05, "5h"},   {0x0A, "0Ah"},  {0x10, "10h"},
                       {0x4F, "4Fh"}, {0xA0, "0A0h"}, {0xFF, "0FFh"}, {0x9C, "9Ch"}};
    for (const Cas& c : cas)
        EXPECT_EQ(platform::octets(Hexa::HexaOctet(c.valeur)), c.texte) << int(c.valeur);
}

TEST(Hexa, HexaMot) {
    struct Cas {
        std::uint16_t valeur;
        const char* texte;
    };
    // 0x0C0D loses its leading zero, leaving C0D, and gets one back because C is a letter: 0C0Dh.
    // 0x1000 starts with a digit and needs none, while zero itself keeps one digit.
    const Cas cas[] = {{0x0000, "0h"},    {0x0013, "13h"},   {0x00FF, "0FFh"},   {0x0100, "100h"},
                       {0x0A00, "0A00h"}, {0x4F02, "4F02h"}, {0xFFFF, "0FFFFh"}, {0x000B, "0Bh"},
                       {0x1000, "1000h"}, {0x0C0D, "0C0Dh"}};
    for (const Cas& c : cas)
        EXPECT_EQ(platform::octets(Hexa::HexaMot(c.valeur)), c.texte) << c.valeur;
}

}  // namespace
