// The page's keyboard: KeyboardEvent code and key to BIOS keystrokes, the
// page's event lines, and the typematic standing in for the browser's repeat.
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using host::dom_key_event;
namespace mod = host::dom_modifier;

// A keystroke cut down to the two bytes the tables state, with the equality that EXPECT_EQ needs.
struct typed {
    std::uint8_t scan = 0;
    std::uint8_t character = 0;
    bool operator==(const typed&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. The casts to int matter: a std::uint8_t would be streamed as a raw character instead of a
// number.
void PrintTo(const typed& t, std::ostream* os) {
    *os << "{scan " << std::hex << int(t.scan) << ", char " << int(t.character) << "}";
}

std::vector<typed> as_typed(const std::vector<platform::keystroke>& ks) {
    std::vector<typed> out;
    for (const auto& k : ks)
        out.push_back({k.scan, k.character});
    return out;
}

dom_key_event down(std::string code, std::string key, unsigned mods = 0, bool repeat = false) {
    return {true, std::move(code), std::move(key), mods, repeat};
}
// A release carries no key text, so the keyboard has to match it to the held key by code alone.
dom_key_event up(std::string code) {
    return {false, std::move(code), "", 0, false};
}

// An empty expected list means that the event must type nothing.
struct key_case {
    const char* what;
    dom_key_event event;
    std::vector<typed> expected;
};
void PrintTo(const key_case& c, std::ostream* os) {
    *os << c.what;
}

class WebKey : public ::testing::TestWithParam<key_case> {};

// Each case gets a fresh keyboard and a single event at time 0, and repeat() is not called, so the
// output is what the press itself types.
TEST_P(WebKey, TypesWhatTheBiosWouldStore) {
    host::web_keyboard kb;
    std::vector<platform::keystroke> out;
    kb.take(GetParam().event, 0, out);
    EXPECT_EQ(as_typed(out), GetParam().expected);
}

// The scan code follows the key's place and the character follows the layout: KeyQ giving "a" is
// 0x10 with 'a', and with Ctrl 'a' (0x61) becomes 0x01. Keys without a character store 0 beside
// the scan code. The é arrives as the UTF-8 bytes C3 A9 and leaves as 0x82, its place in code page
// 437. AltGr comes with the Ctrl and Alt bits set too, so it must win over both, or '@' would be
// lost to a Ctrl or Alt combination.
INSTANTIATE_TEST_SUITE_P(
    Keys, WebKey,
    ::testing::Values(
        key_case{"a letter", down("KeyA", "a"), {{0x1E, 'a'}}},
        key_case{"a letter with Shift", down("KeyA", "A", mod::shift), {{0x1E, 'A'}}},
        key_case{
            "the layout's character on the key's place (AZERTY)", down("KeyQ", "a"), {{0x10, 'a'}}},
        key_case{"a digit", down("Digit1", "1"), {{0x02, '1'}}},
        key_case{"zero", down("Digit0", "0"), {{0x0B, '0'}}},
        key_case{"a character of code page 437", down("Digit2", "\xC3\xA9"), {{0x03, 0x82}}},
        key_case{"a character code page 437 lacks: nothing", down("KeyE", "\xE2\x82\xAC"), {}},
        key_case{"a dead key: nothing", down("BracketLeft", "Dead"), {}},
        key_case{"Enter", down("Enter", "Enter"), {{0x1C, 0x0D}}},
        key_case{"Ctrl+Enter", down("Enter", "Enter", mod::ctrl), {{0x1C, 0x0A}}},
        key_case{"keypad Enter", down("NumpadEnter", "Enter"), {{0x1C, 0x0D}}},
        key_case{"Escape", down("Escape", "Escape"), {{0x01, 0x1B}}},
        key_case{"Backspace", down("Backspace", "Backspace"), {{0x0E, 0x08}}},
        key_case{"Shift+Tab: the back-tab", down("Tab", "Tab", mod::shift), {{0x0F, 0x00}}},
        key_case{"Space", down("Space", " "), {{0x39, 0x20}}},
        key_case{"an arrow", down("ArrowUp", "ArrowUp"), {{0x48, 0}}},
        key_case{"Ctrl+Left", down("ArrowLeft", "ArrowLeft", mod::ctrl), {{0x73, 0}}},
        key_case{"F1", down("F1", "F1"), {{0x3B, 0}}},
        key_case{"Shift+F2", down("F2", "F2", mod::shift), {{0x55, 0}}},
        key_case{"Alt+F12", down("F12", "F12", mod::alt), {{0x8C, 0}}},
        key_case{"Ctrl+letter: the control character of the layout's letter",
                 down("KeyQ", "a", mod::ctrl),
                 {{0x10, 0x01}}},
        key_case{"Ctrl+digit: nothing", down("Digit1", "1", mod::ctrl), {}},
        key_case{"Alt+letter: the scan code alone", down("KeyX", "x", mod::alt), {{0x2D, 0}}},
        key_case{"AltGr types its character",
                 down("Digit2", "@", mod::alt_graph | mod::ctrl | mod::alt),
                 {{0x03, '@'}}},
        key_case{"keypad 7 with Num Lock", down("Numpad7", "7", mod::num_lock), {{0x47, '7'}}},
        key_case{"keypad 7 without: Home", down("Numpad7", "Home"), {{0x47, 0}}},
        key_case{"a modifier: nothing", down("ShiftLeft", "Shift", mod::shift), {}},
        key_case{"a key the AT keyboard lacks: nothing", down("MetaLeft", "Meta"), {}},
        key_case{"the browser's repeat: nothing", down("KeyA", "a", 0, true), {}},
        key_case{"a release: nothing", up("KeyA"), {}}));

TEST(WebKeyboard, HeldKeysRepeatAtTheTypematicRateUntilReleased) {
    host::web_keyboard kb;
    std::vector<platform::keystroke> out;
    constexpr std::uint64_t t0 = 1'000'000;
    kb.take(down("KeyA", "a"), t0, out);
    // One microsecond before the first repeat is due, so only the press itself has been typed.
    kb.repeat(t0 + host::typematic::delay_us - 1, out);
    EXPECT_EQ(out.size(), 1u);
    kb.take(down("KeyA", "a", 0, true), t0 + 300'000, out);  // the browser's repeat
    // One call delivers every repeat that has fallen due: one at the delay and one a period later,
    // which with the press makes three. The browser's own repeat has no place in that total.
    kb.repeat(t0 + host::typematic::delay_us + host::typematic::period_us, out);
    EXPECT_EQ(as_typed(out), (std::vector<typed>(3, typed{0x1E, 'a'})));
    // KeyB was never down, so its release must leave KeyA repeating; the fourth keystroke below
    // proves it.
    kb.take(up("KeyB"), t0 + 800'000, out);  // another key's release
    kb.repeat(t0 + host::typematic::delay_us + 2 * host::typematic::period_us, out);
    EXPECT_EQ(out.size(), 4u);
    kb.take(up("KeyA"), t0 + 900'000, out);
    // Long after the next repeat would have been due: a release must end the series, however late
    // the next call comes.
    kb.repeat(t0 + 10 * host::typematic::delay_us, out);
    EXPECT_EQ(out.size(), 4u);
}

// A press that typed nothing must not be kept as the held key, or the later call would have
// something to repeat.
TEST(WebKeyboard, ADeadKeyDoesNotRepeat) {
    host::web_keyboard kb;
    std::vector<platform::keystroke> out;
    kb.take(down("BracketLeft", "Dead"), 0, out);
    kb.repeat(10 * host::typematic::delay_us, out);
    EXPECT_TRUE(out.empty());
}

// Letters run on from 0x04, so KeyZ is 0x04 + 25 = 0x1D. Zero follows nine in both digit rows, as
// in the USB HID table: Numpad1 is 0x59 and Numpad0 is 0x62, nine further on, so a zero cannot be
// reckoned as the digit before one.
TEST(WebKeyCodes, EveryKeyOfTheAtKeyboardHasItsUsage) {
    EXPECT_EQ(host::usage_from_code("KeyA"), 0x04);
    EXPECT_EQ(host::usage_from_code("KeyZ"), 0x1D);
    EXPECT_EQ(host::usage_from_code("Digit9"), 0x26);
    EXPECT_EQ(host::usage_from_code("Numpad1"), 0x59);
    EXPECT_EQ(host::usage_from_code("Numpad0"), 0x62);
    EXPECT_EQ(host::usage_from_code("Slash"), 0x38);
    // Near misses of the name families: a bare prefix, a small letter, a letter too many, a letter
    // for a digit. 0 means that the code has no usage.
    for (const char* odd : {"", "Key", "Keya", "KeyAA", "Digit", "Numpad", "NumpadX", "Fn"})
        EXPECT_EQ(host::usage_from_code(odd), 0) << odd;
}

// A line is five fields parted by tabs: down or up, code, key, modifiers as a number, and repeat
// as 0 or 1. The refused lines have too few or too many fields, another first word, modifiers that
// are no number, or a repeat of 2.
TEST(DomKeyEvent, ParsesThePagesLinesAndRefusesOthers) {
    auto e = host::parse_dom_key_event("down\tKeyA\ta\t3\t1");
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->down);
    EXPECT_EQ(e->code, "KeyA");
    EXPECT_EQ(e->key, "a");
    EXPECT_EQ(e->modifiers, 3u);
    EXPECT_TRUE(e->repeat);
    auto u = host::parse_dom_key_event("up\tEnter\tEnter\t0\t0");
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->down);
    // A Tab key's own character would be a tab: the key field holds its name.
    for (const char* bad : {"", "down", "down\tKeyA\ta\t0", "press\tKeyA\ta\t0\t0",
                            "down\tKeyA\ta\tx\t0", "down\tKeyA\ta\t0\t2", "down\tKeyA\ta\t0\t0\t0"})
        EXPECT_FALSE(host::parse_dom_key_event(bad)) << bad;
}

}  // namespace
