// Usage: Display d(strings, format, send); d.Draw(screen, cursor); d.Flush();
//
// What turns frames into terminal output: it keeps the screen the terminal shows as a value
// (25 rows of 80 cells, in the middle of a larger terminal, with black margins around them on
// every terminal), makes each new frame from a console screen (the 40-column title on the
// picture's columns 21-60 between black margins), and gathers only the cells that differ, with
// the cursor moves, colours and attributes they need, for one write.
// It knows the terminal by the strings of its capabilities alone, which it is given formatted
// or formats through `format`; it does no input or output of its own. For a console that counts
// the sequences it is sent as printed text (Wine's), the output can instead be cut into short
// pieces, each handed over by itself with the row it writes on; and for a console written cell by
// cell (the Windows console that shows sequences as text), the same frames go out as rows of
// cells, only those that changed, with the cursor's place left to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace terminal {

using console::Cell;

// The capabilities a display uses, as their terminfo strings without padding ("" when the
// terminal lacks one).
struct DisplayStrings {
  std::string cup, cuf, cuf1, cr, cud1;  // cursor moves
  std::string clear, ech, el, ed;        // blanking
  std::string sgr0, bold, blink, rev;    // attributes
  std::string civis, cnorm;              // cursor visibility
  bool bce = false;                      // erased cells take the background colour
  bool last_cell = true;                 // the bottom-right cell can be written without a scroll
  int colours = 0;                       // 16, 8, or 0: how many of `setaf` there are
  std::string setaf[16];                 // by terminal colour
  std::string setab[8];
};

// Where the console's cursor is, from 1, and whether it is shown.
struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = false;
};

class Display {
 public:
  // Formats the parametrised capability `form` with `first` (and `second`, for cup).
  using Format = std::function<std::string(const std::string& form, int first, int second)>;
  // Sends gathered output to the terminal.
  using Send = std::function<void(std::string_view bytes)>;

  // Sends one piece of output that writes on row `row` (from 1).
  using SendPiece = std::function<void(int row, std::string_view bytes)>;

  Display(DisplayStrings strings, Format format, Send send);
  // Output in pieces of at most `max_piece` characters, sequences counted: each piece that
  // writes cells begins with a cup to its first cell and writes on that row alone; a mode
  // (the cursor shown or hidden) that no longer fits goes in a piece of its own. Every cell
  // move is a cup, and the cursor, when shown, is placed by a piece of its own after a frame.
  Display(DisplayStrings strings, Format format, std::size_t max_piece, SendPiece send);

  // Sends frame row `row` (from 1): its 80 cells, character bytes and attribute bytes.
  using SendRow = std::function<void(int row, const Cell* cells)>;
  // Output as cells: each frame row that changed is handed over whole; nothing is gathered,
  // and where the cursor goes is told by `Cursor`.
  explicit Display(SendRow send);
  // Where the frame's cursor stands (row and column of the 80x25 frame, from 1) and whether it
  // is shown, after the last `Draw` or `Notice`.
  const CursorState& Cursor() const { return cursor_; }
  // Where the picture stands in the terminal: the rows above it and the columns on its left.
  int Top() const { return top_; }
  int Left() const { return left_; }
  // Whether the notice is what the terminal shows.
  bool NoticeShown() const { return notice_width_ != 0; }

  // Tells the terminal's size (80x25 until told): a terminal at least that large shows the
  // picture in its middle, the half cell left over above and on the left; a new size is drawn
  // anew.
  void Resize(int width, int height);
  // Gathers the update that brings the terminal to `screen` and `cursor`.
  void Draw(const console::Screen& screen, const CursorState& cursor);
  // Gathers the notice shown while the terminal (`width` x `height`) is smaller than 80x25,
  // once for each size.
  void Notice(int width, int height);
  // Forgets what the terminal shows: the next `Draw` clears it and draws everything. With
  // `modes_lost` the pen, the cursor's place and its visibility are not known either (the
  // terminal was given back and taken over again).
  void Invalidate(bool modes_lost);
  // Gathers `bytes` as they are.
  void Put(std::string_view bytes);
  // Sends what has been gathered.
  void Flush();

 private:
  // How an attribute byte is shown: terminal colours (-1: none set), bold, blink, reverse, and
  // whether its glyphs cannot be seen (drawn as spaces).
  struct Style {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool blank = false;
  };
  struct Glyph {
    char bytes[4];
    std::uint8_t size;
  };

  void PutGlyph(const Cell& cell);  // its glyph in UTF-8, or a space where it cannot be seen
  // `form` formatted for `count` (cuf, ech), and cup for a cell of the 80x25 screen (rows and
  // columns from 1): each formatted the first time it is sent, then kept in `cache`, `cup_`.
  const std::string& Counted(std::vector<std::string>& cache, const std::string& form, int count);
  const std::string& CursorTo(int row, int col);
  void MoveTo(int row, int col);
  void SetPen(std::uint8_t attr);
  void ClearAll();
  // Whether `cell` can be made by erasing: a blank whose style is only colours, on a terminal
  // whose erased cells take the background colour.
  bool Erasable(const Cell& cell) const;
  // Whether erasing with `cell` past the picture (el, ed) leaves the margins as they must be:
  // there are none, or it is as black.
  bool ErasesAsMargin(const Cell& cell) const;
  // After a clear: the margins around the picture written as black spaces, where the clear
  // did not leave them so.
  void DrawMargins();
  // Gathers `count` black spaces from terminal row `row`, column `col` (from 0).
  void PutMarginRun(int row, int col, int count);
  // Where the run of one erasable blank that ends the frame begins (row * 80 + column, from
  // 0); 2000 when there is none or nothing to erase it with.
  int BlankTail() const;
  // Gathers the changed cells of frame row `row` (from 0); false once it has erased from a
  // cell at or after `tail` to the end of the screen.
  bool DrawRow(int row, int tail);
  void PlaceCursor(const CursorState& cursor, int offset, int width);
  // Makes the frame of `screen`; the column offset of its first column.
  int Compose(const console::Screen& screen);
  // As cells: hands over the frame rows that differ from what is shown.
  void SendRows();
  // With pieces: sends the piece gathered so far and begins one on row `row`.
  void StartPiece(int row);
  // With pieces: how many characters the piece gathered so far holds.
  std::size_t PieceChars() const;
  // With pieces: whether the piece gathered so far ends on a blank it writes.
  bool EndsOnBlank() const;
  // Gathers a mode sequence (civis, cnorm): with pieces, in a piece of its own when it does not
  // fit in the one gathered so far.
  void PutMode(const std::string& mode);

  DisplayStrings s_;
  Format format_;
  Send send_;
  std::size_t max_piece_ = 0;  // with pieces: the most characters of one, 0 without
  SendPiece send_piece_;
  SendRow send_row_;
  CursorState cursor_;           // where the last frame's cursor stands
  int piece_row_ = 1;            // the row the piece gathered so far writes on
  unsigned pieces_started_ = 0;  // counts the pieces begun, to see whether any came since ...
  unsigned cursor_piece_ = 0;    // ... the cursor was placed
  int cursor_row_ = 0, cursor_col_ = 0;  // where it was placed
  Style styles_[256];
  Glyph glyphs_[256];                         // UTF-8 of each character byte
  std::vector<std::string> cup_, cuf_, ech_;  // formatted moves and erasures, as first sent

  Cell shown_[console::kRows][console::kMaxColumns];
  Cell frame_[console::kRows][console::kMaxColumns];
  bool all_ = true;          // the terminal shows nothing known: every cell is to be sent
  bool full_redraw_ = true;  // clear and draw everything at the next `Draw`
  int notice_width_ = 0;     // the size the notice shows, 0 when it is not shown
  int notice_height_ = 0;
  int at_row_ = 0, at_col_ = 0;  // where the cursor is, 0 when not known
  int pen_ = -1;                 // the attribute byte the terminal writes in, -1 after sgr0
  bool cursor_shown_ = false;
  int width_ = console::kMaxColumns, height_ = console::kRows;  // the terminal's size
  int top_ = 0, left_ = 0;  // where the picture stands: the cells above it and on its left
  // Whether the picture's bottom-right cell cannot be written without a scroll: it is the
  // terminal's and the terminal scrolls there.
  bool corner_scrolls_ = false;

  char out_[64 * 1024];
  std::size_t out_size_ = 0;
};

}  // namespace terminal
