#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/tester/pcx/pcx_fixture.h"

using testing_support::exit_code_of;
using testing_support::pcx_24bit;
using testing_support::pcx_8bit;
using testing_support::pcx_fields;
using testing_support::pcx_header;
using testing_support::pcx_machine;
using testing_support::ramp_palette;

namespace {

constexpr int ends = -1;  // exit_code_of: the call returned

// A header followed by raw data bytes and, for 8-bit pictures, a palette.
std::vector<std::uint8_t> raw_picture(const pcx_fields& f, const std::vector<std::uint8_t>& data,
                                      bool palette = true) {
    std::vector<std::uint8_t> v = pcx_header(f);
    v.insert(v.end(), data.begin(), data.end());
    if (palette) {
        v.push_back(0x0C);
        auto p = ramp_palette();
        v.insert(v.end(), p.begin(), p.end());
    }
    return v;
}

pcx_fields fields(std::uint16_t xmax, std::uint16_t ymax, std::uint8_t planes = 1) {
    pcx_fields f;
    f.xmax = xmax;
    f.ymax = ymax;
    f.planes = planes;
    return f;
}

std::vector<std::uint8_t> solid(int w, int h, std::uint8_t v) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), v);
}

}  // namespace

TEST(AfficheImagePCX, MissingPictureShowsTheCompletedNameAndEndsWithTwo) {
    pcx_machine m;
    int code = exit_code_of([] { ImagePCX::AfficheImagePCX(0, 0, Chaine("Manette")); });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(m.row(0), "Erreur lors de l'affichage d'une image PCX :");
    EXPECT_EQ(m.row(1), "└> Fichier introuvable.");
    EXPECT_EQ(m.row(2), "(fichier:'Manette.pcx')");
}

TEST(AfficheImagePCX, OpensReadOnlyAndGivesEverythingBack) {
    pcx_machine m;
    testing_support::write_file(m.folder / "MANETTE.PCX",
                                pcx_8bit(4, 4, solid(4, 4, 9), ramp_palette()));
    ::chmod((m.folder / "MANETTE.PCX").c_str(), 0444);
    std::uint32_t libre = MemoireLibre();
    EXPECT_EQ(exit_code_of([] { ImagePCX::AfficheImagePCX(0, 0, Chaine("Manette")); }), ends);
    EXPECT_EQ(m.vram(3 * 320 + 3), 9);
    EXPECT_EQ(m.f.pc().dos().open_mode, 0);
    EXPECT_EQ(MemoireLibre(), libre);
    EXPECT_FALSE(Tampon::FichierLecture.ouvert);
    for (const auto& h : m.f.pc().dos().handles)
        EXPECT_FALSE(h.open);
}

TEST(AfficheImagePCX, FromTheOpenFileTheSamePictureEachTimeAndTheFileLeftOpen) {
    for (std::uint8_t planes : {1, 3}) {
        SCOPED_TRACE(planes);
        const int bits = planes == 1 ? 8 : 24;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(30 * 7 * planes));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i / 5 * 37);
        const std::vector<std::uint8_t> file =
            planes == 1 ? pcx_8bit(30, 7, pixels, ramp_palette()) : pcx_24bit(30, 7, pixels);
        std::vector<std::uint8_t> expected;
        std::array<std::uint8_t, 768> dac{};
        {
            pcx_machine shown(320, 200, bits);
            ASSERT_EQ(shown.show(file), ends);
            const auto vram = shown.f.pc().video_memory().begin();
            expected.assign(vram, vram + 320 * 3 * 8);
            dac = shown.f.pc().dac().rgb;
        }

        pcx_machine m(320, 200, bits);
        testing_support::write_file(m.folder / "image.pcx", file);
        Chaine nom("image.pcx");
        ASSERT_EQ(Fichiers::OuvreFichier(Tampon::FichierLecture, 0, nom, Chaine("pcx")), 0);
        const std::uint32_t libre = MemoireLibre();
        // Twice: the second draw starts again from the header.
        for (int fois = 0; fois < 2; ++fois) {
            ASSERT_EQ(exit_code_of([&] { ImagePCX::AfficheImagePCXOuverte(0, 0, nom); }), ends);
            EXPECT_TRUE(
                std::equal(expected.begin(), expected.end(), m.f.pc().video_memory().begin()));
            EXPECT_EQ(m.f.pc().dac().rgb, dac);
            EXPECT_EQ(MemoireLibre(), libre);
            EXPECT_TRUE(Tampon::FichierLecture.ouvert);
        }
        DosFermeFichier(Tampon::FichierLecture);
    }
}

TEST(AfficheImagePCX, HeaderTestsInOrderFirstFailureOnly) {
    const std::string fabricant = "Cette image n'est pas au format Zsoft Paintbrush (.pcx)";
    const std::string version = "Version de l'image non supportée (demandée : 3.0)";
    const std::string compression = "Compression inconnu";
    const std::string profondeur = "Seules les images en 8 et 24 bits/pixel sont supportées";
    struct cas {
        std::uint8_t manufacturer, version, encoding, bits, planes;
        std::string message;  // empty: accepted
    };
    const cas cases[] = {
        {11, 5, 1, 8, 1, fabricant},   {10, 3, 1, 8, 1, version},
        {10, 5, 0, 8, 1, compression}, {10, 5, 1, 1, 4, profondeur},
        {10, 5, 1, 8, 4, profondeur},  {10, 5, 1, 16, 16, profondeur},  // 256 kept in 8 bits: 0
        {0, 0, 0, 1, 1, fabricant},    {10, 4, 2, 4, 1, version},
        {10, 5, 2, 2, 2, compression}, {10, 5, 1, 8, 1, ""},
        {10, 5, 1, 4, 2, ""},          {10, 5, 1, 8, 3, ""},
        {10, 5, 1, 24, 1, ""},
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.message + " " + std::to_string(c.bits) + "x" + std::to_string(c.planes));
        pcx_machine m;
        pcx_fields f = fields(3, 3, c.planes);
        f.manufacturer = c.manufacturer;
        f.version = c.version;
        f.encoding = c.encoding;
        f.bits_per_pixel = c.bits;
        std::vector<std::uint8_t> data(4 * 4 * 3, 1);
        int code = m.show(raw_picture(f, data), 0, 0, "Essai.PCX");
        if (c.message.empty()) {
            EXPECT_EQ(code, ends);
            continue;
        }
        EXPECT_EQ(code, 1);
        EXPECT_EQ(m.row(0), "Erreur lors de l'affichage de l'image PCX 'Essai.PCX' :");
        EXPECT_EQ(m.row(1), "└> " + c.message + ".");
        EXPECT_EQ(m.row(2), "");
    }
}

TEST(AfficheImagePCX, FileShorterThanTheHeaderStopsWithCode100) {
    pcx_machine m;
    std::vector<std::uint8_t> v = pcx_header(fields(3, 3));
    v.resize(127);
    EXPECT_EQ(m.show(v), 100);
    EXPECT_EQ(m.output(), "Runtime error 100 at 3F00:0001.\r\n");
    // The program ends without touching the display.
    EXPECT_NE(m.f.pc().video_mode(), 0x03);
}

TEST(AfficheImagePCX, TooLittleMemoryForTheBuffer) {
    pcx_machine m(320, 200, 8, 200);
    EXPECT_EQ(m.show(pcx_8bit(4, 4, solid(4, 4, 1), ramp_palette())), 1);
    EXPECT_EQ(m.row(0), "Erreur lors de l'allouage du tampon de lecture dans le fichier :");
    EXPECT_EQ(m.row(2), "(manque:56 octets)");
}

TEST(AfficheImagePCX, LineLengthIsXmaxPlusOneRoundedUpToEven) {
    // Pad byte 77 evens a line of odd width and is drawn as one more column.
    struct cas {
        std::uint16_t xmax;
        std::uint16_t longueur;
    };
    for (const cas c : {cas{319, 320}, cas{318, 320}, cas{0, 2}, cas{5, 6}}) {
        SCOPED_TRACE(c.xmax);
        pcx_machine m;
        int w = c.xmax + 1;
        ASSERT_EQ(m.show(pcx_8bit(w, 2, solid(w, 2, 9), ramp_palette(), 77)), ends);
        EXPECT_EQ(ImagePCX::LongueurLigne, c.longueur);
        EXPECT_EQ(m.vram(0), 9);
        EXPECT_EQ(m.vram(static_cast<std::size_t>(c.longueur - 1)), w == c.longueur ? 9 : 77);
        EXPECT_EQ(m.vram(320 + c.longueur - 1u), w == c.longueur ? 9 : 77);
        if (c.longueur < 320) {
            EXPECT_EQ(m.vram(c.longueur), 0);
        }
    }
}

TEST(AfficheImagePCX, NegativeCoordinatesCentreOnTheMode) {
    struct cas {
        int w, h;
        int x, y;  // where the top left pixel lands
    };
    const cas cases[] = {
        {320, 200, 0, 0},   {320, 100, 0, 50},  // (200 - Ymax) div 2: Ymax, not the height
        {100, 50, 110, 75}, {99, 50, 110, 75},
        {400, 10, 0, 95},   // wider than the mode: placed at 0
        {10, 240, 155, 0},  // taller than the mode: placed at 0
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        pcx_machine m;
        ASSERT_EQ(m.show(pcx_8bit(c.w, c.h, solid(c.w, c.h, 5), ramp_palette(), 5), -1, -1), ends);
        std::size_t at = static_cast<std::size_t>(c.y * 320 + c.x);
        EXPECT_EQ(m.vram(at), 5);
        if (c.x > 0) {
            EXPECT_EQ(m.vram(at - 1), 0);
        }
        if (c.y > 0) {
            EXPECT_EQ(m.vram(at - 320), 0);
        }
    }
}

TEST(AfficheImagePCX, PositionGivenIsUsedAsIs) {
    pcx_machine m;
    ASSERT_EQ(m.show(pcx_8bit(2, 2, {1, 2, 3, 4}, ramp_palette()), 7, 3), ends);
    EXPECT_EQ(m.vram(3 * 320 + 7), 1);
    EXPECT_EQ(m.vram(4 * 320 + 8), 4);
    EXPECT_EQ(m.vram(3 * 320 + 6), 0);
}

TEST(AfficheImagePCX, RunsOfDepth8) {
    // Lines of 2 pixels (Xmax 1), two lines.
    struct cas {
        const char* what;
        std::vector<std::uint8_t> data;
        std::uint8_t row0[3], row1[3];
    };
    const cas cases[] = {
        {"C0h is a run of 0 that eats its value",
         {0xC0, 0x55, 0x01, 0x02, 0x03, 0x04},
         {1, 2, 0},
         {3, 4, 0}},
        {"a run past the line end is not carried over",
         {0xC5, 0x09, 0x03, 0x04},
         {9, 9, 0},
         {3, 4, 0}},
        {"a run of one byte of C0h and more",
         {0xC1, 0xC7, 0xC1, 0xFF, 0xC2, 0x06},
         {0xC7, 0xFF, 0},
         {6, 6, 0}},
        // The byte before the palette (0Ch) is the last data byte.
        {"data ending early gives colour 0", {0x08}, {8, 0x0C, 0}, {0, 0, 0}},
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.what);
        pcx_machine m;
        std::vector<std::uint8_t> data = c.data;
        ASSERT_EQ(m.show(raw_picture(fields(1, 1), data)), ends);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(m.vram(static_cast<std::size_t>(x)), c.row0[x]) << x;
            EXPECT_EQ(m.vram(static_cast<std::size_t>(320 + x)), c.row1[x]) << x;
        }
    }
}

TEST(AfficheImagePCX, WideLinesAfterTheDataEndsAreColourZero) {
    for (std::uint8_t planes : {1, 3}) {
        SCOPED_TRACE(planes);
        pcx_machine m(320, 200, planes == 1 ? 8 : 24);
        std::vector<std::uint8_t> data(40, 0x07);
        ASSERT_EQ(m.show(raw_picture(fields(99, 2, planes), data, planes == 1)), ends);
        std::size_t bytes = planes == 1 ? 1 : 3;
        EXPECT_EQ(m.vram(bytes - 1), 7);  // the index, or the red of the first pixel
        for (std::size_t x = 100 * bytes / 2; x < 100 * bytes; ++x)
            ASSERT_EQ(m.vram(x), 0) << x;
        for (std::size_t x = 0; x < 100 * bytes; ++x) {
            ASSERT_EQ(m.vram(320 * bytes + x), 0) << x;
            ASSERT_EQ(m.vram(640 * bytes + x), 0) << x;
        }
    }
}

TEST(AfficheImagePCX, Depth24PlanesBecomeBlueGreenRedAndRunsStopAtThePlane) {
    pcx_machine m(320, 200, 24);
    std::uint8_t dac_before[768] = {};
    std::copy(m.f.pc().dac().rgb.begin(), m.f.pc().dac().rgb.end(), dac_before);
    // One line of two pixels: a red run of 4 that must not reach the green
    // plane, green 10h 11h, blue 20h 21h; then a second line.
    std::vector<std::uint8_t> data = {0xC4, 0xAA, 0x10, 0x11, 0x20, 0x21,
                                      0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ASSERT_EQ(m.show(raw_picture(fields(1, 1, 3), data, false)), ends);
    const std::uint8_t row0[] = {0x20, 0x10, 0xAA, 0x21, 0x11, 0xAA, 0, 0, 0};
    const std::uint8_t row1[] = {0x05, 0x03, 0x01, 0x06, 0x04, 0x02, 0, 0, 0};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(m.vram(i), row0[i]) << i;
        EXPECT_EQ(m.vram(320 * 3 + i), row1[i]) << i;
    }
    EXPECT_TRUE(
        std::equal(std::begin(dac_before), std::end(dac_before), m.f.pc().dac().rgb.begin()));
}

TEST(AfficheImagePCX, PaletteFromTheLast768BytesToSixBits) {
    pcx_machine m;
    auto palette = ramp_palette();
    palette[5 * 3] = 255;
    palette[5 * 3 + 1] = 128;
    palette[5 * 3 + 2] = 3;
    std::vector<std::uint8_t> file = pcx_8bit(2, 2, solid(2, 2, 5), palette);
    file[file.size() - 769] = 0x00;  // the mark before the palette is not examined
    ASSERT_EQ(m.show(file), ends);
    const auto& dac = m.f.pc().dac().rgb;
    EXPECT_EQ(dac[15], 63);
    EXPECT_EQ(dac[16], 32);
    EXPECT_EQ(dac[17], 0);
    for (int i = 0; i < 256; ++i) {
        if (i == 5)
            continue;
        ASSERT_EQ(dac[i * 3], palette[i * 3] >> 2) << i;
        ASSERT_EQ(dac[i * 3 + 1], palette[i * 3 + 1] >> 2) << i;
        ASSERT_EQ(dac[i * 3 + 2], palette[i * 3 + 2] >> 2) << i;
    }
}

TEST(AfficheImagePCX, ShortDepth8Files) {
    // Shorter than header and palette: the data stretch is empty, the lines
    // are colour 0 and the palette comes from the last 768 bytes.
    {
        pcx_machine m;
        std::vector<std::uint8_t> v = pcx_header(fields(3, 1));
        v.resize(128 + 700, 0x3C);
        ASSERT_EQ(m.show(v), ends);
        EXPECT_EQ(m.vram(0), 0);
        EXPECT_EQ(m.f.pc().dac().rgb[300], 0x3C >> 2);
        EXPECT_EQ(m.output(), "");
    }
    // Shorter than the palette itself: the palette read fails.
    {
        pcx_machine m;
        std::vector<std::uint8_t> v = pcx_header(fields(3, 1));
        v.insert(v.end(), {0x07, 0x07, 0x07, 0x07});
        EXPECT_EQ(m.show(v), 100);
        EXPECT_EQ(m.vram(0), 7);
        EXPECT_EQ(m.output(), "Runtime error 100 at 3F00:0001.\r\n");
    }
}

TEST(AfficheImagePCX, LinesThatCannotFitTheLineBufferAreRefused) {
    // 29184 bytes: a line decoded with the 62 bytes (depth 8) or pixels
    // (depth 24) a run can go past it, and the line as the mode's writer reads
    // it: a byte a pixel at 8 bits, three on the direct-colour modes. Each
    // limit, and one pixel past it, the last through an odd BytesPerLine.
    struct cas {
        const char* what;
        int mode_bits;
        int width;
        std::uint8_t planes;
        std::uint16_t xmin;
        int bytes_per_line;  // -1: the width evened
        bool accepted;
    };
    const cas cases[] = {
        {"widest 8-bit line", 8, 29122, 1, 0, -1, true},
        {"8-bit line one past", 8, 29123, 1, 0, 29123, false},
        {"8-bit line too wide", 8, 29124, 1, 0, -1, false},
        {"widest 24-bit line", 8, 9666, 3, 0, -1, true},
        {"24-bit line one past", 8, 9667, 3, 0, 9667, false},
        {"24-bit line too wide", 8, 9668, 3, 0, -1, false},
        // Xmax alone would not fit, Xmax - Xmin + 1 does: read as written.
        {"wide Xmax, far Xmin", 8, 29000, 1, 200, -1, true},
        // Neither BytesPerLine nor Xmax + 1 fits.
        {"too wide with a wider BytesPerLine", 8, 29124, 1, 0, 40000, false},
        // An 8-bit line on a direct-colour mode is read three bytes a pixel.
        {"8-bit line at 15 bits", 15, 9728, 1, 0, -1, true},
        {"8-bit line at 15 bits, one past", 15, 9729, 1, 0, 9729, false},
        {"8-bit line at 16 bits", 16, 9728, 1, 0, -1, true},
        {"8-bit line at 16 bits, one past", 16, 9729, 1, 0, 9729, false},
        {"8-bit line at 24 bits", 24, 9728, 1, 0, -1, true},
        {"8-bit line at 24 bits, one past", 24, 9729, 1, 0, 9729, false},
        {"8-bit line at 24 bits, far too wide", 24, 29122, 1, 0, -1, false},
        {"8-bit line at 32 bits", 32, 9728, 1, 0, -1, true},
        {"8-bit line at 32 bits, one past", 32, 9729, 1, 0, 9729, false},
        {"8-bit line at 32 bits, wide Xmax, far Xmin", 32, 9728, 1, 20000, -1, true},
        {"24-bit line at 15 bits", 15, 9666, 3, 0, -1, true},
        {"24-bit line at 15 bits, one past", 15, 9667, 3, 0, 9667, false},
        {"24-bit line at 24 bits", 24, 9666, 3, 0, -1, true},
        {"24-bit line at 24 bits, one past", 24, 9667, 3, 0, 9667, false},
        {"24-bit line at 32 bits", 32, 9666, 3, 0, -1, true},
        {"24-bit line at 32 bits, one past", 32, 9667, 3, 0, 9667, false},
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.what);
        pcx_machine m(320, 200, c.mode_bits);
        pcx_fields f = fields(static_cast<std::uint16_t>(c.xmin + c.width - 1), 0, c.planes);
        f.xmin = c.xmin;
        f.bytes_per_line = c.bytes_per_line;
        std::vector<std::uint8_t> data;
        for (int n = 0; n < c.width * c.planes; n += 63)
            data.insert(data.end(), {0xFF, 0xA8});
        int code = m.show(raw_picture(f, data, c.planes == 1));
        if (c.accepted) {
            EXPECT_EQ(code, ends);
            EXPECT_NE(m.vram(0), 0);
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(m.row(0), "Erreur lors de l'affichage de l'image PCX 'image.pcx' :");
            EXPECT_EQ(m.row(1), "└> Image trop large.");
            EXPECT_EQ(m.row(2), "");
        }
    }
}

TEST(AfficheImagePCX, HeadersReadAsWellFormedOnesOrAsTheirWritersMeanThem) {
    // A header that meets the assumptions (origin 0, 0, BytesPerLine the
    // evened Xmax + 1) is read from Xmax and Ymax, the even column drawn; one
    // that does not is read as its writer means it when its end lies at or
    // after its start and its plane fits the line buffer, and otherwise from
    // Xmax and Ymax alone, as a well-formed one.
    struct cas {
        const char* what;
        std::uint16_t xmin, ymin, xmax, ymax;
        int bytes_per_line;       // -1: Xmax - Xmin + 1 evened
        int width, lines, plane;  // pixels drawn a line, lines, bytes a plane in the file
    };
    const cas cases[] = {
        {"well formed", 0, 0, 7, 2, -1, 8, 3, 8},
        {"well formed, odd width: the even byte is drawn", 0, 0, 6, 2, -1, 8, 3, 8},
        {"well formed, one pixel", 0, 0, 0, 0, -1, 2, 1, 2},
        {"well formed, full screen", 0, 0, 319, 199, -1, 320, 200, 320},
        {"odd BytesPerLine", 0, 0, 6, 2, 7, 7, 3, 7},
        {"origin not at 0", 10, 20, 16, 22, 8, 7, 3, 8},
        {"wider BytesPerLine", 0, 0, 2, 1, 6, 3, 2, 6},
        {"BytesPerLine too small", 0, 0, 4, 1, 0, 5, 2, 6},
        {"BytesPerLine 40000: from Xmax", 0, 0, 319, 3, 40000, 320, 4, 320},
        {"BytesPerLine too large for the buffer: from Xmax", 4, 0, 9, 1, 29123, 10, 2, 10},
        {"Xmax before Xmin: from Xmax and Ymax", 6, 0, 5, 2, -1, 6, 3, 6},
        {"Ymax before Ymin: from Xmax and Ymax", 2, 5, 3, 2, 9, 4, 3, 4},
        {"both before: from Xmax and Ymax", 300, 300, 2, 1, -1, 4, 2, 4},
        {"Xmax FFFEh: lines of 0 pixels", 0, 0, 0xFFFE, 2, -1, 0, 3, 0},
        {"Xmax FFFFh: lines of 0 pixels", 0, 0, 0xFFFF, 2, -1, 0, 3, 0},
        {"Xmax FFFEh, BytesPerLine FFFFh", 0, 0, 0xFFFE, 2, 0xFFFF, 0, 3, 0},
        {"Xmax FFFFh, Xmin 1", 1, 0, 0xFFFF, 2, 0xFFFF, 0, 3, 0},
    };
    auto pixel = [](int x, int y) { return static_cast<std::uint8_t>((7 * x + 13 * y) % 150 + 1); };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.what);
        pcx_machine m;
        pcx_fields f;
        f.xmin = c.xmin;
        f.ymin = c.ymin;
        f.xmax = c.xmax;
        f.ymax = c.ymax;
        f.bytes_per_line = c.bytes_per_line;
        // Each line: the pixels then padding 170, unencoded; with no plane, a
        // few bytes all the same, which nothing must show.
        std::vector<std::uint8_t> data;
        for (int y = 0; y < c.lines; ++y)
            for (int x = 0; x < c.plane; ++x)
                data.push_back(x < c.width ? pixel(x, y) : 170);
        if (c.plane == 0)
            data.assign(64, 9);
        ASSERT_EQ(m.show(raw_picture(f, data), -1, -1), ends);
        const int x0 = (320 - c.width) / 2, y0 = (200 - (c.lines - 1)) / 2;
        std::vector<std::uint8_t> expected(320 * 200, 0);
        for (int y = 0; y < c.lines; ++y)
            for (int x = 0; x < c.width; ++x)
                expected[static_cast<std::size_t>((y0 + y) * 320 + x0 + x)] = pixel(x, y);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(m.vram(i), expected[i]) << "x " << i % 320 << ", y " << i / 320;
        // The palette is loaded in every case.
        EXPECT_EQ(m.f.pc().dac().rgb[3 * 200], ramp_palette()[3 * 200] >> 2);
        EXPECT_EQ(m.f.pc().dac().rgb[3 * 200 + 1], ramp_palette()[3 * 200 + 1] >> 2);
    }
}
