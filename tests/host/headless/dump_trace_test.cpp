/*
 * Checks two records of the emulated machine: the memory dump with its fixed offsets, and the JSON
 * lines of the joystick trace. The tests put telling values into a fresh machine and into the
 * PortJeu globals, produce the record, then compare it with literal offsets or literal text.
 * PortJeu's state is shared by the whole process, so the sample-line test clears EtatManette
 * before and after use.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "host/headless/dump.h"
#include "host/headless/trace.h"
#include "joystick/PortJeu.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::fresh_machine;

TEST(Dump, EachPartSitsAtItsOffset) {
    fresh_machine f;
    platform::machine& m = f.pc();
    m.bios_set_mode(0x13);
    m.set_video_mode_number(0x0105);  // a VBE number needs both bytes
    m.bios_cursor()[0] = 17;
    m.bios_cursor()[1] = 4;
    m.dac().rgb[3 * 200 + 2] = 0x2A;
    m.graphics_window()[0xFFFF] = 0x5C;
    m.text_memory()[3999] = 0x4E;
    m.text_memory()[4000] = 0x99;  // page 0 ends before this byte

    std::vector<std::uint8_t> d = host::machine_dump(m);
    using L = host::dump_layout;
    // The size is the sum of the parts: 8 bytes of signature, 2 of video mode, 2 of cursor, 768 of
    // palette, 65536 of graphics window, 4000 of text page and 2048 of font. With plain numbers
    // here, a changed layout constant cannot move both sides of the check.
    ASSERT_EQ(d.size(), 72364u);
    // The length is given because the signature holds a NUL, at which a plain C string would stop.
    EXPECT_EQ(std::string(d.begin(), d.begin() + 8), std::string("TMDUMP\0\x01", 8));
    EXPECT_EQ(d[8], 0x05);
    EXPECT_EQ(d[9], 0x01);
    EXPECT_EQ(d[10], 17);
    EXPECT_EQ(d[11], 4);
    EXPECT_EQ(d[12 + 3 * 200 + 2], 0x2A);
    EXPECT_EQ(d[780 + 0xFFFF], 0x5C);
    EXPECT_EQ(d[66316 + 3999], 0x4E);
    EXPECT_TRUE(std::equal(d.begin() + L::font, d.end(), m.font_8x8()));
    EXPECT_TRUE(std::equal(d.begin() + L::dac, d.begin() + L::window, m.dac().rgb.begin()));

    const testing_support::temp_folder folder;
    const std::filesystem::path file = folder / "dump.bin";
    std::string error;
    ASSERT_TRUE(host::write_dump(file, m, &error)) << error;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, d);

    EXPECT_FALSE(host::write_dump("/no/such/folder/d.bin", m, &error));
    EXPECT_NE(error.find("/no/such/folder/d.bin"), std::string::npos);
}

TEST(Trace, ASampleLineHoldsTheWholeDriverState) {
    fresh_machine f;
    f.host().elapse_us(14290);  // frame 1 begins at 14285 us
    f.pc().trigger_game_port();
    PortJeu::EtatManette = {};
    auto& e = PortJeu::EtatManette;
    e.TypeManette = 3;
    e.NbAxes = 4;
    e.NbBoutons = 6;
    e.NbPov = 2;
    e.ModePov = 2;
    e.PasPov = 65535;
    // These arrays count from 1, so button 8 comes out as the eighth entry; the line prints eight
    // buttons although NbBoutons is 6.
    e.Boutons[1] = 1;
    e.Boutons[8] = 1;
    e.Pov[1] = {-1, 0};
    e.Pov[2] = {0, 1};
    for (std::size_t k = 1; k <= 4; ++k)
        e.Axes[k] = {static_cast<std::uint16_t>(100 * k),         1,  65535, 7,
                     static_cast<std::int16_t>(k == 2 ? -32 : 4), 32, 5};
    PortJeu::MasqueAxes = 0x0F;
    PortJeu::OctetPort = 0xE0;
    EXPECT_EQ(host::trace_sample_line(f.pc()),
              "{\"frame\":1,\"us\":14290,\"TypeManette\":3,\"NbAxes\":4,\"MasqueAxes\":15,"
              "\"OctetPort\":224,\"Brut\":[100,200,300,400],\"Mini\":[1,1,1,1],"
              "\"Maxi\":[65535,65535,65535,65535],\"Etendue\":[7,7,7,7],\"Valeur\":[4,-32,4,4],"
              "\"Echelle\":[32,32,32,32],\"ZoneMorte\":[5,5,5,5],\"NbBoutons\":6,"
              "\"Boutons\":[1,0,0,0,0,0,0,1],\"NbPov\":2,\"ModePov\":2,\"Pov\":[[-1,0],[0,1]],"
              "\"PasPov\":65535}\n");
    PortJeu::EtatManette = {};
}

TEST(Trace, TheProbeWritesALineForEachSampleAndConfiguration) {
    fresh_machine f;
    std::FILE* out = std::tmpfile();
    {
        host::trace_writer w(f.pc(), out);
        f.host().elapse_us(20000);
        PortJeu::ConfigureManette(1, 32, 5);
        platform::probe(platform::probe_event::lit_manette);
        EXPECT_TRUE(w.ok());
    }
    platform::probe(platform::probe_event::lit_manette);  // the writer has gone: not written
    std::rewind(out);
    std::string text;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
        text += static_cast<char>(c);
    std::fclose(out);
    EXPECT_EQ(text.rfind("{\"frame\":1,\"ConfigureManette\":[1,32,5]}\n", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    // The sample is dated by the last port trigger, not by the clock. Nothing was triggered here,
    // so it says frame 0 and 0 us although 20000 us have passed, which the configuration line
    // shows as frame 1.
    EXPECT_NE(text.find("\n{\"frame\":0,\"us\":0,\"TypeManette\":1,"), std::string::npos) << text;
}

}  // namespace
