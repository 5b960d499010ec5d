// make_fonts: writes platform/fonts.cpp, the code page 437 glyph tables of the
// emulated video BIOS (8x8 for INT 10h AX=1130h, 8x16 for the text mode), from
// Debian's public-domain console fonts.
//
//   make_fonts [--8x8 FONT] [--8x8-fill FONT] [--8x16 FONT] [--8x16-fill FONT] OUTPUT
//
// A FONT is a PC Screen Font (PSF 1 or 2), gzip-compressed or not. The glyph
// of each code page 437 byte is looked up through the main font's Unicode
// table; a byte whose character the main font lacks takes the glyph at the
// same position of the fill font, which must be a font in code page 437 order
// (or one that agrees with it at those positions). A font without a Unicode
// table is taken in its own order.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/chaine_texte.h"

namespace tools {
namespace {

constexpr const char* default_8x8 = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";
constexpr const char* default_8x8_fill = "/usr/share/consolefonts/cp865-8x8.psf.gz";
constexpr const char* default_8x16 = "/usr/share/consolefonts/default8x16.psf.gz";

struct psf_font {
    std::string path;
    std::uint32_t glyph_count = 0;
    std::uint32_t bytes_per_glyph = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 8;
    std::vector<std::uint8_t> glyphs;
    std::map<char32_t, std::uint32_t> glyph_of;  // first glyph that shows a code point
    bool has_table = false;

    const std::uint8_t* glyph(std::uint32_t i) const { return &glyphs[i * bytes_per_glyph]; }
};

std::vector<std::uint8_t> read_all(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        throw std::runtime_error("cannot open " + path);
    std::vector<std::uint8_t> data;
    std::uint8_t buf[4096] = {};
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    if (data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        // gzip: let the system's gzip inflate it rather than carry an inflater here.
        if (path.find('\'') != std::string::npos)
            throw std::runtime_error("cannot quote the path " + path);
        std::string cmd = "gzip -dc -- '" + path + "'";
        std::FILE* p = popen(cmd.c_str(), "r");
        if (p == nullptr)
            throw std::runtime_error("cannot run gzip for " + path);
        data.clear();
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            data.insert(data.end(), buf, buf + n);
        if (pclose(p) != 0)
            throw std::runtime_error("gzip failed on " + path);
    }
    return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | d[at + 3] << 24);
}

psf_font load_psf(const std::string& path) {
    std::vector<std::uint8_t> d = read_all(path);
    psf_font f;
    f.path = path;
    std::size_t table_at = 0;
    bool utf8_table = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        // PSF 1: magic, mode (bit 0: 512 glyphs, bit 1 or 2: Unicode table), height.
        std::uint8_t mode = d[2];
        f.glyph_count = (mode & 0x01) ? 512 : 256;
        f.bytes_per_glyph = d[3];
        f.height = d[3];
        f.has_table = (mode & 0x06) != 0;
        table_at = 4 + std::size_t{f.glyph_count} * f.bytes_per_glyph;
        if (d.size() < table_at)
            throw std::runtime_error(path + ": truncated PSF 1 font");
        f.glyphs.assign(d.begin() + 4, d.begin() + static_cast<std::ptrdiff_t>(table_at));
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        // PSF 2: magic, version, header size, flags (bit 0: Unicode table),
        // glyph count, bytes per glyph, height, width.
        std::uint32_t header = le32(d, 8);
        f.has_table = (le32(d, 12) & 1) != 0;
        f.glyph_count = le32(d, 16);
        f.bytes_per_glyph = le32(d, 20);
        f.height = le32(d, 24);
        f.width = le32(d, 28);
        table_at = header + std::size_t{f.glyph_count} * f.bytes_per_glyph;
        if (d.size() < table_at)
            throw std::runtime_error(path + ": truncated PSF 2 font");
        f.glyphs.assign(d.begin() + header, d.begin() + static_cast<std::ptrdiff_t>(table_at));
        utf8_table = true;
    } else {
        throw std::runtime_error(path + ": not a PC Screen Font");
    }
    if (f.width != 8)
        throw std::runtime_error(path + ": glyphs are not 8 pixels wide");
    if (!f.has_table)
        return f;

    // The table lists, glyph after glyph, the code points each glyph shows,
    // each list ended by FFFFh (PSF 1, 16-bit words) or FFh (PSF 2, UTF-8);
    // FFFEh / FEh starts sequences of combined characters, skipped here.
    std::size_t i = table_at;
    for (std::uint32_t g = 0; g < f.glyph_count && i < d.size();) {
        char32_t u = 0;
        if (!utf8_table) {
            if (i + 1 >= d.size())
                break;
            u = static_cast<char32_t>(d[i] | d[i + 1] << 8);
            i += 2;
            if (u == 0xFFFF) {
                ++g;
                continue;
            }
            if (u == 0xFFFE) {
                while (i + 1 < d.size() && (d[i] | d[i + 1] << 8) != 0xFFFF)
                    i += 2;
                continue;
            }
        } else {
            std::uint8_t b = d[i];
            if (b == 0xFF) {
                ++g;
                ++i;
                continue;
            }
            if (b == 0xFE) {
                while (i < d.size() && d[i] != 0xFF)
                    ++i;
                continue;
            }
            platform::utf8_char ch = platform::decode_utf8(
                std::string_view(reinterpret_cast<const char*>(d.data()) + i, d.size() - i));
            i += ch.length;
            if (!ch.valid)
                continue;  // a bad sequence shows nothing
            u = ch.code_point;
        }
        f.glyph_of.emplace(u, g);  // keeps the first glyph that shows u
    }
    return f;
}

struct table_result {
    std::vector<std::uint8_t> bytes;
    std::vector<int> filled;  // code page 437 bytes taken from the fill font
};

table_result build_table(const psf_font& main_font, const psf_font& fill, std::uint32_t height) {
    if (main_font.height != height || fill.height != height)
        throw std::runtime_error("font height is not " + std::to_string(height));
    table_result r;
    r.bytes.assign(256u * height, 0);
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t* src = nullptr;
        if (main_font.has_table) {
            auto it =
                main_font.glyph_of.find(platform::unicode_from_cp437(static_cast<std::uint8_t>(c)));
            if (it != main_font.glyph_of.end())
                src = main_font.glyph(it->second);
        } else {
            src = main_font.glyph(static_cast<std::uint32_t>(c));
        }
        if (src == nullptr) {
            src = fill.glyph(static_cast<std::uint32_t>(c));
            r.filled.push_back(c);
        }
        std::memcpy(&r.bytes[static_cast<std::size_t>(c) * height], src, height);
    }
    return r;
}

std::string hex_list(const std::vector<int>& codes) {
    std::string s;
    char buf[8] = {};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02Xh", codes[i]);
        if (i != 0)
            s += i + 1 == codes.size() ? " and " : ", ";
        s += buf;
    }
    return s;
}

void write_table(std::FILE* out, const char* name, const table_result& t, std::uint32_t height) {
    std::fprintf(out, "const std::uint8_t %s[256 * %u] = {\n", name, height);
    for (int c = 0; c < 256; ++c) {
        std::fprintf(out, "    ");
        for (std::uint32_t row = 0; row < height; ++row)
            std::fprintf(out, "0x%02X,%s", t.bytes[static_cast<std::size_t>(c) * height + row],
                         row + 1 == height ? "" : " ");
        std::fprintf(out, "  // %02Xh\n", c);
    }
    std::fprintf(out, "};\n");
}

int run(int argc, char** argv) {
    std::string f8 = default_8x8, f8_fill = default_8x8_fill, f16 = default_8x16, f16_fill;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a font file");
            return argv[++i];
        };
        if (a == "--8x8") {
            f8 = value();
        } else if (a == "--8x8-fill") {
            f8_fill = value();
        } else if (a == "--8x16") {
            f16 = value();
        } else if (a == "--8x16-fill") {
            f16_fill = value();
        } else if (!a.empty() && a[0] == '-') {
            throw std::runtime_error("unknown option " + a);
        } else {
            output = a;
        }
    }
    if (output.empty())
        throw std::runtime_error(
            "usage: make_fonts [--8x8 FONT] [--8x8-fill FONT] [--8x16 FONT] [--8x16-fill FONT] "
            "OUTPUT.cpp");
    if (f16_fill.empty())
        f16_fill = f16;

    psf_font m8 = load_psf(f8), m8_fill = load_psf(f8_fill);
    psf_font m16 = load_psf(f16), m16_fill = load_psf(f16_fill);
    table_result t8 = build_table(m8, m8_fill, 8);
    table_result t16 = build_table(m16, m16_fill, 16);

    std::FILE* out = std::fopen(output.c_str(), "w");
    if (out == nullptr)
        throw std::runtime_error("cannot write " + output);
    std::fprintf(out,
                 "// Code page 437 glyph tables of the emulated video BIOS, one glyph per line,\n"
                 "// top row first, bit 7 leftmost. Generated by tools/make_fonts from Debian's\n"
                 "// public-domain console fonts (packages console-setup-linux and console-data).\n"
                 "// 8x8: each glyph chosen through the Unicode table of\n"
                 "//   %s\n",
                 f8.c_str());
    if (!t8.filled.empty())
        std::fprintf(out,
                     "// except %s, which that font lacks,\n// taken at the same positions from\n"
                     "//   %s\n",
                     hex_list(t8.filled).c_str(), f8_fill.c_str());
    std::fprintf(out, "// 8x16: %s of\n//   %s\n",
                 m16.has_table ? "through the Unicode table" : "in the order", f16.c_str());
    if (!t16.filled.empty())
        std::fprintf(out, "// except %s, taken at the same positions from\n//   %s\n",
                     hex_list(t16.filled).c_str(), f16_fill.c_str());
    std::fprintf(
        out,
        "// Do not edit. To regenerate: apt-get install console-setup-linux console-data,\n"
        "// build the make_fonts target, then run `make_fonts platform/fonts.cpp`.\n"
        "#include \"platform/fonts.h\"\n\n"
        "namespace platform {\n\n"
        "// clang-format off\n");
    write_table(out, "font_8x8_table", t8, 8);
    std::fprintf(out, "\n");
    write_table(out, "font_8x16_table", t16, 16);
    std::fprintf(out, "// clang-format on\n\n}  // namespace platform\n");
    std::fclose(out);
    std::printf("wrote %s (8x8: %zu glyphs filled, 8x16: %zu filled)\n", output.c_str(),
                t8.filled.size(), t16.filled.size());
    return 0;
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) {
    try {
        return tools::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fonts: %s\n", e.what());
        return 1;
    }
}
