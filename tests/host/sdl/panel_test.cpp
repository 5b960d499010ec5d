// The inspector's panel beside the screen: where it goes in the window, its
// picture in the ROM font, and a presenter that draws it only when its lines
// change, only the rows they changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "host/sdl/display.h"
#include "platform/fonts.h"

namespace {

using host::row_band;
using host::screen_rect;

struct split_case {
    const char* what;
    int w, h;
    bool panel;
    screen_rect screen, panel_area;
};

void PrintTo(const split_case& c, std::ostream* os) {
    *os << c.what;
}

class SplitWindow : public ::testing::TestWithParam<split_case> {};

TEST_P(SplitWindow, PutsThePanelAtTheRightInItsShapeAndTheScreenInTheRest) {
    const split_case& c = GetParam();
    host::window_areas a = host::split_window(c.w, c.h, c.panel);
    EXPECT_EQ(a.screen, c.screen);
    EXPECT_EQ(a.panel, c.panel_area);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SplitWindow,
    ::testing::Values(
        split_case{"no panel: all of it the screen", 960, 720, false, {0, 0, 960, 720}, {}},
        split_case{"the default window and its panel pixel for pixel",
                   1600,
                   720,
                   true,
                   {0, 0, 960, 720},
                   {960, 0, 640, 720}},
        // Below 720 the panel keeps its 640 pixels: the screen keeps its 320x200.
        split_case{
            "--scale 1 with the panel", 960, 200, true, {0, 0, 320, 200}, {320, 0, 640, 200}},
        split_case{
            "narrower than the panel: all of it the panel", 50, 720, true, {}, {0, 0, 50, 720}},
        split_case{"an empty window", 0, 0, true, {}, {}}));

TEST(PanelWidth, IsThePanelsShapeAtTheWindowsHeight) {
    EXPECT_EQ(host::panel_width_at(720), 640);
    EXPECT_EQ(host::panel_width_at(1440), 1280);
    // Below its full height the panel keeps its width and shows fewer rows:
    // its text never shrinks below the font's 8x16.
    EXPECT_EQ(host::panel_width_at(200), 640);
    EXPECT_EQ(host::panel_width_at(719), 640);
    EXPECT_EQ(host::panel_width_at(1), 640);
    EXPECT_EQ(host::panel_rows_at(720), host::panel_rows);
    EXPECT_EQ(host::panel_rows_at(1440), host::panel_rows);
    EXPECT_EQ(host::panel_rows_at(240), 15);
    EXPECT_EQ(host::panel_rows_at(719), 44);
    EXPECT_EQ(host::panel_rows_at(1), 1);
    EXPECT_EQ(host::panel_width_at(0), 0);
}

// The pixel at (x, y) of a picture.
std::uint32_t at(const host::packed_frame& f, int x, int y) {
    return f.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) +
                    static_cast<std::size_t>(x)];
}

// Cell (column, row) of the panel holds character `c` in `ink` on black.
void expect_glyph(const host::packed_frame& f, int column, int row, unsigned char c,
                  std::uint32_t ink) {
    const std::uint8_t* glyph = platform::font_8x16_table + 16 * c;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(at(f, column * 8 + x, row * 16 + y),
                      (glyph[y] >> (7 - x) & 1) != 0 ? ink : 0u)
                << "character " << int{c} << " at " << column << "," << row << " pixel " << x << ","
                << y;
}

TEST(PaintPanel, WritesTheLinesInTheRomFontHeadingsInWhite) {
    const host::pixel_layout layout{};  // black packs to 0
    std::vector<std::string> lines = {"Port 200h", " axis 1 \xDB\xB0"};
    lines.push_back(std::string(50, 'X'));  // longer than the panel is wide
    lines.resize(100, "#");                 // more than its two columns hold
    host::packed_frame f;
    host::paint_panel(lines, layout, f);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 720);
    const std::uint32_t white = layout.pack(0xFF, 0xFF, 0xFF);
    const std::uint32_t grey = layout.pack(0xAA, 0xAA, 0xAA);
    // From the second row and column on: the first row and column stay black.
    expect_glyph(f, 0, 1, ' ', 0);
    expect_glyph(f, 1, 1, 'P', white);
    expect_glyph(f, 9, 1, 'h', white);
    expect_glyph(f, 2, 2, 'a', grey);
    expect_glyph(f, 9, 2, 0xDB, grey);
    expect_glyph(f, 10, 2, 0xB0, grey);
    expect_glyph(f, 38, 3, 'X', white);
    expect_glyph(f, 39, 3, ' ', 0);  // cut: a blank column at the right
    expect_glyph(f, 1, 44, '#', white);
    // The second column goes on from its own second row and cell, up to its
    // last row; the rest is not shown.
    expect_glyph(f, 40, 1, ' ', 0);
    expect_glyph(f, 41, 1, '#', white);
    expect_glyph(f, 41, 44, '#', white);
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(at(f, x, y), 0u) << "the first row at " << x << "," << y;
}

// A presenter that keeps what it was asked to draw.
class kept_presenter final : public host::presenter {
  public:
    struct drawing {
        bool screen_changed = false;
        bool panel_shown = false;
        bool panel_changed = false;
        bool whole = false;
        std::vector<row_band> panel_rows;
        host::packed_frame panel;
    };
    std::vector<drawing> drawings;

  protected:
    host::pixel_layout layout() override { return {}; }
    void draw(const host::drawn_picture& screen, const host::drawn_picture& panel,
              bool whole) override {
        drawing d;
        d.screen_changed = screen.changed;
        d.panel_shown = panel.frame != nullptr;
        d.panel_changed = panel.changed;
        d.whole = whole;
        if (panel.frame != nullptr) {
            d.panel_rows = *panel.rows;
            d.panel = *panel.frame;
        }
        drawings.push_back(std::move(d));
    }
};

TEST(PresenterPanel, IsDrawnWhenItsLinesChangeOnlyTheirRowsAndWholeWhenItComesOrGoes) {
    const std::vector<std::uint8_t> cells(4000, 0x07);
    std::vector<std::string> lines = {"Device: stick", " axis 1      0", " axis 2      0"};
    auto painted = [](const std::vector<std::string>& l) {
        host::packed_frame f;
        host::paint_panel(l, {}, f);
        return f;
    };
    kept_presenter p;
    ASSERT_TRUE(p.present_cells(cells, false));
    EXPECT_FALSE(p.drawings.back().panel_shown);

    p.set_panel(&lines);
    ASSERT_TRUE(p.present_cells(cells, false));
    {
        const auto& d = p.drawings.back();
        EXPECT_TRUE(d.panel_shown && d.panel_changed && d.whole);
        EXPECT_FALSE(d.screen_changed);
        EXPECT_EQ(d.panel_rows, (std::vector<row_band>{{0, 720}}));
        EXPECT_TRUE(d.panel == painted(lines));
    }
    // The same lines again, once a frame: nothing to draw.
    p.set_panel(&lines);
    EXPECT_FALSE(p.present_cells(cells, false));

    // Line 2 changes: only its row of cells (the panel's fourth, after the
    // margin and lines 0 and 1) is drawn again.
    lines[2] = " axis 2  -1234";
    p.set_panel(&lines);
    ASSERT_TRUE(p.present_cells(cells, false));
    {
        const auto& d = p.drawings.back();
        EXPECT_TRUE(d.panel_changed);
        EXPECT_FALSE(d.whole || d.screen_changed);
        EXPECT_EQ(d.panel_rows, (std::vector<row_band>{{3 * 16, 4 * 16}}));
        EXPECT_TRUE(d.panel == painted(lines));
    }
    // Fewer lines (a device gone): the rows of those that went are cleared.
    const std::vector<std::string> fewer = {lines[0]};
    p.set_panel(&fewer);
    ASSERT_TRUE(p.present_cells(cells, false));
    EXPECT_EQ(p.drawings.back().panel_rows, (std::vector<row_band>{{2 * 16, 4 * 16}}));
    EXPECT_TRUE(p.drawings.back().panel == painted(fewer));
    p.set_panel(&lines);
    ASSERT_TRUE(p.present_cells(cells, false));
    EXPECT_TRUE(p.drawings.back().panel == painted(lines));
    // A window that needs drawing again gets the panel as it is.
    ASSERT_TRUE(p.present_cells(cells, true));
    EXPECT_TRUE(p.drawings.back().whole && p.drawings.back().panel_shown);
    EXPECT_FALSE(p.drawings.back().panel_changed);

    p.set_panel(nullptr);
    ASSERT_TRUE(p.present_cells(cells, false));
    EXPECT_TRUE(p.drawings.back().whole);
    EXPECT_FALSE(p.drawings.back().panel_shown);
    EXPECT_FALSE(p.present_cells(cells, false));

    // Shown again: pictured whole, though its lines are the last ones shown.
    p.set_panel(&lines);
    ASSERT_TRUE(p.present_cells(cells, false));
    EXPECT_EQ(p.drawings.back().panel_rows, (std::vector<row_band>{{0, 720}}));
    EXPECT_TRUE(p.drawings.back().whole);
}

// In a window under 720 pixels the panel is fewer rows at the font's own
// size: the lines past them are not painted, and a change of height paints
// it whole again.
TEST(PanelPicture, FewerRowsAtTheFontsOwnSize) {
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i)
        lines.push_back("line " + std::to_string(i));
    host::packed_frame f;
    host::paint_panel(lines, {}, f, host::panel_rows_at(240));
    EXPECT_EQ(f.width, host::panel_width);
    EXPECT_EQ(f.height, 240);
    // Fourteen lines a column: the fifteenth goes on in the second.
    const std::uint32_t white = host::pixel_layout{}.pack(0xFF, 0xFF, 0xFF);
    expect_glyph(f, 7, 14, '3', white);   // line 13
    expect_glyph(f, 47, 1, '4', white);   // line 14
    expect_glyph(f, 47, 14, '7', white);  // line 27, the last shown
    host::panel_picture p;
    p.set(lines);
    ASSERT_TRUE(p.update({}, 15));
    EXPECT_TRUE(p.frame().pixels == f.pixels);
    EXPECT_FALSE(p.update({}, 15));
    ASSERT_TRUE(p.update({}, host::panel_rows));
    EXPECT_EQ(p.frame().height, host::panel_height);
    EXPECT_EQ(p.rows(), (std::vector<row_band>{{0, host::panel_height}}));
    host::packed_frame full;
    host::paint_panel(lines, {}, full);
    EXPECT_TRUE(p.frame().pixels == full.pixels);
    expect_glyph(full, 7, 15, '4', white);  // all thirty in the first column
    expect_glyph(full, 47, 1, ' ', 0);
}

// The panel's lines in its two columns: a section (lines between blank
// ones) in one piece where it fits, no blank line at a column's top.
TEST(PanelTextRows, KeepSectionsWholeInAColumn) {
    using lines = std::vector<std::string>;
    const struct {
        const char* what;
        lines in;
        int rows;
        lines out;
    } rows[] = {
        {"all in the first column",
         {"a", " 1", "", "b"},
         6,
         {"a", " 1", "", "b", "", "", "", "", "", ""}},
        {"a section that would straddle the columns starts the second",
         {"a", " 1", "", "b", " 1", " 2"},
         5,
         {"a", " 1", "", "", "b", " 1", " 2", ""}},
        {"the blank before a column's top left out",
         {"a", " 1", " 2", " 3", "", "b"},
         5,
         {"a", " 1", " 2", " 3", "b", "", "", ""}},
        {"a section longer than a column goes on in the next",
         {"a", " 1", " 2", " 3", " 4", " 5"},
         5,
         {"a", " 1", " 2", " 3", " 4", " 5", "", ""}},
        {"past the second column, nothing",
         {"a", " 1", " 2", " 3", " 4"},
         3,
         {"a", " 1", " 2", " 3"}},
        {"a panel of one row has no room for a line", {"a"}, 1, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(host::panel_text_rows(r.in, r.rows), r.out) << r.what;
}

// The desktop's scale factor from the toolkits' variables, and the window's
// default scale with it.
TEST(DesktopScale, FromTheToolkitsVariables) {
    struct row {
        const char* gdk;
        const char* qt;
        int factor;
    };
    const row rows[] = {
        {nullptr, nullptr, 1}, {"2", nullptr, 2}, {"2", "3", 2},     {nullptr, "1.5", 2},
        {nullptr, "1.25", 1},  {"1.5", "2", 2},   {"0", nullptr, 1}, {"9", nullptr, 1},
        {"x", "", 1},          {"", "4", 4},      {"3", nullptr, 3},
    };
    for (const row& r : rows)
        EXPECT_EQ(host::desktop_scale_factor(r.gdk, r.qt), r.factor)
            << (r.gdk ? r.gdk : "-") << " " << (r.qt ? r.qt : "-");
    EXPECT_EQ(host::default_window_scale(1), 3);
    EXPECT_EQ(host::default_window_scale(2), 6);
    EXPECT_EQ(host::default_window_scale(4), 12);
}

}  // namespace
