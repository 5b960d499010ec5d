// The page's mapping: a pad in its own scrambled numbering answers the
// shared sequence frame by frame, and the line made puts each of its
// controls where the standard layout has it.
#include "host/web/web_pad_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::browser_gamepad;
using host::browser_pad_mapper;

// A pad with eight axes and twelve buttons, at rest; its fifth axis is a
// trigger, which rests at one end.
browser_gamepad scrambled_pad() {
    browser_gamepad p;
    // The -1 is the trigger's rest. The mapper starts from this same frame, so a push to 1 covers
    // the axis's whole travel.
    p.axes = {0, 0, 0, 0, -1, 0, 0, 0};
    p.button_values.assign(12, 0.0);
    p.button_pressed.assign(12, false);
    return p;
}

// One answer in the raw pad's own numbering: index picks a button or an axis, value matters for an
// axis alone, and a skip uses neither.
struct step {
    enum { button, axis, skip } what;
    int index = 0;
    double value = 0;
};

// The answers, in the order the sequence asks: A B X Y Back Guide Start,
// the stick clicks, the shoulders, the d-pad up down left right, the sticks
// right and down, the triggers.
const std::vector<step> answers = {
    {step::button, 3},     {step::button, 0},    {step::button, 2},  {step::button, 1},
    {step::button, 8},     {step::skip},         {step::button, 9},  {step::button, 10},
    {step::button, 11},    {step::button, 4},    {step::button, 5},  {step::axis, 7, -1},
    {step::axis, 7, 1},    {step::axis, 6, -1},  {step::axis, 6, 1}, {step::axis, 1, 1},
    {step::axis, 0, -0.9}, {step::axis, 3, 0.8}, {step::axis, 2, 1}, {step::axis, 4, 1},
    {step::button, 7},
};

// Each answer pressed (or moved) then let go, a frame each.
std::string mapped_line(browser_pad_mapper& mapper, const std::vector<step>& steps,
                        std::string_view platform = "Linux") {
    // The mapper must already be started on scrambled_pad(), as this is the rest it compares
    // frames with, and the steps must follow its prompts in order, 21 entries in all. With fewer,
    // finished() would be called in mid-sequence.
    const browser_gamepad rest = scrambled_pad();
    for (const step& s : steps) {
        if (s.what == step::skip) {
            mapper.skip();
            continue;
        }
        browser_gamepad p = rest;
        const auto i = static_cast<std::size_t>(s.index);
        if (s.what == step::button) {
            p.button_pressed[i] = true;
            p.button_values[i] = 1;
        } else {
            p.axes[i] = s.value;
        }
        EXPECT_TRUE(mapper.take(p)) << "answer " << s.index << " for " << mapper.prompt();
        // The frame at rest must answer nothing. It also lets one axis serve two prompts running:
        // axis 7 goes to -1 for up, back to 0, then to 1 for down.
        EXPECT_FALSE(mapper.take(rest));
    }
    std::optional<std::string> line = mapper.finished(platform);
    // EXPECT, because googletest's ASSERT needs a function returning void; value_or then keeps a
    // missing line from being dereferenced.
    EXPECT_TRUE(line.has_value());
    return line.value_or("");
}

TEST(PadMapping, TheScrambledPadAnswersAsTheWindowWritesIt) {
    browser_pad_mapper mapper;
    // A comma separates the line's fields, so the one in this name comes out as a blank, next to
    // the blank already there.
    mapper.start(scrambled_pad(), {"03000000790000001100000000000000", "USB, Gamepad", true});
    EXPECT_EQ(mapper.prompt(), "Press A (bottom)");
    // The entries carry the direction answered. Left stick down came as -0.9 on axis 0, so lefty
    // is a0 with ~ for reversed; d-pad up and down take one half each of axis 7, -a7 and +a7.
    // Guide was skipped and has no entry.
    EXPECT_EQ(mapped_line(mapper, answers),
              "03000000790000001100000000000000,USB  Gamepad,a:b3,b:b0,x:b2,y:b1,back:b8,"
              "start:b9,leftstick:b10,rightstick:b11,leftshoulder:b4,rightshoulder:b5,"
              "dpup:-a7,dpdown:+a7,dpleft:-a6,dpright:+a6,leftx:a1,lefty:a0~,rightx:a3,"
              "righty:a2,lefttrigger:a4,righttrigger:b7,platform:Linux,");
    EXPECT_FALSE(mapper.active());
}

TEST(PadMapping, EachControlOfTheScrambledPadLandsWhereTheStandardLayoutHasIt) {
    browser_pad_mapper mapper;
    mapper.start(scrambled_pad(), {std::string(32, '0'), "pad", false});
    // Feeding the written line to the parser checks that the writer, the parser and apply_mapping
    // agree on its meaning, not only on its text.
    std::optional<host::browser_pad_mapping> mapping =
        host::parse_mapping_line(mapped_line(mapper, answers));
    ASSERT_TRUE(mapping.has_value());

    struct row {
        const char* what;
        step raw;
        int standard_button;  // -1: an axis
        // -1 for a button. No index in the loops below equals -1, so a button row expects all four
        // axes at 0 and an axis row expects no button pressed.
        int standard_axis;
        double want;
    };
    // The left trigger's axis runs from -1 to 1 and its button from 0 to 1, so raw 0 gives (0 + 1)
    // / 2 = 0.5. The left stick's vertical axis is reversed: raw -0.5 gives 0.5, and raw 1 gives
    // -1.
    const row rows[] = {
        {"A", {step::button, 3}, 0, -1, 1},
        {"B", {step::button, 0}, 1, -1, 1},
        {"X", {step::button, 2}, 2, -1, 1},
        {"Y", {step::button, 1}, 3, -1, 1},
        {"left shoulder", {step::button, 4}, 4, -1, 1},
        {"right shoulder", {step::button, 5}, 5, -1, 1},
        {"right trigger on a button", {step::button, 7}, 7, -1, 1},
        {"Back", {step::button, 8}, 8, -1, 1},
        {"Start", {step::button, 9}, 9, -1, 1},
        {"left stick in", {step::button, 10}, 10, -1, 1},
        {"right stick in", {step::button, 11}, 11, -1, 1},
        {"d-pad up", {step::axis, 7, -1}, 12, -1, 1},
        {"d-pad down", {step::axis, 7, 1}, 13, -1, 1},
        {"d-pad left", {step::axis, 6, -1}, 14, -1, 1},
        {"d-pad right", {step::axis, 6, 1}, 15, -1, 1},
        {"left trigger on an axis, half way", {step::axis, 4, 0}, 6, -1, 0.5},
        {"left trigger on an axis, full", {step::axis, 4, 1}, 6, -1, 1},
        {"left stick right", {step::axis, 1, 0.25}, -1, 0, 0.25},
        {"left stick down, its axis the other way", {step::axis, 0, -0.5}, -1, 1, 0.5},
        {"left stick up", {step::axis, 0, 1}, -1, 1, -1},
        {"right stick left", {step::axis, 3, -0.75}, -1, 2, -0.75},
        {"right stick down", {step::axis, 2, 1}, -1, 3, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Starting from rest puts axis 4 at -1, which maps to (-1 + 1) / 2 = 0, so the left
        // trigger stays at 0 in the rows that leave it alone.
        browser_gamepad raw = scrambled_pad();
        const auto i = static_cast<std::size_t>(r.raw.index);
        if (r.raw.what == step::button) {
            raw.button_pressed[i] = true;
            raw.button_values[i] = 1;
        } else {
            raw.axes[i] = r.raw.value;
        }
        const browser_gamepad pad = host::apply_mapping(*mapping, raw);
        ASSERT_TRUE(pad.standard);
        ASSERT_EQ(pad.axes.size(), 4u);
        ASSERT_EQ(pad.button_values.size(), host::standard_buttons);
        // The control asked moves, and nothing else leaves its rest.
        for (std::size_t a = 0; a < 4; ++a)
            EXPECT_EQ(pad.axes[a], static_cast<int>(a) == r.standard_axis ? r.want : 0.0)
                << "axis " << a;
        for (std::size_t b = 0; b < host::standard_buttons; ++b) {
            const bool asked = static_cast<int>(b) == r.standard_button;
            EXPECT_EQ(pad.button_values[b], asked ? r.want : 0.0) << "button " << b;
            // A button counts as pressed from 0.5 up, so the left trigger is already pressed half
            // way.
            EXPECT_EQ(pad.button_pressed[b], asked && r.want >= 0.5) << "button " << b;
        }
    }
    // Guide was skipped: it stays at rest whatever the pad does.
    browser_gamepad all = scrambled_pad();
    // Raw button 6 is the only button no answer used; 16 is Guide's place in the standard layout.
    all.button_pressed[6] = true;
    all.button_values[6] = 1;
    EXPECT_FALSE(host::apply_mapping(*mapping, all).button_pressed[16]);
}

TEST(PadMapping, OnTheStickModelTheMappedPadReadsAsAStandardPad) {
    browser_pad_mapper mapper;
    mapper.start(scrambled_pad(), {std::string(32, '0'), "pad", false});
    std::optional<host::browser_pad_mapping> mapping =
        host::parse_mapping_line(mapped_line(mapper, answers));
    ASSERT_TRUE(mapping.has_value());
    browser_gamepad raw = scrambled_pad();
    raw.axes[1] = 0.5;                                     // left stick right
    raw.axes[6] = -1;                                      // d-pad left
    // The button values stay 0 here, so the presses expected below must come from the pressed
    // flags.
    raw.button_pressed[0] = raw.button_pressed[5] = true;  // B, right shoulder
    const host::controller_state s =
        host::controller_from_browser_pad(host::apply_mapping(*mapping, raw));
    // Three axes are at rest, and must hold 0.0 rather than nullopt: a centred axis is still
    // present.
    EXPECT_EQ(s.axes, (std::array<std::optional<double>, 4>{0.5, 0.0, 0.0, 0.0}));
    EXPECT_EQ(s.buttons, (std::array<bool, 6>{false, true, false, false, false, true}));
    EXPECT_EQ(s.hats[0], host::hat_position::left);
}

TEST(PadMapping, OnlyANewPressOrANewMoveAnswers) {
    browser_gamepad rest = scrambled_pad();
    rest.button_pressed[2] = true;  // held as the run starts
    rest.axes[5] = 0.9;             // an axis resting off centre
    browser_pad_mapper mapper;
    mapper.start(rest, {std::string(32, '0'), "pad", false});
    EXPECT_FALSE(mapper.take(rest));
    browser_gamepad p = rest;
    p.axes[5] = 0.5;  // moved, but not as far as the threshold from its rest
    EXPECT_FALSE(mapper.take(p));
    p.axes[5] = 0.9;
    // Letting go of the button held since the start is no answer, yet without it the next press
    // would not count as new.
    p.button_pressed[2] = false;
    EXPECT_FALSE(mapper.take(p));
    p.button_pressed[2] = true;  // pressed again: the answer
    EXPECT_TRUE(mapper.take(p));
    EXPECT_EQ(mapper.prompt(), "Press B (right)");
    EXPECT_FALSE(mapper.take(p));  // still held: not B as well
    p.axes[5] = 0.2;               // away from its rest, downwards
    // 0.2 lies 0.7 from the rest of 0.9, while 0.5 lay only 0.4 from it. Measured from the centre,
    // 0.5 would be the larger move, so the distance has to be taken from the recorded rest.
    EXPECT_TRUE(mapper.take(p));
    EXPECT_EQ(mapper.prompt(), "Press X (left)");
    mapper.stop();
    EXPECT_FALSE(mapper.active());
    // Stopped after two answers, the run gives no line at all rather than a partial one.
    EXPECT_EQ(mapper.finished(""), std::nullopt);
}

TEST(PadMapping, EverythingSkippedMakesALineOfNoControlAndAPadAtRest) {
    browser_pad_mapper mapper;
    mapper.start(scrambled_pad(), {"g", "pad", false});
    // Skips until the prompt says Done, so the number of controls is not fixed here; testing
    // active() as well ends the loop if the run is over.
    while (mapper.active() && mapper.prompt() != "Done")
        mapper.skip();
    const std::optional<std::string> line = mapper.finished("");
    // Compared as an optional, so a missing line fails here, before *line. An empty platform
    // writes no platform entry.
    ASSERT_EQ(line, "g,pad,");
    const std::optional<host::browser_pad_mapping> m = host::parse_mapping_line(*line);
    ASSERT_TRUE(m.has_value());
    browser_gamepad raw = scrambled_pad();
    raw.axes = {1, 1, 1, 1, 1, 1, 1, 1};
    raw.button_pressed.assign(12, true);
    const browser_gamepad pad = host::apply_mapping(*m, raw);
    EXPECT_EQ(pad.axes, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(pad.button_pressed, std::vector<bool>(host::standard_buttons, false));
}

TEST(PadMapping, ALineIsReadOnlyWhenEachControlsInputIsOneALineHolds) {
    struct row {
        const char* line;
        bool read;
    };
    // A button takes no sign, and an axis may not have both a sign and a ~. The number must be
    // present, with nothing stray after it, and 999 is too large. A hat needs a number on both
    // sides of the dot.
    const row rows[] = {
        {"g,n,a:b0,leftx:a1~,dpup:-a2,dpdown:h0.4,platform:Linux,crc:12ab,", true},
        {"g,n,misc1:b9,touchpad:b10,a:b1", true},  // controls the standard layout lacks
        {"g,n,a:", false},
        {"g,n,a:c1", false},
        {"g,n,a:b", false},
        {"g,n,a:b1x", false},
        {"g,n,a:+b1", false},
        {"g,n,a:-a1~", false},
        {"g,n,a:b999", false},
        {"g,n,dpup:h0", false},
        {"g,n,dpup:h0.", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(host::parse_mapping_line(r.line).has_value(), r.read) << r.line;
    // A hat, which no browser pad has, and a control past the pad's own: at rest.
    const std::optional<host::browser_pad_mapping> m =
        host::parse_mapping_line("g,n,dpup:h0.1,b:b40,leftx:a30,");
    ASSERT_TRUE(m.has_value());
    browser_gamepad raw = scrambled_pad();
    // With all twelve real buttons down, a b40 brought back into range would show as a press. The
    // line is still valid, since the pad's size is known only when the mapping is applied.
    raw.button_pressed.assign(12, true);
    const browser_gamepad pad = host::apply_mapping(*m, raw);
    EXPECT_FALSE(pad.button_pressed[12]);
    EXPECT_FALSE(pad.button_pressed[1]);
    EXPECT_EQ(pad.axes[0], 0.0);
}

TEST(PadMapping, TheBrowsersIdGivesTheGuidAndTheName) {
    struct row {
        const char* id;
        const char* guid;
        const char* name;
        bool known;
    };
    // The guid holds vendor and product low byte first: 045e becomes 5e04 from the ninth digit,
    // 028e becomes 8e02 from the seventeenth. The form with Vendor and Product wants four digits,
    // so 79 and 11 are not recognised there, while the form with dashes pads them, 79 to 0079, and
    // refuses five digits. An id not recognised is kept whole as the name, except the empty one,
    // which becomes "pad".
    const row rows[] = {
        {"USB Gamepad (Vendor: 0079 Product: 0011)", "03000000790000001100000000000000",
         "USB Gamepad", true},
        {"Xbox 360 Controller (STANDARD GAMEPAD Vendor: 045e Product: 028e)",
         "030000005e0400008e02000000000000", "Xbox 360 Controller", true},
        {"79-11-USB Gamepad", "03000000790000001100000000000000", "USB Gamepad", true},
        {"045e-028e-Microsoft X-Box 360 pad", "030000005e0400008e02000000000000",
         "Microsoft X-Box 360 pad", true},
        {"A pad (Vendor: 79 Product: 11)", "00000000000000000000000000000000",
         "A pad (Vendor: 79 Product: 11)", false},
        {"12345-11-Too long", "00000000000000000000000000000000", "12345-11-Too long", false},
        {"", "00000000000000000000000000000000", "pad", false},
    };
    for (const row& r : rows) {
        const host::browser_pad_identity who = host::identity_of_browser_pad(r.id);
        EXPECT_EQ(who.guid, r.guid) << r.id;
        EXPECT_EQ(who.name, r.name) << r.id;
        EXPECT_EQ(who.known, r.known) << r.id;
    }
}

}  // namespace
