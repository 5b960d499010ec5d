// machine::reset, which the fuzzer uses to run input after input on one
// machine: after a run that changed everything a program can reach, a reset
// machine is, state by state, the machine a fresh construction gives.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/machine.h"
#include "platform/platform.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/test_machine.h"

using testing_support::fresh_machine;
using testing_support::temp_folder;

namespace {

// What a run can leave behind: a VBE mode with the windows moved and written,
// text and cursor, the DAC and the CRTC half-way through their sequences,
// keys, the interrupt flag, a triggered and read game port, an open file,
// heap blocks and the open mode.
void use_everything(platform::machine& m) {
    VbeChoisitMode(0x101);
    VbeFenetreFixeBios(0, 3);
    std::memset(MemoireGraphique(), 0x5A, platform::window_bytes);
    VbeFenetreFixeBios(0, 127);  // the last bank: the window reaches into the slack
    std::memset(MemoireGraphique(), 0xA5, platform::window_bytes);
    BiosModeVideo(0x13);
    std::memset(MemoireGraphique(), 0x11, 1000);
    BiosModeVideo(0x03);
    std::memset(MemoireTexte(), 0x77, platform::text_memory_bytes);
    CurseurBios()[0] = 12;
    CurseurBios()[1] = 7;
    CurseurCrtc(0x0123);
    EcritPort(0x3C6, 0x0F);
    EcritPort(0x3C8, 40);
    EcritPort(0x3C9, 1);  // a triple left incomplete
    EcritPort(0x3C7, 9);
    (void)LitPort(0x3C9);
    (void)LitEtatEntree();
    (void)LitEtatEntree();
    m.push_key({0x1C, 0x0D});
    m.push_key({0x39, ' '});
    MasqueInterruptions();
    platform::game_port_input stick;
    stick.plugged = true;
    stick.counts = {100, 200, -1, 5};
    stick.lines = 0x05;
    m.plug_game_port(stick);
    DeclenchePortJeu();
    for (int i = 0; i < 50; ++i)
        (void)LitPortJeu();
    Fichier file;
    ASSERT_EQ(DosOuvreFichier(file, Chaine("DATA.BIN"), 0), 0);
    ASSERT_NE(AlloueMemoire(3000), nullptr);
    ASSERT_NE(AlloueMemoire(500), nullptr);
}

void expect_same(platform::machine& a, platform::machine& b) {
    EXPECT_EQ(a.video_mode(), b.video_mode());
    EXPECT_EQ(a.geometry().text, b.geometry().text);
    EXPECT_EQ(a.geometry().width, b.geometry().width);
    EXPECT_TRUE(std::ranges::equal(a.video_memory(), b.video_memory())) << "video memory";
    EXPECT_EQ(std::memcmp(a.text_memory(), b.text_memory(), platform::text_memory_bytes), 0);
    EXPECT_EQ(std::memcmp(a.real_memory(0), b.real_memory(0), platform::real_memory_bytes), 0);
    const platform::vga_dac &da = a.dac(), &db = b.dac();
    EXPECT_EQ(da.rgb, db.rgb);
    EXPECT_EQ(da.pixel_mask, db.pixel_mask);
    EXPECT_EQ(da.write_index, db.write_index);
    EXPECT_EQ(da.read_index, db.read_index);
    EXPECT_EQ(da.write_component, db.write_component);
    EXPECT_EQ(da.read_component, db.read_component);
    EXPECT_EQ(da.pending, db.pending);
    EXPECT_EQ(da.state, db.state);
    EXPECT_EQ(a.crtc_cursor(), b.crtc_cursor());
    EXPECT_EQ(a.keys_queued(), b.keys_queued());
    EXPECT_EQ(a.interrupts_enabled(), b.interrupts_enabled());
    platform::game_port_state pa = a.game_port(), pb = b.game_port();
    EXPECT_EQ(pa.input.plugged, pb.input.plugged);
    EXPECT_EQ(pa.input.counts, pb.input.counts);
    EXPECT_EQ(pa.input.lines, pb.input.lines);
    EXPECT_EQ(pa.remaining, pb.remaining);
    EXPECT_EQ(pa.endless, pb.endless);
    EXPECT_EQ(pa.triggers, pb.triggers);
    EXPECT_EQ(pa.reads, pb.reads);
    EXPECT_EQ(a.read_game_port(), b.read_game_port());
    for (std::size_t h = 0; h < platform::dos_handle_count; ++h)
        EXPECT_FALSE(a.dos().handles[h].open) << "handle " << h;
    EXPECT_EQ(a.dos().heap_used, b.dos().heap_used);
    EXPECT_EQ(a.dos().heap_budget, b.dos().heap_budget);
    EXPECT_EQ(a.dos().blocks.size(), b.dos().blocks.size());
    EXPECT_EQ(a.dos().open_mode, b.dos().open_mode);
    EXPECT_EQ(a.dos().directory, b.dos().directory);
    std::uint16_t ma = 0, mb = 0;
    EXPECT_EQ(a.vbe().current_mode(ma), b.vbe().current_mode(mb));
    EXPECT_EQ(ma, mb);
    EXPECT_EQ(a.vbe().write_window_offset(), b.vbe().write_window_offset());
    EXPECT_EQ(a.vbe().read_window_offset(), b.vbe().read_window_offset());
    EXPECT_EQ(a.vbe().window_moves(), b.vbe().window_moves());
}

}  // namespace

TEST(MachineReset, AResetMachineIsAFreshOne) {
    const platform::video_adapter cards[] = {
        {"vbe2"}, {"vbe2", 0x101}, {"vbe1.2"}, {"no-end-mark"}, {"vga"}};
    for (const platform::video_adapter& video : cards) {
        SCOPED_TRACE(video.profile + " starting in " + std::to_string(video.start_mode));
        temp_folder folder;
        testing_support::write_file(folder.path() / "DATA.BIN", std::vector<std::uint8_t>(10, 1));
        platform::machine_config config;
        config.video = video;
        config.heap_bytes = 20'000;
        config.dos_directory = folder.path();
        fresh_machine used(config);
        use_everything(used.pc());
        int fd = used.pc().dos().handles[platform::dos_first_file_handle].fd;
        ASSERT_GE(fd, 0);
        used.pc().reset();
        // The file DOS had open is closed on the host too.
        EXPECT_EQ(fcntl(fd, F_GETFD), -1);
        EXPECT_EQ(MemoireLibre(), 20'000u);

        fresh_machine fresh(config);
        expect_same(used.pc(), fresh.pc());
        // The host keeps its own clock; put the fresh one at the same time.
        fresh.host().elapse_us(used.host().now_us());

        // Both go on the same way: the same retrace answers on the same clock,
        // and the same picture in the same mode.
        platform::set_current(&used.pc());
        BiosModeVideo(0x13);
        MemoireGraphique()[321] = 9;
        std::uint8_t status_used[4];
        for (auto& s : status_used)
            s = LitEtatEntree();
        platform::set_current(&fresh.pc());
        BiosModeVideo(0x13);
        MemoireGraphique()[321] = 9;
        for (std::uint8_t s : status_used)
            EXPECT_EQ(LitEtatEntree(), s);
        expect_same(used.pc(), fresh.pc());
    }
}
