/*
 * Feeds keystrokes to a simulated PC as pairs of scan code and character, and checks the single
 * byte that Clavier returns for each.
 */
#include "console/Clavier.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/test_machine.h"

using testing_support::fresh_machine;

namespace {

TEST(Clavier, PollingLeavesTheKeyForTheRead) {
    fresh_machine f;
    Clavier::Initialise();
    EXPECT_FALSE(Clavier::ToucheAppuyee());
    f.pc().push_key({0x1C, 0x0D});
    EXPECT_TRUE(Clavier::ToucheAppuyee());
    EXPECT_TRUE(Clavier::ToucheAppuyee());
    EXPECT_EQ(Clavier::LitTouche(), 0x0D);
    EXPECT_FALSE(Clavier::ToucheAppuyee());
}

TEST(Clavier, KeyCodes) {
    struct key {
        const char* what;
        platform::keystroke stroke;
        std::uint8_t code;
    };
    // A key with a character gives that character; one whose character is 0 gives its scan code
    // plus 80h, so Up is 48h + 80h = C8h.
    const std::array<key, 10> keys = {{
        {"Enter", {0x1C, 0x0D}, 0x0D},
        {"Esc", {0x01, 0x1B}, 0x1B},
        {"Space", {0x39, 0x20}, 0x20},
        {"r", {0x13, 'r'}, 0x72},
        {"R", {0x13, 'R'}, 0x52},
        {"Up", {0x48, 0x00}, 0xC8},
        {"Down", {0x50, 0x00}, 0xD0},
        {"F1", {0x3B, 0x00}, 0xBB},
        // é and a key without a character on scan code 02h end up the same.
        {"e acute", {0x03, 0x82}, 0x82},
        {"scan 02h", {0x02, 0x00}, 0x82},
    }};
    fresh_machine f;
    // The keys are queued together before the first read, so the second loop also checks that they
    // come out in order.
    for (const key& k : keys)
        f.pc().push_key(k.stroke);
    for (const key& k : keys)
        EXPECT_EQ(Clavier::LitTouche(), k.code) << k.what;
}

TEST(Clavier, ReadWaitsForTheNextKeystroke) {
    fresh_machine f;
    f.host().type(0x48, 0x00);
    EXPECT_EQ(Clavier::LitTouche(), 0xC8);
    EXPECT_EQ(f.pc().keys_queued(), 0u);
}

}  // namespace
