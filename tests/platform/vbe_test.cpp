// The emulated VBE BIOS: controller and mode information, mode sets, windows,
// and the adapter profiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::fresh_machine;

// Fields other than the video card keep their defaults, so the machines of these tests differ only
// in their adapter.
platform::machine_config adapter(const platform::video_adapter& card) {
    platform::machine_config c;
    c.video = card;
    return c;
}
// Gives no start mode, and such a machine comes up in text mode 03h.
platform::machine_config adapter(const char* profile) {
    return adapter(platform::video_adapter(profile));
}

// Joins the bytes low one first, so p needs no alignment: 4F 01 gives 0x014F.
std::uint16_t word(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// The high word is widened to 32 bits before the shift, so its top bit cannot overflow an int: 34
// 12 00 C0 gives 0xC0001234.
std::uint32_t dword(const std::uint8_t* p) {
    return word(p) | std::uint32_t{word(p + 2)} << 16;
}

// Collects the mode numbers behind a real-mode far pointer. The 0xFFFF end mark stops the loop and
// is not stored; the limit of 1000 entries stops it on a list that has no mark.
std::vector<std::uint16_t> mode_list(std::uint32_t far_pointer) {
    std::vector<std::uint16_t> modes;
    const std::uint8_t* p = MemoireReelle(far_pointer);
    for (std::size_t i = 0; word(p + 2 * i) != 0xFFFF && i < 1000; ++i)
        modes.push_back(word(p + 2 * i));
    return modes;
}

TEST(VbeBios, ControllerInformationOfEachVersion) {
    struct version_case {
        const char* profile;
        std::uint16_t version;
        std::uint16_t memory_64k;
    };
    // Memory is counted in 64 KB units: 128 is 8 MB, 64 is 4 MB and 16 is 1 MB.
    const version_case cases[] = {{"vbe3", 0x0300, 128},
                                  {"vbe2", 0x0200, 64},
                                  {"vbe1.2", 0x0102, 16},
                                  {"vbe1.1", 0x0101, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        fresh_machine f(adapter(c.profile));
        std::uint8_t block[512] = {};
        // VBE answers in AX: AL = 4Fh says the function exists, AH = 0 that it worked. The 0x014F
        // expected further down is the same with AH = 1, a call that failed.
        ASSERT_EQ(VbeInfoControleur(block), 0x004F);
        EXPECT_EQ(std::memcmp(block, "VESA", 4), 0);
        EXPECT_EQ(word(block + 4), c.version);
        EXPECT_EQ(word(block + 0x12), c.memory_64k);
        EXPECT_NE(*MemoireReelle(dword(block + 6)), 0);  // an OEM string
        auto modes = mode_list(dword(block + 0x0E));
        EXPECT_EQ(modes.front(), 0x100);
        EXPECT_NE(std::find(modes.begin(), modes.end(), 0x130), modes.end());
        EXPECT_NE(std::find(modes.begin(), modes.end(), 0x11B), modes.end());
    }
}

TEST(VbeBios, Vbe2FillsTheLongBlockOnlyWhenAskedFor) {
    fresh_machine f;
    std::uint8_t block[512];
    // The filler shows how far the BIOS writes: a byte still 0xAA afterwards was not touched, and
    // 0x100 is the first one past the short block.
    std::memset(block, 0xAA, sizeof block);
    ASSERT_EQ(VbeInfoControleur(block), 0x004F);
    EXPECT_EQ(block[0x100], 0xAA);  // a plain call gets the 256 bytes of VBE 1.x
    // The caller asks for the long block through the signature it leaves in the first four bytes,
    // so this has to be written before the call.
    std::memcpy(block, "VBE2", 4);
    ASSERT_EQ(VbeInfoControleur(block), 0x004F);
    EXPECT_EQ(block[0x100], 0x00);
    EXPECT_NE(*MemoireReelle(dword(block + 0x16)), 0);  // OemVendorNamePtr
}

// Without a VBE nothing handles the call, so AX comes back holding the function number. A program
// can tell because AL is not 4Fh, and it must not read the block, which stays unfilled.
TEST(VbeBios, NoVbeLeavesAxAsItWas) {
    fresh_machine f(adapter("vga"));
    std::uint8_t block[512] = {};
    std::uint16_t value = 0;
    EXPECT_EQ(VbeInfoControleur(block), 0x4F00);
    EXPECT_EQ(VbeInfoMode(0x101, block), 0x4F01);
    EXPECT_EQ(VbeChoisitMode(0x101), 0x4F02);
    EXPECT_EQ(VbeModeCourant(value), 0x4F03);
    EXPECT_EQ(VbeFenetreLit(0, value), 0x4F05);
    EXPECT_EQ(block[0], 0);
}

TEST(VbeBios, ModeInformation) {
    struct info_case {
        std::uint16_t mode;
        std::uint16_t width, height;
        std::uint8_t bits, model, win_a, win_b;
        std::uint16_t granularity, bytes_per_line;
    };
    // Window attributes are bits: 1 exists, 2 readable, 4 writable. So 0x07 does both, 0x03 only
    // reads, 0x05 only writes and 0x00 is no window. A line is width times bytes per pixel: 640 x
    // 3 = 1920 at 24 bits, and 320 x 2 = 640 at 15 bits, which still take two bytes.
    const info_case cases[] = {
        {0x100, 640, 400, 8, 4, 0x07, 0x00, 64, 640},
        {0x103, 800, 600, 8, 4, 0x07, 0x00, 4, 800},
        {0x105, 1024, 768, 8, 4, 0x07, 0x07, 16, 1024},
        {0x10D, 320, 200, 15, 6, 0x07, 0x00, 64, 640},
        {0x112, 640, 480, 24, 6, 0x03, 0x05, 64, 1920},
        {0x122, 800, 600, 32, 6, 0x03, 0x05, 16, 3200},
        {0x130, 320, 200, 8, 4, 0x07, 0x00, 64, 320},
        {0x13, 320, 200, 8, 4, 0x07, 0x00, 64, 320},
    };
    fresh_machine f;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode);
        std::uint8_t b[256] = {};
        ASSERT_EQ(VbeInfoMode(c.mode, b), 0x004F);
        EXPECT_EQ(word(b + 0x00) & 0x19, 0x19);  // supported, colour, graphics
        EXPECT_EQ(b[0x02], c.win_a);
        EXPECT_EQ(b[0x03], c.win_b);
        EXPECT_EQ(word(b + 0x04), c.granularity);
        EXPECT_EQ(word(b + 0x06), 64);
        EXPECT_EQ(word(b + 0x08), 0xA000);
        // The far pointer to the function that moves windows without INT 10h; it must not be null
        // on this card.
        EXPECT_NE(dword(b + 0x0C), 0u);
        EXPECT_EQ(word(b + 0x10), c.bytes_per_line);
        EXPECT_EQ(word(b + 0x12), c.width);
        EXPECT_EQ(word(b + 0x14), c.height);
        EXPECT_EQ(b[0x19], c.bits);
        EXPECT_EQ(b[0x1B], c.model);
    }
    std::uint8_t b[256] = {};
    EXPECT_EQ(VbeInfoMode(0x1FF, b), 0x014F);  // not a mode of this card
    ASSERT_EQ(VbeInfoMode(0x124, b), 0x004F);
    EXPECT_EQ(word(b) & 1, 0);  // listed, but 5 MB do not fit the 4 MB card
}

TEST(VbeBios, ModeSetClearsMemoryAndIsReportedBack) {
    fresh_machine f;
    // Offset 300000 lies in the fifth 64 KB of the card (4 x 65536 = 262144), so a set that
    // cleared only the first window's worth would fail here.
    f.pc().video_memory()[300000] = 9;
    ASSERT_EQ(VbeChoisitMode(0x111), 0x004F);
    EXPECT_EQ(f.pc().video_mode(), 0x111);
    EXPECT_EQ(f.pc().video_memory()[300000], 0);
    std::uint16_t mode = 0;
    ASSERT_EQ(VbeModeCourant(mode), 0x004F);
    EXPECT_EQ(mode, 0x111);
    // Bit 15 keeps the memory, and the BIOS reports it back.
    f.pc().video_memory()[300000] = 9;
    ASSERT_EQ(VbeChoisitMode(0x8101), 0x004F);
    EXPECT_EQ(f.pc().video_memory()[300000], 9);
    ASSERT_EQ(VbeModeCourant(mode), 0x004F);
    EXPECT_EQ(mode, 0x8101);

    // After the BIOS's own mode sets the VBE reports those.
    BiosModeVideo(0x13);
    ASSERT_EQ(VbeModeCourant(mode), 0x004F);
    EXPECT_EQ(mode, 0x13);
    BiosModeVideo(0x03);
    ASSERT_EQ(VbeModeCourant(mode), 0x004F);
    EXPECT_EQ(mode, 0x03);
    EXPECT_EQ(VbeChoisitMode(0x124), 0x014F);   // does not fit
    EXPECT_EQ(VbeChoisitMode(0x4101), 0x014F);  // no linear frame buffer
}

// What the program wrote only through the window, in banks far apart, is
// cleared by the next set as well (the memory is looked at without marking
// it written).
TEST(VbeBios, ModeSetClearsWhatTheWindowWrote) {
    fresh_machine f;
    const std::span<const std::uint8_t> vram = std::as_const(f.pc()).video_memory();
    ASSERT_EQ(VbeChoisitMode(0x101), 0x004F);
    std::vector<std::size_t> written;
    for (std::uint16_t bank : {1, 40, 3}) {
        ASSERT_EQ(VbeFenetreFixeBios(0, bank), 0x004F);
        MemoireGraphique()[123] = 5;
        // The offset is asked of the card, not worked out from the bank, so the test does not
        // depend on the granularity of mode 101h.
        written.push_back(f.pc().vbe().write_window_offset() + 123);
        ASSERT_EQ(vram[written.back()], 5);
    }
    // The set that keeps memory comes first: it shows the bytes survive a mode change, so the
    // zeros after the plain set are that set's own work.
    ASSERT_EQ(VbeChoisitMode(0x8101), 0x004F);  // kept
    for (std::size_t at : written)
        EXPECT_EQ(vram[at], 5) << at;
    ASSERT_EQ(VbeChoisitMode(0x101), 0x004F);
    for (std::size_t at : written)
        EXPECT_EQ(vram[at], 0) << at;
}

TEST(VbeBios, WindowsShowTheirPositionTimesTheGranularity) {
    fresh_machine f;
    auto& vbe = f.pc().vbe();
    std::uint16_t position = 0;
    // The processor's window follows every move and mode set, however often
    // it was asked for before.
    auto window_at = [&](std::uint32_t offset) {
        // Compares addresses, so nothing has to be written. MemoireGraphique() is called anew each
        // time because the pointer changes when the window moves.
        return MemoireGraphique() == f.pc().video_memory().data() + offset;
    };
    // 105h: 16 KB steps, A and B both read and write: A rules both.
    ASSERT_EQ(VbeChoisitMode(0x105), 0x004F);
    EXPECT_TRUE(window_at(0));
    // Position 5 in 16 KB steps is offset 81920, for reading and writing alike.
    vbe.window_function(0, 5);
    EXPECT_TRUE(window_at(5u * 16384));
    vbe.window_function(1, 9);
    EXPECT_TRUE(window_at(5u * 16384));
    EXPECT_EQ(vbe.write_window_offset(), 5u * 16384);
    EXPECT_EQ(vbe.read_window_offset(), 5u * 16384);
    // B's position is stored and reported back although it moved nothing the processor sees.
    ASSERT_EQ(VbeFenetreLit(1, position), 0x004F);
    EXPECT_EQ(position, 9);
    // Both moves count, B's included; the mode set and the position query add nothing.
    EXPECT_EQ(vbe.window_moves(), 2u);
    // 112h: A reads, B writes; the processor writes at B's position.
    ASSERT_EQ(VbeChoisitMode(0x112), 0x004F);
    ASSERT_EQ(VbeFenetreLit(1, position), 0x004F);
    EXPECT_EQ(position, 0);  // a mode set puts the windows back at 0
    vbe.window_function(1, 3);
    EXPECT_EQ(vbe.write_window_offset(), 3u << 16);
    EXPECT_EQ(vbe.read_window_offset(), 0u);
    // The processor's pointer follows B, so even a read through it shows the memory at the write
    // offset, 196608, and not at A's offset 0.
    f.pc().video_memory()[(3u << 16) + 4] = 0x42;
    EXPECT_EQ(MemoireGraphique()[4], 0x42);
    ASSERT_EQ(VbeFenetreFixeBios(1, 6), 0x004F);  // the same move through INT 10h
    EXPECT_TRUE(window_at(6u << 16));
    // Moving A changes only the read offset, to 2 x 65536 = 131072.
    ASSERT_EQ(VbeFenetreFixeBios(0, 2), 0x004F);
    EXPECT_EQ(vbe.read_window_offset(), 2u << 16);
    // A position past the memory wraps: the window stays inside the card.
    vbe.window_function(1, 0xFFFF);
    // video_memory() is one window longer than memory_bytes(), so a window at the last 64 KB bank,
    // which ends exactly at the card's 4 MB, still passes this strict comparison.
    EXPECT_LT(vbe.write_window_offset() + 0x10000, f.pc().video_memory().size());
    EXPECT_LT(vbe.write_window_offset(), vbe.memory_bytes());
    BiosModeVideo(0x03);
    EXPECT_EQ(vbe.write_window_offset(), 0u);
    EXPECT_TRUE(window_at(0));
}

TEST(VbeBios, Vbe12HasNoDirectWindowFunction) {
    fresh_machine f(adapter("vbe1.2"));
    std::uint8_t b[256] = {};
    ASSERT_EQ(VbeInfoMode(0x101, b), 0x004F);
    // A null pointer tells the program there is nothing to call directly, so it has to move
    // windows through INT 10h.
    EXPECT_EQ(dword(b + 0x0C), 0u);
    ASSERT_EQ(VbeInfoMode(0x107, b), 0x004F);
    EXPECT_EQ(word(b) & 1, 0);  // 1.25 MB on a 1 MB card
}

TEST(VbeBios, FaultyProfiles) {
    std::uint8_t b[256] = {};
    std::uint16_t position = 0;
    {
        fresh_machine f(adapter("no-end-mark"));
        std::uint8_t block[512] = {};
        ASSERT_EQ(VbeInfoControleur(block), 0x004F);
        const std::uint8_t* list = MemoireReelle(dword(block + 0x0E));
        // Walks 65536 bytes, that is 32768 entries. Each is a mode the card describes, but none is
        // the end mark or 130h, so a program searching for either must set its own limit.
        // mode_list would hide this by stopping at 1000.
        for (std::size_t i = 0; i < 65536; i += 2) {
            ASSERT_NE(word(list + i), 0xFFFF) << i;
            ASSERT_EQ(VbeInfoMode(word(list + i), b), 0x004F) << i;
            ASSERT_NE(word(list + i), 0x130) << i;
        }
    }
    {
        fresh_machine f(adapter("no-320x200"));
        std::uint8_t block[512] = {};
        ASSERT_EQ(VbeInfoControleur(block), 0x004F);
        auto modes = mode_list(dword(block + 0x0E));
        EXPECT_EQ(std::find(modes.begin(), modes.end(), 0x130), modes.end());
    }
    {
        fresh_machine f(adapter("bad-mode-info"));
        // AH = 1 and AL is not 4Fh, but for mode 101h; mode 100h is still described, so the fault
        // does not spread to the whole function.
        EXPECT_EQ(VbeInfoMode(0x101, b), 0x0100);
        EXPECT_EQ(VbeInfoMode(0x100, b), 0x004F);
    }
    {
        fresh_machine f(adapter("window-query-fails"));
        // Only AL is checked: a value other than 4Fh means the function is not supported.
        EXPECT_EQ(VbeFenetreLit(0, position) & 0xFF, 0x00);
    }
    // 0x05 lacks the readable bit and 0x03 the writable one. Window B is absent in both cases, so
    // it cannot make up for what A lacks.
    const std::pair<const char*, std::uint8_t> window_faults[] = {{"no-readable-window", 0x05},
                                                                  {"no-writable-window", 0x03}};
    for (auto [profile, attributes] : window_faults) {
        fresh_machine f(adapter(profile));
        ASSERT_EQ(VbeInfoMode(0x130, b), 0x004F);
        EXPECT_EQ(b[0x02], attributes) << profile;
        EXPECT_EQ(b[0x03], 0) << profile;
    }
    fresh_machine f(adapter("zero-granularity"));
    ASSERT_EQ(VbeInfoMode(0x130, b), 0x004F);
    // Programs commonly divide by the granularity to turn an offset into a position, which a zero
    // here makes impossible.
    EXPECT_EQ(word(b + 0x04), 0);
}

TEST(VbeBios, StartMode) {
    fresh_machine f(adapter({"vbe3", 0x117}));
    EXPECT_EQ(f.pc().video_mode(), 0x117);
    EXPECT_EQ(f.pc().vbe().start_mode(), 0x117);
    // A start mode may be a plain BIOS mode as well as a VBE one.
    fresh_machine g(adapter({"vbe2", 0x13}));
    EXPECT_EQ(g.pc().video_mode(), 0x13);
}

TEST(VbeBios, UnknownProfilesAndModesTheCardCannotShowAreRefusedWithAReason) {
    // In order: two names not in the table, a mode the card lacks, a VBE mode without a VBE, a
    // card whose mode sets fail, the linear frame buffer bit (14), and the keep-memory bit (15) on
    // mode 13h.
    const platform::video_adapter refused[] = {{"vbe4"},
                                               {""},
                                               {"vbe2", 0x1FF},
                                               {"vga", 0x101},
                                               {"set-mode-fails", 0x101},
                                               {"vbe2", 0x4101},
                                               {"vbe2", 0x8013}};
    for (const auto& card : refused) {
        SCOPED_TRACE(card.profile + " " + std::to_string(card.start_mode));
        try {
            fresh_machine f(adapter(card));
            // Reached only if construction did not throw. An exception of another type passes the
            // catch below and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // The length is a rough check that the message explains something and is not a bare
            // word.
            EXPECT_GT(std::strlen(e.what()), 20u);
        }
    }
}

// Builds the Markdown table from adapter_profiles() and compares it with the text between the two
// markers. Order, names and summaries must match to the byte, so a change to the profile table
// needs the same change in the document; a failure prints the text to paste. TM_SOURCE_DIR must
// name the source folder.
TEST(VbeBios, TheDocumentationListsTheProfilesOfTheTable) {
    const char* source = std::getenv("TM_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "TM_SOURCE_DIR is not set";
    std::ifstream in(std::filesystem::path(source) / "docs" / "video-adapters.md");
    ASSERT_TRUE(in) << "docs/video-adapters.md";
    const std::string doc((std::istreambuf_iterator<char>(in)), {});
    const std::string begin = "<!-- profiles -->\n", end = "<!-- end of profiles -->";
    const std::size_t from = doc.find(begin), to = doc.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string want = "| Profile | The card |\n|---|---|\n";
    for (const auto& p : platform::adapter_profiles())
        want += "| `" + std::string(p.name) + "` | " + std::string(p.summary) + " |\n";
    // The begin marker includes its newline, so the compared text starts at the header row.
    EXPECT_EQ(doc.substr(from + begin.size(), to - from - begin.size()), want)
        << "put this between the markers in docs/video-adapters.md:\n"
        << want;
}

TEST(VbeBios, EveryListedProfileBuildsACard) {
    ASSERT_FALSE(platform::adapter_profiles().empty());
    // The order of the table matters: vbe2 has to stay first.
    EXPECT_EQ(platform::adapter_profiles().front().name, "vbe2");
    for (const auto& p : platform::adapter_profiles()) {
        SCOPED_TRACE(std::string(p.name));
        EXPECT_TRUE(platform::is_adapter_profile(p.name));
        EXPECT_FALSE(p.summary.empty());
        fresh_machine f(adapter({std::string(p.name)}));
        // Holds for the faulty cards too, since their faults must not keep a machine from starting
        // in text mode.
        EXPECT_EQ(f.pc().video_mode(), 0x03);
    }
    // The name asked about is not a profile, and the message has to offer every valid one in its
    // place.
    const std::string message = platform::unknown_adapter_profile_message("vbe9");
    for (const auto& p : platform::adapter_profiles())
        EXPECT_NE(message.find(std::string(p.name)), std::string::npos) << p.name;
}

}  // namespace
