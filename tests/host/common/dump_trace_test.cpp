/*
 * Checks two outputs byte for byte: the dump of a machine and the trace lines of the driver state.
 * The dump test plants recognisable values in a machine, then looks for them at literal offsets
 * and again in the file read back. The trace tests compare whole lines with fixed text, and make a
 * write fail to see that the writer notices.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "host/common/dump.h"
#include "host/common/trace.h"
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
    // The parts add up: header 12 and DAC 768 make 780, the window's 65536 make 66316, the text
    // page's 4000 make 70316, and the font's 2048 make 72364.
    ASSERT_EQ(d.size(), 72364u);
    // The explicit length 8 keeps the zero byte inside the signature; without it the string would
    // end after TMDUMP.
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
    platform::driver_state d;
    d.type = 3;
    d.axes = 4;
    d.buttons = 6;
    d.hats = 2;
    d.hat_mode = 2;
    d.hat_step = 65535;
    d.button[0] = 1;
    d.button[7] = 1;
    d.hat[0] = {-1, 0};
    d.hat[1] = {0, 1};
    // Just the second axis gets a negative value, so -32 shows both the sign and the order of the
    // axes in the line.
    for (std::size_t k = 0; k < 4; ++k)
        d.axis[k] = {static_cast<std::uint16_t>(100 * (k + 1)),   1,  65535, 7,
                     static_cast<std::int16_t>(k == 1 ? -32 : 4), 32, 5};
    d.axis_mask = 0x0F;
    d.port_byte = 0xE0;
    // Frame 1 begins at 14285 us.
    EXPECT_EQ(host::trace_sample_line(d, 14290),
              "{\"frame\":1,\"us\":14290,\"TypeManette\":3,\"NbAxes\":4,\"MasqueAxes\":15,"
              "\"OctetPort\":224,\"Brut\":[100,200,300,400],\"Mini\":[1,1,1,1],"
              "\"Maxi\":[65535,65535,65535,65535],\"Etendue\":[7,7,7,7],\"Valeur\":[4,-32,4,4],"
              "\"Echelle\":[32,32,32,32],\"ZoneMorte\":[5,5,5,5],\"NbBoutons\":6,"
              "\"Boutons\":[1,0,0,0,0,0,0,1],\"NbPov\":2,\"ModePov\":2,\"Pov\":[[-1,0],[0,1]],"
              "\"PasPov\":65535}\n");
    // One microsecond short of frame 1 still counts as frame 0: the frame number is rounded down.
    EXPECT_EQ(host::trace_configure_line(d, 14284),
              "{\"frame\":0,\"ConfigureManette\":[3,32,5]}\n");
}

TEST(Trace, TheWriterReportsAFailedWrite) {
    // /dev/full is a Linux device that opens normally but fails each write for lack of space.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);  // every line reaches the device at once
    host::trace_writer w(full);
    EXPECT_TRUE(w.ok());
    w.configured(platform::driver_state{}, 0);
    EXPECT_FALSE(w.ok());
    std::fclose(full);
}

}  // namespace
