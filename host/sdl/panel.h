// The inspector's panel of the window as a picture, without SDL: its cells,
// its colours, and the picture kept from one frame to the next.
#pragma once

#include <string>
#include <vector>

#include "host/common/picture.h"

namespace host {

// The panel is a text screen of its own beside the tester's: two columns of
// lines side by side, each 40 cells wide, 45 rows of 8x16 cells (640x720
// pixels, the height of the default window). The inspector's lines fill the
// first column, then the second (panel_text_rows), each from its second row
// and its second cell on; headings (the lines that do not start with a
// blank) in white, the rest in light grey, as on the waiting screen. Lines
// beyond the last row of the second column are not shown.
inline constexpr int panel_column_cells = 40;
inline constexpr int panel_line_columns = 2;
inline constexpr int panel_columns = panel_line_columns * panel_column_cells;  // cells across
inline constexpr int panel_rows = 45;
inline constexpr int panel_text_columns = panel_column_cells - 2;  // a blank cell each side
inline constexpr int panel_width = panel_columns * 8;
inline constexpr int panel_height = panel_rows * 16;

// The rows of the panel in a window `h` pixels tall: all of them from 720 up
// (the panel then scaled up to the height), else as many as fit at one
// window pixel a panel pixel, so that its text never shrinks below the
// font's own 8x16; at least one.
int panel_rows_at(int h);

// Where `lines` go in a panel `rows` rows tall: its text rows (rows - 1 a
// column: the first row is a margin), those of the first column then those
// of the second, "" where no line goes. A section (the lines between two
// blank ones) that does not fit in what is left of a column starts the next
// when it fits there, so that it reads in one piece; a blank line at the
// top of a column is left out. Lines past the last text row are not shown.
std::vector<std::string> panel_text_rows(const std::vector<std::string>& lines, int rows);

// The panel's picture of `lines` (code page 437, as inspector_panel_lines
// gives them), `rows` rows tall (lines past them are not shown).
void paint_panel(const std::vector<std::string>& lines, const pixel_layout& layout,
                 packed_frame& out, int rows = panel_rows);

// The panel's picture kept from one frame to the next: the lines are set
// as they come and pictured at the next update, in the layout of then; only
// the rows of the lines that changed are painted again.
class panel_picture {
  public:
    void set(const std::vector<std::string>& lines);
    // Pictured whole at the next update (the panel was hidden).
    void forget();
    // Brings the picture up to the lines set, in `layout`, `rows` rows
    // tall; true when rows changed, those in rows().
    bool update(const pixel_layout& layout, int rows = panel_rows);

    const packed_frame& frame() const { return frame_; }
    const std::vector<row_band>& rows() const { return rows_; }

  private:
    bool dirty_ = false;                 // the lines changed since they were pictured
    std::vector<std::string> lines_;     // as set
    std::vector<std::string> pictured_;  // as frame_ shows them: its text rows
    pixel_layout layout_{};
    int frame_rows_ = panel_rows;
    packed_frame frame_{};
    std::vector<row_band> rows_;
};

}  // namespace host
