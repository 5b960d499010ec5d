// Start-up, the mode search, the mode switch and the window set-up, on the
// emulated adapters.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/tester/vesa/vesa_fixture.h"

namespace {

using testing_support::exit_code_of;
using vesa_test::text_row;
using vesa_test::vesa_machine;

// ---------------------------------------------------------------- every adapter

enum class step { start_up, launch_320x200, launch_640x480 };

// One row of the table: the adapter, how far the run goes, and the screen it should end on. With
// an empty context the message is not looked at.
struct adapter_case {
    platform::video_adapter card;
    step until;
    const char* context;  // empty: the run goes through
    const char* message;
};

// Initialise comes first in each run, so a start_up row also covers the mode search made during
// start-up. The launch steps add one LanceMode call on top of it.
void run(step until) {
    Vesa2::Initialise();
    if (until == step::launch_320x200)
        Vesa2::LanceMode(320, 200, 8);
    if (until == step::launch_640x480)
        Vesa2::LanceMode(640, 480, 8);
}

TEST(Adapters, EachProfileEndsOnItsScreenOrRuns) {
    // The context strings stand as they appear on the screen. The "vga" one is already cut to the
    // 57 characters that ErreurVesa keeps, because error_line1 does not cut anything itself.
    const adapter_case cases[] = {
        {"vbe2", step::launch_320x200, "", ""},
        {"vbe3", step::launch_320x200, "", ""},
        {"vbe1.2", step::launch_320x200, "", ""},
        {{"vbe2", 0x13}, step::launch_320x200, "", ""},
        {"vga", step::start_up, "la lecture des information sur le VESA (Video Electronics",
         "Erreur VESA inconnue (0h)"},
        {"vbe1.1", step::start_up, "l'initialisation de l'unité Vesa2",
         "Version du VESA 1.2 au minimum demandée"},
        {"no-320x200", step::start_up, "la recherche d'un mode vidéo",
         "Mode vidéo (320x200x8) introuvable"},
        {"no-end-mark", step::start_up, "la recherche d'un mode vidéo",
         "La liste des modes est incorrecte"},
        {"bad-mode-info", step::start_up, "la lecture des informations sur le mode vidéo 101h",
         "Appel de fonction échoué"},
        {{"bad-mode-info", 0x101},
         step::start_up,
         "la lecture des informations sur le mode vidéo 101h",
         "Appel de fonction échoué"},
        {"no-readable-window", step::launch_320x200, "l'initialisation du mode vidéo 130h",
         "Aucune fenêtre lisible"},
        {"no-writable-window", step::launch_320x200, "l'initialisation du mode vidéo 130h",
         "Aucune fenêtre écrisible"},
        {"zero-granularity", step::launch_320x200, "l'initialisation du mode vidéo 130h",
         "Information sur le mode vidéo ou mode vidéo incorrect"},
        {"window-query-fails", step::launch_320x200, "lancement d'un mode vidéo (LanceMode)",
         "Fonction invalide dans ce mode vidéo"},
        {"set-mode-fails", step::launch_640x480, "lancement d'un mode vidéo (LanceMode)",
         "Fonction non supporté par la carte vidéo ou l'écran"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card.profile + " " + std::to_string(c.card.start_mode));
        // Built anew for each row, so neither the display mode nor the Vesa2 state of a run that
        // ended early reaches the next one.
        vesa_machine f(c.card);
        int code = exit_code_of([&] { run(c.until); });
        // An exit code of -1 means that the call came back without ending the program. The rows
        // that go through all launch 320x200x8, hence the fixed 13h; a passing row with another
        // step would need its own expected mode.
        if (*c.context == '\0') {
            EXPECT_EQ(code, -1);
            EXPECT_EQ(f.pc().video_mode(), 0x13);
            continue;
        }
        EXPECT_EQ(code, 1);
        // The error screen is in text mode 03h even when the card started in a graphics mode, as
        // in the second "bad-mode-info" row, which starts in 101h.
        EXPECT_EQ(f.pc().video_mode(), 0x03);
        EXPECT_EQ(text_row(f.pc(), 0), vesa_test::error_line1(cp437(c.context)));
        EXPECT_EQ(text_row(f.pc(), 1), vesa_test::error_line2(cp437(c.message)));
    }
}

// ---------------------------------------------------------------- start-up

TEST(StartUp, InTextModeStaysThereWithInfoModeFor320x200x8) {
    vesa_machine f;
    std::memset(f.pc().text_memory(), 'z', 2);  // whatever was on screen stays
    Vesa2::Initialise();
    EXPECT_EQ(f.pc().video_mode(), 0x03);
    EXPECT_EQ(f.pc().text_memory()[0], 'z');
    // Started from text mode, Vesa2 records the 320x200x8 mode it found as ModeDepart, while the
    // display itself is still in 03h.
    EXPECT_EQ(Vesa2::ModeDepart, 0x130);
    EXPECT_EQ(Vesa2::InfoMode.XResolution, 320);
    EXPECT_EQ(Vesa2::InfoMode.YResolution, 200);
    EXPECT_EQ(Vesa2::InfoMode.BitsPerPixel, 8);
    EXPECT_EQ(std::memcmp(Vesa2::InfoVesa.VbeSignature, "VESA", 4), 0);
    EXPECT_EQ(Vesa2::InfoVesa.VbeVersion, 0x0200);
}

TEST(StartUp, InAGraphicsModeSetsUpItsWindowsWithoutSwitching) {
    // 122h: 800x600x32, window A reads, window B writes, 16 KB steps.
    vesa_machine f({"vbe2", 0x122});
    // A marker in display memory: a mode switch that clears the memory would wipe it, so finding
    // it afterwards backs up the mode number check.
    f.pc().video_memory()[5] = 0x5A;
    Vesa2::Initialise();
    EXPECT_EQ(Vesa2::ModeDepart, 0x122);
    EXPECT_EQ(f.pc().video_mode(), 0x122);
    EXPECT_EQ(f.pc().video_memory()[5], 0x5A);
    EXPECT_EQ(Vesa2::FenetreLecture, 0);
    EXPECT_EQ(Vesa2::FenetreEcriture, 1);
    // Steps of 16 KB go four times into 64 KB, and 4 is 1 shifted left by 2.
    EXPECT_EQ(Vesa2::DecalageGranularite, 2);
    EXPECT_EQ(Vesa2::InfoMode.XResolution, 800);
}

TEST(StartUp, CurrentModeFlagBitsAreDropped) {
    // Set with bit 15 (display memory kept), which the BIOS reports back.
    vesa_machine f({"vbe2", 0x8101});
    std::uint16_t reported = 0;
    // These two checks make sure that the emulated BIOS really hands back bit 15. Without them the
    // test could pass on a plain 101h and prove nothing about dropping the flag.
    ASSERT_EQ(VbeModeCourant(reported), 0x004F);
    ASSERT_EQ(reported, 0x8101);
    Vesa2::Initialise();
    EXPECT_EQ(Vesa2::ModeDepart, 0x101);
    EXPECT_EQ(Vesa2::InfoMode.XResolution, 640);
}

TEST(StartUp, Versions12AndLaterPass) {
    // 1.2 is the lowest version accepted; the "vbe1.1" row of the adapter table covers the refusal
    // just below it.
    for (const char* p : {"vbe1.2", "vbe2", "vbe3"}) {
        vesa_machine f(p);
        EXPECT_EQ(exit_code_of([] { Vesa2::Initialise(); }), -1) << p;
    }
}

// ---------------------------------------------------------------- mode search

TEST(ChercheMode, FindsTheFirstMatchingListedMode) {
    vesa_machine f;
    Vesa2::Initialise();
    EXPECT_EQ(Vesa2::ChercheMode(640, 480, 8), 0x101);
    // The search leaves InfoMode filled for the mode it stopped on, so it describes the number
    // just returned.
    EXPECT_EQ(Vesa2::InfoMode.XResolution, 640);
    EXPECT_EQ(Vesa2::ChercheMode(1024, 768, 16), 0x117);
    EXPECT_EQ(Vesa2::InfoMode.BitsPerPixel, 16);
}

TEST(ChercheMode, FirstEntryEndMarkReadsNoModeInformation) {
    vesa_machine f;
    Vesa2::Initialise();
    // The list lies in the emulated real-mode memory, where the search reads it, so a change made
    // here is seen by the next ChercheMode. Entries are 16-bit words: two FFh bytes make one end
    // mark.
    std::uint8_t* list = const_cast<std::uint8_t*>(MemoireReelle(Vesa2::InfoVesa.VideoModePtr));
    list[0] = 0xFF;
    list[1] = 0xFF;
    // Start-up left the 320x200x8 data in here. Once cleared, a width that is still 0 after the
    // search shows that no mode information was read.
    Vesa2::InfoMode = Vesa2::InfoModeT{};
    EXPECT_EQ(exit_code_of([] { Vesa2::ChercheMode(640, 480, 8); }), 1);
    EXPECT_EQ(text_row(f.pc(), 1),
              vesa_test::error_line2(cp437("Mode vidéo (640x480x8) introuvable")));
    EXPECT_EQ(Vesa2::InfoMode.XResolution, 0);
}

TEST(ChercheMode, SkipsAListedModeTheCardCannotShow) {
    // 124h, 1280x1024x32, needs 5 MB: listed on both cards, supported on the 8 MB one only.
    {
        vesa_machine f("vbe3");
        Vesa2::Initialise();
        EXPECT_EQ(Vesa2::ChercheMode(1280, 1024, 32), 0x124);
    }
    vesa_machine f("vbe2");
    Vesa2::Initialise();
    EXPECT_EQ(exit_code_of([] { Vesa2::ChercheMode(1280, 1024, 32); }), 1);
    EXPECT_EQ(text_row(f.pc(), 1),
              vesa_test::error_line2(cp437("Mode vidéo (1280x1024x32) introuvable")));
}

// The index counts bytes, two per entry. A mark at 65520 or 65522 still ends the list normally, so
// the mode is merely not found. With the mark at 65524, the entry at 65522 is not a mark and the
// search gives up on the list as incorrect.
TEST(ChercheMode, TheEntryAtIndex65522IsOnlyComparedWithTheEndMark) {
    struct bound_case {
        std::uint32_t end_mark_at;  // byte index of FFFFh in the endless list
        const char* message;
    };
    const bound_case cases[] = {
        {65520, "Mode vidéo (320x200x8) introuvable"},
        {65522, "Mode vidéo (320x200x8) introuvable"},
        {65524, "La liste des modes est incorrecte"},
    };
    for (const auto& c : cases) {
        vesa_machine f("no-end-mark");
        // Reads the card information alone. Initialise would also run the mode search, which on
        // this adapter ends the program before the list can be given its mark.
        Vesa2::LitInfoVesa();
        std::uint8_t* list = const_cast<std::uint8_t*>(MemoireReelle(Vesa2::InfoVesa.VideoModePtr));
        list[c.end_mark_at] = 0xFF;
        list[c.end_mark_at + 1] = 0xFF;
        EXPECT_EQ(exit_code_of([] { Vesa2::ChercheMode(320, 200, 8); }), 1);
        EXPECT_EQ(text_row(f.pc(), 1), vesa_test::error_line2(cp437(c.message))) << c.end_mark_at;
    }
}

// ---------------------------------------------------------------- mode switch

TEST(LanceMode, Mode320x200x8GoesThroughBiosMode13h) {
    vesa_machine f;
    Vesa2::Initialise();
    Vesa2::LanceMode(320, 200, 8);
    EXPECT_EQ(f.pc().video_mode(), 0x13);  // not 130h, the VBE number found
    EXPECT_EQ(Vesa2::InfoMode.XResolution, 320);
    EXPECT_EQ(Vesa2::StatutVesa, 0x004F);  // left by the window query
}

TEST(LanceMode, OtherModesGoThroughVbeWithTheListedNumber) {
    vesa_machine f;
    Vesa2::Initialise();
    // Byte 70000 lies past the first 64 KB (65536 bytes), so finding it at 0 later shows that the
    // clearing went beyond the first bank.
    f.pc().video_memory()[70000] = 0x77;
    Vesa2::LanceMode(800, 600, 16);
    EXPECT_EQ(f.pc().video_mode(), 0x114);
    EXPECT_EQ(f.pc().video_memory()[70000], 0);  // the BIOS cleared the display memory
    EXPECT_EQ(Vesa2::StatutVesa, 0x004F);
}

TEST(DefinitMode, KeepsTheWritableWindowPositionTheBiosReports) {
    vesa_machine f({"vbe2", 0x101});
    Vesa2::Initialise();
    // Moves window A to position 1 before the switch. CalculeGranularite sets BanqueEcriture to 0,
    // so the 1 expected below has to come from the position the BIOS reports.
    VbeFenetreFixe(Vesa2::InfoMode.WinFuncPtr, 0, 1);
    Vesa2::DefinitMode(0x110);
    EXPECT_EQ(Vesa2::BanqueEcriture, 1);
    EXPECT_EQ(f.pc().video_mode(), 0x110);
}

TEST(ModeTexte, BackToText80x25LeavingTheStatus) {
    vesa_machine f;
    Vesa2::Initialise();
    Vesa2::LanceMode(320, 200, 8);
    // A value that differs from the 004Fh left by LanceMode, so a status stored during ModeTexte
    // would show.
    Vesa2::StatutVesa = 0x1234;
    Vesa2::ModeTexte();
    EXPECT_EQ(f.pc().video_mode(), 0x03);
    EXPECT_EQ(Vesa2::StatutVesa, 0x1234);
}

// ---------------------------------------------------------------- window set-up

TEST(CalculeGranularite, ShiftForEachGranularity) {
    vesa_machine f;
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {
        {64, 0}, {32, 1}, {16, 2}, {8, 3}, {4, 4}, {2, 5}, {1, 6}, {128, 0}, {3, 5}, {48, 1},
    };
    for (auto [granularity, shift] : cases) {
        Vesa2::InfoMode.WinGranularity = granularity;
        // Neither 9 nor 99 is an expected result, so the checks below fail if the call leaves one
        // of the fields untouched.
        Vesa2::BanqueEcriture = 9;
        Vesa2::DecalageGranularite = 99;
        EXPECT_TRUE(Vesa2::CalculeGranularite()) << granularity;
        EXPECT_EQ(Vesa2::DecalageGranularite, shift) << granularity;
        EXPECT_EQ(Vesa2::BanqueEcriture, 0);
    }
    // Zero stays zero however often it is doubled, so no shift exists and the result is false. The
    // write bank is reset all the same. LanceMode turns this case into an error screen, as the
    // "zero-granularity" row shows.
    Vesa2::InfoMode.WinGranularity = 0;
    Vesa2::BanqueEcriture = 9;
    EXPECT_FALSE(Vesa2::CalculeGranularite());
    EXPECT_EQ(Vesa2::BanqueEcriture, 0);
}

TEST(PrepareMode, ChoosesTheWindowsByTheirAttributes) {
    // The windows are numbered 0 for A and 1 for B; shift is the expected DecalageGranularite.
    struct window_case {
        std::uint16_t mode;
        std::uint8_t read, write, shift;
    };
    const window_case cases[] = {
        {0x100, 0, 0, 0},  // window A reads and writes, no window B
        {0x101, 0, 0, 0},  // both read and write: A wins
        {0x103, 0, 0, 4},  // 4 KB steps
        {0x105, 0, 0, 2},  // 16 KB steps
        {0x112, 0, 1, 0},  // A reads only, B writes only
        {0x115, 0, 1, 4},
    };
    vesa_machine f;
    Vesa2::Initialise();
    for (const auto& c : cases) {
        // 7 is no window number, so both fields must be written again for each mode instead of
        // keeping the previous row's choice.
        Vesa2::FenetreLecture = Vesa2::FenetreEcriture = 7;
        Vesa2::PrepareMode(c.mode);
        EXPECT_EQ(Vesa2::FenetreLecture, c.read) << std::hex << c.mode;
        EXPECT_EQ(Vesa2::FenetreEcriture, c.write) << std::hex << c.mode;
        EXPECT_EQ(Vesa2::DecalageGranularite, c.shift) << std::hex << c.mode;
    }
    EXPECT_EQ(f.pc().video_mode(), 0x03);  // set-up never switches the display
}

TEST(PrepareMode, AFailedWindowQueryDoesNotStopIt) {
    vesa_machine f("window-query-fails");
    Vesa2::Initialise();
    // Mode 112h writes through window B, so the 1 expected below shows that the windows were still
    // chosen.
    EXPECT_EQ(exit_code_of([] { Vesa2::PrepareMode(0x112); }), -1);
    EXPECT_EQ(Vesa2::FenetreEcriture, 1);
    // A low byte other than 4Fh means that the query failed. PrepareMode leaves that status
    // unchecked; it is LanceMode that ends the program on it, as the adapter table shows.
    EXPECT_EQ(Vesa2::StatutVesa & 0xFF, 0x00);
}

// ---------------------------------------------------------------- retrace wait

TEST(AttendRetourVertical, ReturnsAtTheStartOfEachRetraceBySleeping) {
    vesa_machine f;
    // Being inside a retrace already must not count: the first wait has to let this one pass and
    // return at the start of the next, at about 14286 µs.
    f.host().elapse_us(20);  // inside the first retrace
    Vesa2::AttendRetourVertical();
    // 70 retraces a second: they start 1/70 s apart, to the microsecond.
    EXPECT_NEAR(static_cast<double>(f.host().now_us()), 1e6 / 70, 1.0);
    // Called right at the start of a retrace, so it must again wait for the following one, at
    // about 28571 µs, and not return at once.
    Vesa2::AttendRetourVertical();
    EXPECT_NEAR(static_cast<double>(f.host().now_us()), 2e6 / 70, 1.0);
    EXPECT_GT(f.host().sleeps, 0u);
}

}  // namespace
