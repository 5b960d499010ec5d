// make_manette: draws the tester's picture, a joystick with the places where
// the live display shows its state, and writes it as a 256-colour PCX file.
//
//   make_manette OUTPUT        (the repository keeps it as assets/Manette.pcx)
//
// The live display leans on the picture in a few ways, which fix part of the
// layout and of the palette below:
// - the bars of axes 3 and 4 turn pixels of colour 2 into colour 10, so the
//   two bar tracks are drawn in colour 2, colour 2 appears nowhere else, and
//   colour 10 appears nowhere at all;
// - the eight hat arrows are drawn in entries 248..255, which the display
//   sets to bright red (lit) or dark red (unlit) on every sample;
// - the one-pixel marker of axes 1 and 2 is drawn in colour 14 over
//   x 144..208, y 10..74, so that square has a dark background;
// - the button list (x 5..67, y 11..58, ink 15/14/7 on 79), the axis values
//   (x 238..293, y 100..131, ink 15 on 103) and the two bottom rows (y 184..199)
//   are written over the picture with the 8x8 font, so they stay plain;
// - the program takes the brightest and the darkest entry of this palette as
//   its two menu colours: the palette has exactly one white entry (15) and one
//   black entry (0), and colour 103 (the menu background) is a mid blue that
//   both read on.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/pcx_writer.h"

namespace tools {
namespace {

constexpr int width = 320;
constexpr int height = 200;

// Colours the program itself uses.
constexpr std::uint8_t black = 0;           // the darkest entry: the chosen type's name
constexpr std::uint8_t bar_track = 2;       // turned into bar_lit under a bar
constexpr std::uint8_t released_ink = 7;    // "non"
constexpr std::uint8_t bar_lit = 10;        // never drawn here
constexpr std::uint8_t pressed_ink = 14;    // "OUI" and the position marker
constexpr std::uint8_t white = 15;          // the brightest entry, and the label ink
constexpr std::uint8_t button_panel = 79;   // background of the button list
constexpr std::uint8_t values_panel = 103;  // background of the axis values and of the menu
constexpr std::uint8_t hat_first = 248;     // hat 1 up, down, left, right, then hat 2

// Colours of our own drawing.
constexpr std::uint8_t outline = 1;
constexpr std::uint8_t frame_dark = 3;
constexpr std::uint8_t frame_light = 4;
constexpr std::uint8_t frame_mid = 5;
constexpr std::uint8_t label_ink = 6;
constexpr std::uint8_t label_shadow = 8;
constexpr std::uint8_t crosshair = 9;
constexpr std::uint8_t marker_ground = 11;
constexpr std::uint8_t scale_mark = 12;
constexpr std::uint8_t hat_hub = 13;
constexpr std::uint8_t status_band = 104;  // behind the two bottom rows

// Bar geometry of the live display with the scale of 32.
constexpr int axis3_left = 5, axis3_right = 68, axis3_top = 112, axis3_bottom = 124;
constexpr int axis4_left = 100, axis4_right = 112, axis4_top = 87, axis4_bottom = 150;
constexpr int axis3_anchor = 37;   // first column of a bar to the right
constexpr int axis4_anchor = 119;  // first row of a bar downwards

// The marker square and the centre of the stick below it.
constexpr int marker_left = 144, marker_right = 208, marker_top = 10, marker_bottom = 74;
constexpr int stick_x = 176;
constexpr int marker_centre_y = 42;

struct rgb {
    int r = 0, g = 0, b = 0;
};

// A run of palette entries from dark to light.
struct ramp {
    std::uint8_t first = 0;
    int count = 0;
};

constexpr ramp background_ramp{105, 32};
constexpr ramp plastic_ramp{32, 32};
constexpr ramp red_ramp{64, 15};
constexpr ramp metal_ramp{80, 16};
constexpr ramp rubber_ramp{96, 7};
constexpr ramp title_ramp{16, 16};
constexpr ramp housing_ramp{137, 32};
constexpr ramp filler_ramp{169, 79};  // 169..247: unused by the drawing, kept distinct

using palette = std::array<rgb, 256>;

rgb mix(rgb a, rgb b, double t) {
    auto lerp = [t](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * t)); };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)};
}

void fill_ramp(palette& pal, ramp r, rgb dark, rgb light) {
    for (int i = 0; i < r.count; ++i)
        pal[r.first + i] = mix(dark, light, r.count == 1 ? 0.0 : double(i) / (r.count - 1));
}

palette make_palette() {
    palette pal{};
    fill_ramp(pal, filler_ramp, {24, 24, 28}, {232, 232, 236});

    pal[black] = {0, 0, 0};
    pal[outline] = {16, 16, 24};
    pal[bar_track] = {24, 60, 36};
    pal[frame_dark] = {36, 40, 58};
    pal[frame_light] = {150, 162, 190};
    pal[frame_mid] = {76, 84, 110};
    pal[label_ink] = {204, 216, 240};
    pal[released_ink] = {176, 176, 184};
    pal[label_shadow] = {8, 10, 20};
    pal[crosshair] = {60, 116, 140};
    pal[bar_lit] = {72, 252, 96};
    pal[marker_ground] = {12, 20, 34};
    pal[scale_mark] = {36, 66, 88};
    pal[hat_hub] = {92, 96, 108};
    pal[pressed_ink] = {255, 228, 40};
    pal[white] = {255, 255, 255};
    pal[button_panel] = {28, 32, 54};
    pal[values_panel] = {72, 112, 200};
    pal[status_band] = {120, 128, 146};

    fill_ramp(pal, title_ramp, {40, 92, 176}, {200, 236, 252});
    fill_ramp(pal, plastic_ramp, {18, 20, 26}, {204, 208, 220});
    fill_ramp(pal, red_ramp, {56, 8, 8}, {244, 104, 88});
    fill_ramp(pal, metal_ramp, {40, 44, 52}, {236, 240, 248});
    fill_ramp(pal, rubber_ramp, {14, 14, 18}, {84, 84, 94});
    fill_ramp(pal, background_ramp, {10, 14, 28}, {62, 76, 116});
    fill_ramp(pal, housing_ramp, {20, 26, 40}, {150, 164, 196});

    // Unlit hat arrows: the colour the display gives them, so the picture
    // looks the same before and after the first sample.
    for (int i = 0; i < 8; ++i)
        pal[hat_first + i] = {120, 0, 0};
    return pal;
}

class picture {
  public:
    picture() { pixels_.fill(black); }

    void set(int x, int y, std::uint8_t c) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels_[static_cast<std::size_t>(y * width + x)] = c;
    }
    std::uint8_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width + x)]; }
    const std::array<std::uint8_t, width * height>& pixels() const { return pixels_; }

    void fill(int x0, int y0, int x1, int y1, std::uint8_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y, c);
    }

    // Every pixel of the box (inclusive corners) for which `paint` answers a
    // colour; a negative answer leaves the pixel alone.
    void paint(int x0, int y0, int x1, int y1, const std::function<int(int, int)>& colour_of) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const int c = colour_of(x, y);
                if (c >= 0)
                    set(x, y, static_cast<std::uint8_t>(c));
            }
    }

    void hline(int x0, int x1, int y, std::uint8_t c) { fill(x0, y, x1, y, c); }
    void vline(int x, int y0, int y1, std::uint8_t c) { fill(x, y0, x, y1, c); }

    // A two-pixel bevel just outside the box x0..x1, y0..y1: sunk in, lit from the top left.
    void sunk_frame(int x0, int y0, int x1, int y1) {
        hline(x0 - 2, x1 + 2, y0 - 2, frame_dark);
        vline(x0 - 2, y0 - 2, y1 + 2, frame_dark);
        hline(x0 - 2, x1 + 2, y1 + 2, frame_light);
        vline(x1 + 2, y0 - 2, y1 + 2, frame_light);
        hline(x0 - 1, x1 + 1, y0 - 1, outline);
        vline(x0 - 1, y0 - 1, y1 + 1, outline);
        hline(x0 - 1, x1 + 1, y1 + 1, frame_mid);
        vline(x1 + 1, y0 - 1, y1 + 1, frame_mid);
    }

  private:
    std::array<std::uint8_t, width * height> pixels_{};
};

// Ordered dithering between the steps of a ramp, so that gradients look smooth
// with few entries.
double bayer(int x, int y) {
    static constexpr int matrix[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (matrix[y & 3][x & 3] + 0.5) / 16.0;
}

int shade(ramp r, double t, int x, int y) {
    t = std::clamp(t, 0.0, 1.0);
    const int step = static_cast<int>(std::floor(t * (r.count - 1) + bayer(x, y)));
    return r.first + std::clamp(step, 0, r.count - 1);
}

// Brightness of a surface with the normal (nx, ny, nz), the viewer along +z
// and the light from the top left, in front.
double lighting(double nx, double ny, double nz) {
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len, ny /= len, nz /= len;
    constexpr double lx = -0.45, ly = -0.55, lz = 0.70;
    const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    // Blinn highlight: half-way between the light and the viewer.
    const double hx = lx, hy = ly, hz = lz + 1.0;
    const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double specular = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl), 24.0);
    return 0.10 + 0.72 * diffuse + 0.35 * specular;
}

// Lighting of a vertical cylinder seen from the front, at fraction u (0..1) of its width.
double cylinder(double u) {
    const double nx = std::clamp(2.0 * u - 1.0, -1.0, 1.0);
    return lighting(nx, 0.0, std::sqrt(std::max(0.0, 1.0 - nx * nx)) + 0.05);
}

bool in_ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Inside a box with rounded corners of radius r (inclusive corners).
bool in_rounded(int x, int y, int x0, int y0, int x1, int y1, int r) {
    if (x < x0 || x > x1 || y < y0 || y > y1)
        return false;
    const int cx = std::clamp(x, x0 + r, x1 - r);
    const int cy = std::clamp(y, y0 + r, y1 - r);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= (r + 0.3) * (r + 0.3);
}

// Inside the triangle (ax, ay), (bx, by), (cx, cy), either orientation,
// sampled at the pixel's centre.
bool in_triangle(double px, double py, double ax, double ay, double bx, double by, double cx,
                 double cy) {
    px += 0.5, py += 0.5;
    auto side = [&](double x0, double y0, double x1, double y1) {
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    const double d0 = side(ax, ay, bx, by), d1 = side(bx, by, cx, cy), d2 = side(cx, cy, ax, ay);
    const bool negative = d0 < 0 || d1 < 0 || d2 < 0;
    const bool positive = d0 > 0 || d1 > 0 || d2 > 0;
    return !(negative && positive);
}

// A small 5x7 capital font for the picture's own labels.
struct glyph {
    char c = ' ';
    std::array<std::string_view, 7> rows{};
};

constexpr std::array<glyph, 18> glyphs{{
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
}};

const glyph& glyph_of(char c) {
    for (const glyph& g : glyphs)
        if (g.c == c)
            return g;
    throw std::runtime_error(std::string("no glyph for '") + c + "'");
}

constexpr int glyph_advance = 6;

int label_width(std::string_view text, int scale) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * glyph_advance - 1) * scale;
}

// A label with a drop shadow; `ink_of` gives the ink of each glyph pixel
// from its row (0..7 * scale) so that a title can carry a gradient.
void draw_label(picture& pic, int x, int y, std::string_view text, int scale,
                const std::function<std::uint8_t(int, int, int)>& ink_of) {
    for (int pass = 0; pass < 2; ++pass) {
        int cx = x;
        for (char c : text) {
            const glyph& g = glyph_of(c);
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col) {
                    if (g.rows[row][col] != '#')
                        continue;
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx) {
                            const int px = cx + col * scale + sx, py = y + row * scale + sy;
                            if (pass == 0)
                                pic.set(px + 1, py + 1, label_shadow);
                            else
                                pic.set(px, py, ink_of(px, py, row * scale + sy));
                        }
                }
            cx += glyph_advance * scale;
        }
    }
}

void draw_label(picture& pic, int x, int y, std::string_view text) {
    draw_label(pic, x, y, text, 1, [](int, int, int) { return label_ink; });
}

// ---------------------------------------------------------------------------
// The parts of the picture, back to front.

void draw_background(picture& pic) {
    // A soft glow behind the stick, fading to a dark blue at the edges.
    pic.paint(0, 0, width - 1, 181, [](int x, int y) {
        const double dx = (x - stick_x) / 190.0, dy = (y - 120) / 150.0;
        const double glow = 1.0 - std::sqrt(dx * dx + dy * dy);
        return shade(background_ramp, 0.05 + 0.95 * glow * glow + 0.10 * y / 181.0, x, y);
    });
    // The band of the two bottom text rows, plain, with an edge above it.
    pic.hline(0, width - 1, 182, frame_light);
    pic.hline(0, width - 1, 183, frame_dark);
    pic.fill(0, 184, width - 1, height - 1, status_band);
}

void draw_title(picture& pic) {
    auto ink = [](int x, int y, int row) {
        return static_cast<std::uint8_t>(shade(title_ramp, 1.0 - row / 14.0 * 0.85, x, y));
    };
    const int centre = 268;
    draw_label(pic, centre - label_width("TEST", 2) / 2, 28, "TEST", 2, ink);
    draw_label(pic, centre - label_width("MANETTE", 2) / 2, 48, "MANETTE", 2, ink);
}

void draw_button_panel(picture& pic) {
    pic.sunk_frame(5, 11, 67, 58);
    pic.fill(5, 11, 67, 58, button_panel);
    draw_label(pic, 5, 1, "BOUTONS");
}

void draw_marker_square(picture& pic) {
    pic.sunk_frame(marker_left - 1, marker_top - 1, marker_right + 1, marker_bottom + 1);
    pic.fill(marker_left - 1, marker_top - 1, marker_right + 1, marker_bottom + 1, marker_ground);
    // Rings at half and full travel, dotted, then the cross-hair through the centre.
    pic.paint(marker_left, marker_top, marker_right, marker_bottom, [](int x, int y) {
        const double d = std::hypot(x - stick_x, y - marker_centre_y);
        const bool dot = ((x + y) & 1) == 0;
        if (dot && (std::fabs(d - 16.0) < 0.5 || std::fabs(d - 32.0) < 0.5))
            return int(scale_mark);
        return -1;
    });
    pic.vline(stick_x, marker_top, marker_bottom, crosshair);
    pic.hline(marker_left, marker_right, marker_centre_y, crosshair);
    // Ticks every 8 steps along the edges.
    for (int k = -32; k <= 32; k += 8) {
        const int len = k % 16 == 0 ? 3 : 2;
        pic.vline(stick_x + k, marker_top, marker_top + len - 1, scale_mark);
        pic.vline(stick_x + k, marker_bottom - len + 1, marker_bottom, scale_mark);
        pic.hline(marker_left, marker_left + len - 1, marker_centre_y + k, scale_mark);
        pic.hline(marker_right - len + 1, marker_right, marker_centre_y + k, scale_mark);
    }
    draw_label(pic, marker_right + 5, marker_top, "X/Y");
}

// The rudder: a framed horizontal track above a pair of pedals.
void draw_rudder(picture& pic) {
    pic.sunk_frame(axis3_left, axis3_top, axis3_right, axis3_bottom);
    pic.fill(axis3_left, axis3_top, axis3_right, axis3_bottom, bar_track);
    // Ticks at the centre (between columns 36 and 37) and at both ends of the travel.
    for (int x : {axis3_anchor - 1, axis3_anchor}) {
        pic.vline(x, axis3_top - 6, axis3_top - 3, label_ink);
        pic.vline(x, axis3_bottom + 3, axis3_bottom + 6, label_ink);
    }
    for (int x : {axis3_left, axis3_right}) {
        pic.vline(x, axis3_top - 4, axis3_top - 3, frame_light);
        pic.vline(x, axis3_bottom + 3, axis3_bottom + 4, frame_light);
    }
    draw_label(pic, axis3_anchor - 3, axis3_top - 15, "R");

    // Pivot bar and two pedals, lit from the top left.
    const int bar_y0 = 166, bar_y1 = 171;
    pic.paint(10, bar_y0, 64, bar_y1, [&](int x, int y) {
        return shade(metal_ramp, lighting(0.0, (y - (bar_y0 + bar_y1) / 2.0) / 3.0, 0.9), x, y);
    });
    for (int left : {8, 42}) {
        const int right = left + 24, top = 136, bottom = 163;
        // A plate seen from above its heel: narrower at the toe.
        auto inside = [&](int x, int y, int grow) {
            if (y < top - grow || y > bottom + grow)
                return false;
            const double inset = 3.0 * (bottom - y) / (bottom - top);
            return x >= left + inset - grow && x <= right - inset + grow &&
                   in_rounded(x, y, left - grow, top - grow, right + grow, bottom + grow, 3 + grow);
        };
        pic.paint(left - 1, top - 1, right + 1, bottom + 1, [&](int x, int y) {
            if (!inside(x, y, 0))
                return inside(x, y, 1) ? int(outline) : -1;
            const double u = double(x - left) / (right - left);
            double t = 0.30 + 0.55 * cylinder(u) * (1.0 - 0.35 * (y - top) / (bottom - top));
            if ((y - top) % 4 == 2 && y < bottom - 4 && x > left + 4 && x < right - 4)
                t -= 0.25;  // treads
            if (y >= bottom - 2)
                return shade(red_ramp, 0.6 * cylinder(u), x, y);  // heel stop
            return shade(plastic_ramp, t, x, y);
        });
    }
}

// The throttle: a vertical track in its housing.
void draw_throttle(picture& pic) {
    const int x0 = axis4_left - 9, x1 = axis4_right + 9, y0 = axis4_top - 6, y1 = axis4_bottom + 8;
    pic.paint(x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](int x, int y) {
        if (!in_rounded(x, y, x0, y0, x1, y1, 6))
            return in_rounded(x, y, x0 - 1, y0 - 1, x1 + 1, y1 + 1, 7) ? int(outline) : -1;
        const double u = double(x - x0) / (x1 - x0);
        return shade(housing_ramp, 0.15 + 0.75 * cylinder(u) - 0.2 * (y - y0) / (y1 - y0), x, y);
    });
    pic.sunk_frame(axis4_left, axis4_top, axis4_right, axis4_bottom);
    pic.fill(axis4_left, axis4_top, axis4_right, axis4_bottom, bar_track);
    // Scale ticks on both sides: the centre (between rows 118 and 119) longer.
    for (int y : {axis4_top, axis4_anchor - 17, axis4_anchor + 16, axis4_bottom}) {
        pic.hline(axis4_left - 6, axis4_left - 4, y, frame_dark);
        pic.hline(axis4_right + 4, axis4_right + 6, y, frame_dark);
    }
    for (int y : {axis4_anchor - 1, axis4_anchor}) {
        pic.hline(axis4_left - 7, axis4_left - 4, y, label_ink);
        pic.hline(axis4_right + 4, axis4_right + 7, y, label_ink);
    }
    draw_label(pic, (axis4_left + axis4_right) / 2 - 2, y0 - 10, "A");
}

// A hat: a round plate with four arrows pointing out, each in its own palette
// entry (up, down, left, right from `first`).
void draw_hat(picture& pic, int cx, int cy, double rx, double ry, int reach, int depth, int half,
              std::uint8_t first) {
    pic.paint(cx - int(rx) - 2, cy - int(ry) - 2, cx + int(rx) + 2, cy + int(ry) + 2,
              [&](int x, int y) {
                  if (in_ellipse(x, y, cx, cy, rx, ry)) {
                      const double nx = (x - cx) / rx, ny = (y - cy) / ry;
                      // A shallow dish: lit from the bottom right inside.
                      return shade(plastic_ramp, 0.9 - 0.35 * lighting(-nx, -ny, 1.6), x, y);
                  }
                  return in_ellipse(x, y, cx, cy, rx + 1.2, ry + 1.2) ? int(outline) : -1;
              });
    // Apex and base of each arrow, in pixel-centre coordinates.
    const double c0 = cx + 0.5, c1 = cy + 0.5;
    struct arrow {
        double ax, ay, bx, by, cx, cy;
    };
    const std::array<arrow, 4> arrows{{
        {c0, c1 - reach, c0 - half, c1 - reach + depth, c0 + half, c1 - reach + depth},
        {c0, c1 + reach, c0 - half, c1 + reach - depth, c0 + half, c1 + reach - depth},
        {c0 - reach, c1, c0 - reach + depth, c1 - half, c0 - reach + depth, c1 + half},
        {c0 + reach, c1, c0 + reach - depth, c1 - half, c0 + reach - depth, c1 + half},
    }};
    for (int i = 0; i < 4; ++i) {
        const arrow& a = arrows[i];
        pic.paint(cx - reach - 1, cy - reach - 1, cx + reach + 1, cy + reach + 1,
                  [&](int x, int y) {
                      return in_triangle(x, y, a.ax, a.ay, a.bx, a.by, a.cx, a.cy) ? first + i : -1;
                  });
    }
    pic.paint(cx - 2, cy - 2, cx + 2, cy + 2,
              [&](int x, int y) { return in_ellipse(x, y, cx, cy, 1.6, 1.6) ? int(hat_hub) : -1; });
}

void draw_round_button(picture& pic, int cx, int cy, double r, ramp colours) {
    pic.paint(
        cx - int(r) - 2, cy - int(r) - 2, cx + int(r) + 2, cy + int(r) + 2, [&](int x, int y) {
            if (in_ellipse(x, y, cx, cy, r, r * 0.8)) {
                const double nx = (x - cx) / r, ny = (y - cy) / (r * 0.8);
                return shade(colours,
                             lighting(nx, ny, std::sqrt(std::max(0.05, 1 - nx * nx - ny * ny))), x,
                             y);
            }
            return in_ellipse(x, y, cx, cy, r + 1, r * 0.8 + 1) ? int(outline) : -1;
        });
}

void draw_stick(picture& pic) {
    const int cx = stick_x;

    // Shadow on the desk.
    pic.paint(cx - 62, 174, cx + 66, 181, [&](int x, int y) {
        return in_ellipse(x, y, cx + 4, 178, 62, 4) ? shade(background_ramp, 0.02, x, y) : -1;
    });

    // Base: a flat cylinder, its top face seen from above.
    const double brx = 52, top_cy = 154, side_bottom = 170, bry = 12, bottom_ry = 8;
    pic.paint(cx - 54, 140, cx + 54, 180, [&](int x, int y) {
        const bool top = in_ellipse(x, y, cx, top_cy, brx, bry);
        const bool side = (std::fabs(x - cx) <= brx && y >= top_cy && y <= side_bottom) ||
                          in_ellipse(x, y, cx, side_bottom, brx, bottom_ry);
        if (top) {
            const double nx = (x - cx) / brx, ny = (y - top_cy) / bry;
            return shade(plastic_ramp, 0.30 + 0.45 * lighting(nx * 0.5, -1.4 + ny * 0.5, 1.0), x,
                         y);
        }
        if (side) {
            const double u = (x - (cx - brx)) / (2 * brx);
            return shade(plastic_ramp, 0.05 + 0.55 * cylinder(u) - 0.1 * (y - top_cy) / 16.0, x, y);
        }
        const bool rim = in_ellipse(x, y, cx, top_cy, brx + 1, bry + 1) ||
                         (std::fabs(x - cx) <= brx + 1 && y >= top_cy && y <= side_bottom) ||
                         in_ellipse(x, y, cx, side_bottom, brx + 1, bottom_ry + 1);
        return rim ? int(outline) : -1;
    });
    // The edge between the top face and the side.
    pic.paint(cx - 54, top_cy, cx + 54, top_cy + bry + 1, [&](int x, int y) {
        const double dx = (x - cx) / brx;
        if (std::fabs(dx) > 1.0)
            return -1;
        const double edge = top_cy + bry * std::sqrt(1 - dx * dx);
        return std::fabs(y - edge) < 0.6 ? shade(plastic_ramp, 0.55 - 0.3 * std::fabs(dx), x, y)
                                         : -1;
    });

    // Two buttons on the base and the second hat.
    draw_round_button(pic, cx - 36, 156, 4.5, red_ramp);
    draw_round_button(pic, cx - 23, 161, 4.5, red_ramp);
    draw_hat(pic, cx + 31, 155, 12, 9, 10, 5, 4, hat_first + 4);

    // Rubber boot with its folds.
    const int boot_top = 136, boot_bottom = 156;
    pic.paint(cx - 20, boot_top, cx + 20, boot_bottom, [&](int x, int y) {
        const double f = double(y - boot_top) / (boot_bottom - boot_top);
        const double half = 7.0 + 11.0 * f + 1.2 * std::sin((y - boot_top) * 1.3);
        const double dx = x + 0.5 - (cx + 0.5);
        if (std::fabs(dx) > half + 1)
            return -1;
        if (std::fabs(dx) > half)
            return int(outline);
        const double fold = 0.5 + 0.5 * std::cos((y - boot_top) * 1.3);
        return shade(rubber_ramp, 0.15 + 0.7 * cylinder(0.5 + dx / (2 * half)) * (0.5 + 0.5 * fold),
                     x, y);
    });

    // Shaft.
    pic.paint(cx - 5, 124, cx + 5, boot_top + 2, [&](int x, int y) {
        if (std::abs(x - cx) == 5)
            return int(outline);
        return shade(metal_ramp, cylinder((x - (cx - 4)) / 8.0), x, y);
    });

    // Trigger under the head, hooked towards the front.
    pic.paint(cx - 24, 100, cx - 12, 114, [&](int x, int y) {
        const bool ring =
            in_ellipse(x, y, cx - 14, 103, 9, 10) && !in_ellipse(x, y, cx - 14, 103, 4.5, 5.5);
        if (!ring || x >= cx - 13 || y < 103)
            return -1;
        return shade(red_ramp, 0.95 - 0.6 * (y - 103) / 10.0, x, y);
    });

    // Grip: a tapering cylinder with finger grooves on its left side.
    const int grip_top = 96, grip_bottom = 128;
    auto grip_edges = [&](int y, double& l, double& r) {
        const double f = double(y - grip_top) / (grip_bottom - grip_top);
        const double groove =
            y > grip_top + 4 && y < grip_bottom - 6
                ? 1.5 * (0.5 - 0.5 * std::cos((y - grip_top - 4) * 2.0 * 3.14159265 / 7.0))
                : 0.0;
        l = cx - 15.0 + 3.0 * f + groove;
        r = cx + 15.0 - 3.0 * f;
    };
    pic.paint(cx - 18, grip_top, cx + 18, grip_bottom, [&](int x, int y) {
        double l = 0, r = 0;
        grip_edges(y, l, r);
        const double px = x + 0.5;
        if (px < l - 1 || px > r + 1)
            return -1;
        if (px < l || px > r || y == grip_bottom)
            return int(outline);
        return shade(plastic_ramp, 0.05 + 0.8 * cylinder((px - l) / (r - l)), x, y);
    });
    // Head, a rounded block wider than the grip, carrying the first hat and two buttons.
    const int hx0 = cx - 22, hx1 = cx + 22, hy0 = 78, hy1 = 104;
    pic.paint(hx0 - 1, hy0 - 1, hx1 + 1, hy1 + 1, [&](int x, int y) {
        if (!in_rounded(x, y, hx0, hy0, hx1, hy1, 9))
            return in_rounded(x, y, hx0 - 1, hy0 - 1, hx1 + 1, hy1 + 1, 10) ? int(outline) : -1;
        const double nx = (x + 0.5 - cx) / 23.0, ny = (y + 0.5 - (hy0 + hy1) / 2.0) / 14.0;
        return shade(
            plastic_ramp,
            0.05 + 0.85 * lighting(nx, ny, std::sqrt(std::max(0.02, 1 - nx * nx - ny * ny))), x, y);
    });
    draw_hat(pic, cx, 91, 11, 11, 10, 5, 4, hat_first);
    draw_round_button(pic, cx - 16, 88, 3.5, red_ramp);
    draw_round_button(pic, cx + 16, 88, 3.5, red_ramp);

    // The hats' names, with a dotted lead to the second one.
    draw_label(pic, hx1 + 6, 80, "POV 1");
    for (int x = cx + 46; x <= cx + 53; x += 2)
        pic.set(x, 155, label_ink);
    draw_label(pic, cx + 56, 152, "POV 2");
}

void draw_values_panel(picture& pic) {
    const int x0 = 234, y0 = 96, x1 = 301, y1 = 135;
    pic.sunk_frame(x0, y0, x1, y1);
    pic.fill(x0, y0, x1, y1, values_panel);
    draw_label(pic, x1 - label_width("AXES", 1) + 1, y0 - 11, "AXES");
}

picture draw() {
    picture pic;
    draw_background(pic);
    draw_title(pic);
    draw_button_panel(pic);
    draw_marker_square(pic);
    draw_rudder(pic);
    draw_throttle(pic);
    draw_stick(pic);
    draw_values_panel(pic);
    return pic;
}

// ---------------------------------------------------------------------------
// PCX output: ZSoft version 5, run-length encoded, one 8-bit plane, then the
// 0Ch mark and the 256-colour palette in 8-bit components.

std::vector<std::uint8_t> encode_pcx(const picture& pic, const palette& pal) {
    pcx_fields f;
    f.xmax = width - 1;
    f.ymax = height - 1;
    f.hdpi = width;  // the screen's resolution
    f.vdpi = height;
    f.hscreen = width;
    f.vscreen = height;
    std::vector<std::uint8_t> out = pcx_header(f);
    for (int y = 0; y < height; ++y)
        pcx_encode(&pic.pixels()[static_cast<std::size_t>(y * width)], width, out);
    std::array<std::uint8_t, 768> bytes{};
    for (std::size_t i = 0; i < pal.size(); ++i) {
        bytes[i * 3] = static_cast<std::uint8_t>(std::clamp(pal[i].r, 0, 255));
        bytes[i * 3 + 1] = static_cast<std::uint8_t>(std::clamp(pal[i].g, 0, 255));
        bytes[i * 3 + 2] = static_cast<std::uint8_t>(std::clamp(pal[i].b, 0, 255));
    }
    pcx_append_palette(bytes, out);
    return out;
}

void write_file(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        throw std::runtime_error(std::string("cannot create ") + path);
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    const bool closed = std::fclose(f) == 0;
    if (written != bytes.size() || !closed)
        throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_manette OUTPUT.pcx\n");
        return 2;
    }
    try {
        const tools::picture pic = tools::draw();
        tools::write_file(argv[1], tools::encode_pcx(pic, tools::make_palette()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_manette: %s\n", e.what());
        return 1;
    }
    return 0;
}
