// The tester end to end, in this process: start-up, the type menu, the live
// display and the keys, checked on the pixels and DAC entries they must leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TestManette.h"
#include "host/sticks/stick_models.h"
#include "joystick/PortJeu.h"
#include "platform/chaine.h"
#include "platform/chaine_texte.h"
#include "tests/tester/app/scenario.h"

using app_test::outcome;
using app_test::scenario;

namespace {

constexpr int cut_short = 124;

std::string cp(const char* utf8) {
    return platform::octets(cp437(utf8));
}

// Moves every axis over its whole range, so that -1..1 maps onto -32..32.
const char* const sweep =
    "20 stick -1 -1 -1 -1\n"
    "30 stick 1 1 1 1\n";

std::array<std::uint8_t, 3> rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}
const auto lit = rgb(63, 0, 0);
const auto unlit = rgb(30, 0, 0);
const auto untouched = rgb(50, 0, 50);  // the fixture picture's own colour for 248..255

// --------------------------------------------------------------- start-up

TEST(StartUp, NothingOnThePortLeavesTheMessageInTextMode) {
    scenario s("", "none");
    outcome o = s.run();
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(s.pc().video_mode(), 0x03);
    const std::uint8_t* t = s.pc().text_memory();
    std::string message = cp("Aucune manette de jeu n'est connectée à l'ordinateur ...");
    for (std::size_t i = 0; i < message.size(); ++i) {
        EXPECT_EQ(t[2 * i], static_cast<std::uint8_t>(message[i])) << i;
        EXPECT_EQ(t[2 * i + 1], 0x0C) << i;
    }
    EXPECT_EQ(s.pc().bios_cursor()[0], 0);
    EXPECT_EQ(s.pc().bios_cursor()[1], 2);
}

TEST(StartUp, FourCountsOf16384AreAJoystick) {
    // 4 x 16384 is 65536: a sum kept in 16 bits would read 0, no joystick.
    scenario s("0 counts 16384 16384 16384 16384\n", "4a4b", 10);
    outcome o = s.run();
    EXPECT_EQ(o.code, cut_short) << "the menu waits for a key";
    EXPECT_EQ(s.pc().video_mode(), 0x13);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(PortJeu::EtatManette.Axes[i].Brut, 16384) << i;
}

// --------------------------------------------------------------- the menu

struct MenuRows {
    std::vector<std::string> names;
    std::vector<bool> highlighted;
};

MenuRows read_menu(scenario& s) {
    MenuRows m;
    for (int r = 0; r < 5; ++r) {
        std::string name = platform::octets(PortJeu::NomsManettes[r]);
        int n = static_cast<int>(name.size());
        std::string claire = s.text_at(0, 50 + 8 * r, n, TestManette::CouleurClaire);
        std::string sombre = s.text_at(0, 50 + 8 * r, n, TestManette::CouleurSombre);
        m.highlighted.push_back(sombre == name && claire != name);
        m.names.push_back(claire == name || sombre == name ? name : claire);
    }
    return m;
}

TEST(Menu, OpensAtStartWithTheDriversTypeHighlighted) {
    scenario s("0 stick 0 0 0 0\n");
    outcome o = s.run();
    ASSERT_EQ(o.code, cut_short) << "the menu waits for a key";
    EXPECT_EQ(s.pc().video_mode(), 0x13);
    EXPECT_EQ(TestManette::CouleurClaire, app_test::blanc);
    EXPECT_EQ(TestManette::CouleurSombre, app_test::noir);
    EXPECT_EQ(s.pixel(319, 199), app_test::fond_menu);
    EXPECT_EQ(s.pixel(0, 30), app_test::fond_menu);
    // The 35-character title is centred: (320 - 8 * 35) / 2 = 20.
    EXPECT_EQ(s.text_on(20, 0, 35, app_test::blanc, app_test::fond_menu),
              cp("Choisissez le type de votre manette"));
    EXPECT_EQ(s.text_on(20, 8, 35, app_test::blanc, app_test::fond_menu), std::string(35, '-'));
    EXPECT_EQ(s.text_at(0, 167, 40, app_test::blanc), std::string(40, '-'));
    EXPECT_EQ(s.text_at(0, 175, 38, app_test::blanc), cp("Déplacez-vous avec les touches fléchés"));
    EXPECT_EQ(s.text_at(0, 183, 29, app_test::blanc), cp("Validez avec espace ou entrée"));
    EXPECT_EQ(s.text_at(0, 191, 19, app_test::blanc), cp("Annulez avec echape"));
    MenuRows m = read_menu(s);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(m.names[r], platform::octets(PortJeu::NomsManettes[r])) << r;
        EXPECT_EQ(m.highlighted[r], r == 2) << r;
    }
}

TEST(Menu, ArrowsMoveTheHighlightWithoutWrapping) {
    struct Case {
        const char* keys;
        int row;
    };
    for (const Case& c :
         {Case{"", 2}, Case{"down", 3}, Case{"down down", 4}, Case{"down down down", 4},
          Case{"up", 1}, Case{"up up up up", 0}, Case{"up up up down", 1}}) {
        std::string script = "0 stick 0 0 0 0\n";
        int frame = 5;
        std::string keys = c.keys;
        for (std::size_t p = 0; p < keys.size();) {
            std::size_t e = keys.find(' ', p);
            if (e == std::string::npos)
                e = keys.size();
            script += std::to_string(frame++) + " key " + keys.substr(p, e - p) + "\n";
            p = e + 1;
        }
        scenario s(script);
        ASSERT_EQ(s.run().code, cut_short);
        EXPECT_EQ(TestManette::LigneChoisie, c.row) << c.keys;
        MenuRows m = read_menu(s);
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(m.highlighted[r], r == c.row) << c.keys << " row " << r;
    }
}

TEST(Menu, AMoveAgainstTheEndDrawsNothing) {
    scenario at_top("0 stick 0 0 0 0\n5 key up\n6 key up\n");
    ASSERT_EQ(at_top.run().code, cut_short);
    std::vector<std::uint8_t> once(at_top.frame(), at_top.frame() + 64000);
    scenario pushed("0 stick 0 0 0 0\n5 key up\n6 key up\n7 key up\n8 key up\n");
    ASSERT_EQ(pushed.run().code, cut_short);
    EXPECT_EQ(std::vector<std::uint8_t>(pushed.frame(), pushed.frame() + 64000), once);
}

TEST(Menu, IgnoresEveryOtherKey) {
    scenario plain("0 stick 0 0 0 0\n");
    ASSERT_EQ(plain.run().code, cut_short);
    std::vector<std::uint8_t> menu(plain.frame(), plain.frame() + 64000);
    scenario keys(
        "0 stick 0 0 0 0\n5 key r\n6 key R\n7 key a\n8 key left\n9 key right\n10 key f1\n"
        "11 key 1\n");
    ASSERT_EQ(keys.run().code, cut_short);
    EXPECT_EQ(std::vector<std::uint8_t>(keys.frame(), keys.frame() + 64000), menu);
    EXPECT_EQ(TestManette::LigneChoisie, 2);
}

TEST(Menu, EnterAndSpaceChooseAlike) {
    std::vector<std::uint8_t> frames[2];
    const char* keys[2] = {"enter", "space"};
    for (int i = 0; i < 2; ++i) {
        scenario s(std::string("0 stick 0 0 0 0\n5 key down\n6 key ") + keys[i] + "\n", "4a4b", 40);
        ASSERT_EQ(s.run().code, cut_short);
        EXPECT_EQ(PortJeu::EtatManette.TypeManette, 3) << keys[i];
        EXPECT_EQ(TestManette::DerniereTouche, 0) << keys[i];
        frames[i].assign(s.frame(), s.frame() + 64000);
    }
    EXPECT_EQ(frames[0], frames[1]);
}

TEST(Menu, ChoiceRedrawsThePictureWithTheTwoLines) {
    scenario s("0 stick 0 0 0 0\n5 key up\n6 key enter\n", "4a4b", 20);
    ASSERT_EQ(s.run().code, cut_short);
    EXPECT_EQ(s.text_at(0, 184, 22, app_test::blanc), cp("Manette séléctionnée :"));
    std::string name = platform::octets(PortJeu::NomsManettes[1]);
    EXPECT_EQ(s.text_at(0, 192, static_cast<int>(name.size()), app_test::noir), name);
    // Away from what the display writes, the picture is back with its own palette.
    EXPECT_EQ(s.pixel(150, 150), app_test::fond);
    EXPECT_EQ(s.pixel(300, 60), app_test::fond);
    EXPECT_EQ(s.dac(app_test::fond), rgb(30, 30, 30));
}

TEST(Menu, EscKeepsTheTypeButRestartsTheCalibration) {
    // Calibrated over the whole range, the stick then rests at 0.5: 16 on every axis.
    std::string before =
        std::string("0 stick 0 0 0 0\n5 key enter\n") + sweep + "40 stick 0.5 0.5 0.5 0.5\n";
    scenario calibrated(before, "4a4b", 80);
    ASSERT_EQ(calibrated.run().code, cut_short);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(PortJeu::EtatManette.Axes[i].Valeur, 16) << i;

    scenario cancelled(before + "50 key space\n52 key down\n54 key esc\n", "4a4b", 80);
    ASSERT_EQ(cancelled.run().code, cut_short);
    EXPECT_EQ(PortJeu::EtatManette.TypeManette, 2);
    EXPECT_EQ(TestManette::DerniereTouche, 0) << "the cancelling Esc must not end the loop";
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(PortJeu::EtatManette.Axes[i].Valeur, -32) << i;
    EXPECT_EQ(cancelled.text_at(0, 184, 22, app_test::blanc), cp("Manette séléctionnée :"));
}

TEST(Menu, SpaceInTheLoopReopensItOnTheCurrentType) {
    scenario s("0 stick 0 0 0 0\n5 key down\n6 key enter\n20 key space\n");
    ASSERT_EQ(s.run().code, cut_short);
    EXPECT_EQ(TestManette::LigneChoisie, 3);
    MenuRows m = read_menu(s);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(m.highlighted[r], r == 3) << r;
}

TEST(Menu, DarkestEntry103SwallowsTheHighlight) {
    app_test::picture_options dark;
    dark.darkest_is_menu_background = true;
    scenario s("0 stick 0 0 0 0\n", "4a4b", 4200, dark);
    ASSERT_EQ(s.run().code, cut_short);
    ASSERT_EQ(TestManette::CouleurSombre, 103);
    for (int y = 50 + 16; y < 50 + 24; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(s.pixel(x, y), 103) << x << "," << y;

    // Taking the highlight away turns the whole band into the bright colour.
    scenario moved("0 stick 0 0 0 0\n5 key down\n", "4a4b", 4200, dark);
    ASSERT_EQ(moved.run().code, cut_short);
    for (int y = 50 + 16; y < 50 + 24; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(moved.pixel(x, y), TestManette::CouleurClaire) << x << "," << y;
}

TEST(Menu, SameBrightestAndDarkestShowsNoHighlight) {
    app_test::picture_options uniform;
    uniform.uniform = true;
    scenario s("0 stick 0 0 0 0\n", "4a4b", 4200, uniform);
    ASSERT_EQ(s.run().code, cut_short);
    EXPECT_EQ(TestManette::CouleurClaire, 1);
    EXPECT_EQ(TestManette::CouleurSombre, 1);
    std::string name = platform::octets(PortJeu::NomsManettes[2]);
    EXPECT_EQ(s.text_at(0, 66, static_cast<int>(name.size()), 1), name);
}

// --------------------------------------------------------------- the live display

TEST(LiveDisplay, MarkerBarsButtonsAndValuesFollowTheStick) {
    std::string script =
        std::string("0 stick 0 0 0 0\n5 key enter\n") + sweep + "40 stick 1 -1 1 -1\n41 press 1\n";
    scenario s(script, "4a4b", 60);
    ASSERT_EQ(s.run().code, cut_short);
    // Marker at (V1 + 176, V2 + 42) = (208, 10) in colour 14.
    EXPECT_EQ(s.pixel(208, 10), 14);
    EXPECT_EQ(TestManette::PixelSousCurseur, app_test::fond);
    // Where it was at rest, the picture is back.
    EXPECT_EQ(s.pixel(176, 42), app_test::fond);
    // Axis 3 at +32: x 37..68 of rows 112..124; the rest of its track stays colour 2.
    for (int y = 112; y <= 124; ++y) {
        EXPECT_EQ(s.pixel(36, y), app_test::piste) << y;
        EXPECT_EQ(s.pixel(37, y), app_test::barre) << y;
        EXPECT_EQ(s.pixel(68, y), app_test::barre) << y;
        EXPECT_EQ(s.pixel(69, y), app_test::fond) << y;
    }
    // Axis 4 at -32: y 87..118 of columns 100..112.
    for (int x = 100; x <= 112; ++x) {
        EXPECT_EQ(s.pixel(x, 87), app_test::barre) << x;
        EXPECT_EQ(s.pixel(x, 118), app_test::barre) << x;
        EXPECT_EQ(s.pixel(x, 119), app_test::piste) << x;
    }
    EXPECT_EQ(s.text_on(5, 11, 4, 15, 79), "B1: ");
    EXPECT_EQ(s.text_on(43, 11, 3, 14, 79), "OUI");
    for (int i = 2; i <= 4; ++i) {
        const std::string etiquette{'B', static_cast<char>('0' + i), ':', ' '};
        EXPECT_EQ(s.text_on(5, 8 * i + 3, 4, 15, 79), etiquette);
        EXPECT_EQ(s.text_on(43, 8 * i + 3, 3, 7, 79), "non") << i;
    }
    EXPECT_EQ(s.text_on(238, 100, 6, 15, 103), "X:  32");
    EXPECT_EQ(s.text_on(238, 108, 6, 15, 103), "Y: -32");
    EXPECT_EQ(s.text_on(238, 116, 6, 15, 103), "R:  32");
    EXPECT_EQ(s.text_on(238, 124, 6, 15, 103), "A: -32");
    // A four-axis type without hats never writes the hat entries.
    for (int i = 248; i < 256; ++i)
        EXPECT_EQ(s.dac(i), untouched) << i;
}

TEST(LiveDisplay, CentredAxesDrawNoBar) {
    std::string script =
        std::string("0 stick 0 0 0 0\n5 key enter\n") + sweep + "40 stick 0 0 0 0\n";
    scenario s(script, "4a4b", 60);
    ASSERT_EQ(s.run().code, cut_short);
    for (int i = 1; i <= 4; ++i)
        ASSERT_EQ(PortJeu::EtatManette.Axes[i].Valeur, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_NE(s.pixel(x, y), app_test::barre) << x << "," << y;
    EXPECT_EQ(s.pixel(176, 42), 14);
}

TEST(LiveDisplay, ReleasedButtonReadsNonAgain) {
    std::string script =
        std::string("0 stick 0 0 0 0\n5 key enter\n") + "20 press 2\n30 release 2\n";
    scenario s(script, "4a4b", 50);
    ASSERT_EQ(s.run().code, cut_short);
    EXPECT_EQ(s.text_on(43, 19, 3, 7, 79), "non");
}

TEST(LiveDisplay, EveryHatDirectionLightsItsEntryOnly) {
    struct Case {
        int hat;
        const char* direction;
        int entry;
    };
    for (const Case& c :
         {Case{1, "up", 248}, Case{1, "down", 249}, Case{1, "left", 250}, Case{1, "right", 251},
          Case{2, "up", 252}, Case{2, "down", 253}, Case{2, "left", 254}, Case{2, "right", 255}}) {
        // Type 3 (row 3) with the stick that codes its hats on the button lines.
        std::string script = std::string("0 stick 0 0 0 0\n5 key down\n6 key enter\n30 hat ") +
                             std::to_string(c.hat) + " " + c.direction + "\n";
        scenario s(script, "hat-buttons", 50);
        ASSERT_EQ(s.run().code, cut_short);
        for (int i = 248; i < 256; ++i)
            EXPECT_EQ(s.dac(i), i == c.entry ? lit : unlit)
                << "hat " << c.hat << " " << c.direction << ", entry " << i;
    }
}

TEST(LiveDisplay, SixButtonTypeShowsSixRows) {
    std::string script = "0 stick 0 0 0 0\n5 key down\n6 key enter\n30 press 6\n";
    scenario s(script, "hat-buttons", 50);
    ASSERT_EQ(s.run().code, cut_short);
    EXPECT_EQ(s.text_on(5, 51, 4, 15, 79), "B6: ");
    EXPECT_EQ(s.text_on(43, 51, 3, 14, 79), "OUI");
    EXPECT_EQ(s.text_on(43, 43, 3, 7, 79), "non");
}

TEST(LiveDisplay, HatOnAxisFourWritesHatOneOnly) {
    // Type 4 (row 4); the hat is swept through its positions so that its bands calibrate.
    std::string script =
        "0 stick 0 0 0 -\n5 key down\n6 key down\n7 key enter\n"
        "20 hat 1 up\n22 hat 1 right\n24 hat 1 down\n26 hat 1 left\n28 hat 1 centre\n"
        "30 hat 1 right\n";
    scenario s(script, "hat-axis4", 50);
    ASSERT_EQ(s.run().code, cut_short);
    ASSERT_EQ(PortJeu::EtatManette.TypeManette, 4);
    EXPECT_EQ(s.dac(248), unlit);
    EXPECT_EQ(s.dac(249), unlit);
    EXPECT_EQ(s.dac(250), unlit);
    EXPECT_EQ(s.dac(251), lit);
    for (int i = 252; i < 256; ++i)
        EXPECT_EQ(s.dac(i), untouched) << i;
    // Four buttons: no fifth row is written over the picture (the menu left colour 79 there).
    EXPECT_NE(s.text_on(5, 43, 4, 15, 79), "B5: ");
}

TEST(LiveDisplay, TwoAxisTypeAtStartKeepsMinus100OnAxesThreeAndFour) {
    // Type 0 chosen at once: axes 3 and 4 keep the value of the detection sample.
    scenario s("0 stick 0 0 - -\n5 key up\n6 key up\n7 key enter\n", "2a2b", 40);
    ASSERT_EQ(s.run().code, cut_short);
    EXPECT_EQ(s.text_on(238, 116, 7, 15, 103), "R: -100");
    EXPECT_EQ(s.text_on(238, 124, 7, 15, 103), "A: -100");
    // Axis 4's box runs from y 19 to 118: its colour-2 part, y 87..118, is lit.
    for (int x = 100; x <= 112; ++x) {
        EXPECT_EQ(s.pixel(x, 87), app_test::barre) << x;
        EXPECT_EQ(s.pixel(x, 118), app_test::barre) << x;
        EXPECT_EQ(s.pixel(x, 119), app_test::piste) << x;
    }
    // Axis 3's box starts at x = -63: x 0..36 of rows 112..124 (and the end of the
    // rows above, which hold no colour 2 here).
    for (int y = 112; y <= 124; ++y) {
        EXPECT_EQ(s.pixel(5, y), app_test::barre) << y;
        EXPECT_EQ(s.pixel(36, y), app_test::barre) << y;
        EXPECT_EQ(s.pixel(37, y), app_test::piste) << y;
    }
    EXPECT_EQ(s.pixel(300, 115), app_test::fond);
}

TEST(Menu, WaitsForTheRetraceBeforeTheFirstSample) {
    // The key comes in frame 5 with the stick at one stop; from frame 6 it
    // is at the other. The calibration that the menu restarts must only
    // ever have seen the second: the sample after the menu falls in frame 6.
    scenario s("0 stick -1 -1 -1 -1\n5 key enter\n6 stick 1 1 1 1\n", "4a4b", 20);
    ASSERT_EQ(s.run().code, cut_short);
    for (int i = 1; i <= 4; ++i)
        EXPECT_GT(PortJeu::EtatManette.Axes[i].Mini, host::count_from_position(0.5)) << i;
}

TEST(Menu, FillsTheButtonAreaInColour79) {
    // A picture of eight rows leaves the menu around it, and the fill shows:
    // x 5..67 of rows 11..58.
    app_test::picture_options short_picture;
    short_picture.height = 8;
    scenario s("0 stick 0 0 0 0\n5 key enter\n", "4a4b", 20, short_picture);
    ASSERT_EQ(s.run().code, cut_short);
    // Rows 43..58 (no fifth and sixth button on this type), and the gap
    // between the labels and the states of the four buttons.
    for (int y = 43; y <= 58; ++y)
        for (int x = 5; x <= 67; ++x)
            ASSERT_EQ(s.pixel(x, y), 79) << x << "," << y;
    for (int y = 11; y <= 42; ++y)
        for (int x = 37; x <= 42; ++x)
            ASSERT_EQ(s.pixel(x, y), 79) << x << "," << y;
    EXPECT_EQ(s.pixel(4, 45), app_test::fond_menu);
    EXPECT_EQ(s.pixel(68, 45), app_test::fond_menu);
    EXPECT_EQ(s.pixel(30, 4), app_test::fond);  // the picture
}

TEST(LiveDisplay, PixelsUnderTheMarkerAreGivenBackOnEveryPass) {
    // A pattern under the marker's whole range and a stick that wanders over
    // it: once the marker has gone, every pixel it covered is the picture's
    // again, and so is the one where it stood before the first pass.
    app_test::picture_options o;
    o.pattern_under_marker = true;
    std::string script = std::string("0 stick 0 0 0 0\n5 key enter\n") + sweep +
                         "34 stick -0.5 0.25 0.5 -0.5\n"
                         "36 stick 0.75 -0.6 -0.3 0.8\n"
                         "38 stick 0.1 0.9 0 0\n"
                         "40 stick -0.9 -0.2 1 1\n"
                         "42 stick -1 -1 -1 -1\n"
                         "44 stick 0.3 0.35 -0.7 0.6\n";
    scenario s(script, "4a4b", 56, o);
    ASSERT_EQ(s.run().code, cut_short);
    const auto& axes = PortJeu::EtatManette.Axes;
    const int v1 = axes[1].Valeur, v2 = axes[2].Valeur, v3 = axes[3].Valeur, v4 = axes[4].Valeur;
    ASSERT_NE(v1, -32);  // the marker has left where it started
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool buttons = in(x, 5, 67) && in(y, 11, 58);
            const bool values = in(x, 238, 238 + 8 * 7) && in(y, 100, 131);
            const bool choice = y >= 184;
            if (buttons || values || choice)
                continue;
            std::uint8_t expected = app_test::picture_pixel(x, y, o);
            if (x == v1 + 176 && y == v2 + 42)
                expected = 14;
            else if (expected == app_test::piste &&
                     ((in(y, 112, 124) && (v3 > 0 ? in(x, 37, 36 + v3) : in(x, 37 + v3, 36))) ||
                      (in(x, 100, 112) && (v4 > 0 ? in(y, 119, 118 + v4) : in(y, 119 + v4, 118)))))
                expected = app_test::barre;
            ASSERT_EQ(s.pixel(x, y), expected) << x << "," << y;
        }
    }
}

// --------------------------------------------------------------- keys of the main loop

TEST(MainLoop, EscEndsInTextModeWithExitCodeZero) {
    scenario s("0 stick 0 0 0 0\n5 key enter\n20 key esc\n");
    outcome o = s.run();
    EXPECT_EQ(o.code, 0) << o.reason;
    EXPECT_EQ(s.pc().video_mode(), 0x03);
}

TEST(MainLoop, EitherRRestartsTheCalibration) {
    for (const char* key : {"r", "R"}) {
        std::string script = std::string("0 stick 0 0 0 0\n5 key enter\n") + sweep +
                             "40 stick 0.5 0.5 0.5 0.5\n50 key " + key + "\n";
        scenario s(script, "4a4b", 70);
        ASSERT_EQ(s.run().code, cut_short);
        EXPECT_EQ(PortJeu::EtatManette.TypeManette, 2);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(PortJeu::EtatManette.Axes[i].Valeur, -32) << key;
        EXPECT_EQ(s.text_on(238, 100, 6, 15, 103), "X: -32") << key;
        // R does not redraw: the line under the picture is still there, the bars are gone.
        EXPECT_EQ(s.text_at(0, 184, 22, app_test::blanc), cp("Manette séléctionnée :"));
    }
}

TEST(MainLoop, KeysWithoutAnActionAreOnlyRemembered) {
    struct Case {
        const char* key;
        std::uint8_t code;
    };
    for (const Case& c : {Case{"left", 0xCB}, Case{"f1", 0xBB}, Case{"a", 'A'}, Case{"enter", 0x0D},
                          Case{"up", 0xC8}}) {
        std::string script = std::string("0 stick 0 0 0 0\n5 key enter\n20 key ") + c.key + "\n";
        scenario s(script, "4a4b", 40);
        ASSERT_EQ(s.run().code, cut_short) << c.key;
        EXPECT_EQ(TestManette::DerniereTouche, c.code) << c.key;
        EXPECT_EQ(s.pc().video_mode(), 0x13) << c.key;
        EXPECT_EQ(PortJeu::EtatManette.TypeManette, 2) << c.key;
    }
}

}  // namespace
