// The display: what it sends for a frame against the one before, on terminals described by
// capability strings that read plainly in the expected output ("@row,col;" is a cup, from 1).
#include "terminal/display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

namespace {

using console::MakeAttribute;
using console::Screen;
using terminal::CursorState;
using terminal::DisplayStrings;

// The attribute byte has the foreground in its low four bits and the background above them.
constexpr std::uint8_t kGrey = 0x07;  // light grey on black

// A terminal like xterm: 16 colours, blanks that take the background colour, every erasure.
DisplayStrings Xterm() {
  DisplayStrings s;
  // The strings with parameters hold only their names here, and `Format` below recognises them by
  // that name. The others are sent as they stand, each ending in ";" so that the expected output
  // can be read piece by piece.
  s.cup = "cup";
  s.cuf = "cuf";
  s.cuf1 = "c1;";
  s.cr = "CR;";
  s.cud1 = "LF;";
  s.clear = "CLEAR;";
  s.ech = "ech";
  s.el = "EL;";
  s.ed = "ED;";
  s.sgr0 = "0;";
  s.bold = "B;";
  s.blink = "K;";
  s.rev = "R;";
  s.civis = "HIDE;";
  s.cnorm = "SHOW;";
  // With this set an erased cell takes the current background, so erasing can replace written
  // blanks. `Screen8` turns it off, and there blanks have to be written.
  s.bce = true;
  s.colours = 16;
  // The index is the terminal's colour number, not the PC's. The two swap red and blue: PC red 4
  // is terminal 1, and PC yellow 14 is 8 + 6, which becomes 8 + 3 = 11.
  for (int i = 0; i < 16; ++i) s.setaf[i] = "F" + std::to_string(i) + ";";
  for (int i = 0; i < 8; ++i) s.setab[i] = "G" + std::to_string(i) + ";";
  return s;
}

// A terminal like screen: 8 colours, blanks in the default colours, no ech, el or ed.
DisplayStrings Screen8() {
  DisplayStrings s = Xterm();
  s.bce = false;
  s.ech = s.el = s.ed = "";
  s.colours = 8;
  // Only foregrounds 0 to 7 remain, so a bright colour has to be made from bold and its dark
  // partner.
  for (int i = 8; i < 16; ++i) s.setaf[i] = "";
  return s;
}

// A terminal without colours, like vt100.
DisplayStrings Mono() {
  // Starts from the 8-colour terminal, so the lack of erasures carries over. Bold, blink and
  // reverse are left to tell attributes apart.
  DisplayStrings s = Screen8();
  s.colours = 0;
  for (auto& f : s.setaf) f = "";
  for (auto& b : s.setab) b = "";
  return s;
}

// Fills in the parameters of a capability. Rows and columns arrive counted from 0 and are written
// from 1, so cup with 2 and 4 gives "@3,5;". The one-parameter forms ignore `second`. Any other
// form comes out with a "?", which makes it stand out in a failed comparison.
std::string Format(const std::string& form, int first, int second) {
  if (form == "cup")
    return "@" + std::to_string(first + 1) + "," + std::to_string(second + 1) + ";";
  if (form == "cuf") return ">" + std::to_string(first) + ";";
  if (form == "ech") return "X" + std::to_string(first) + ";";
  return "?" + form + ";";
}

// A display joined to a string that collects its output, and the screen it has to show. The
// callback holds `this`, so a rig must stay where it was built.
struct Rig {
  explicit Rig(const DisplayStrings& strings)
      : display(strings, Format, [this](std::string_view bytes) { sent += bytes; }) {
    screen.Reset(80, kGrey);
  }
  // What the display sends to show `screen` now.
  std::string Draw(const CursorState& cursor = {}) {
    // Emptied first, so that the result is the output of this frame alone.
    sent.clear();
    display.Draw(screen, cursor);
    display.Flush();
    return sent;
  }
  // Writes into one row without wrapping, so the caller keeps the text within the screen's width.
  // Rows and columns count from 1, and each byte is a code page 437 character.
  void Text(int row, int col, std::string_view text, std::uint8_t attr = kGrey) {
    for (char ch : text) screen.At(row, col++) = console::Cell{static_cast<std::uint8_t>(ch), attr};
  }

  // Declared before `display`, whose callback appends to it, so the string is built first and
  // destroyed last.
  std::string sent;
  terminal::Display display;
  Screen screen;
};

// A step from one screen to the next, with the exact bytes that must be sent for the difference.
struct Case {
  const char* name;
  std::function<void(Rig&)> before;  // the screen the terminal shows
  std::function<void(Rig&)> after;   // the screen to show
  std::string sent;
};

void Check(const DisplayStrings& strings, const Case& c) {
  Rig rig(strings);
  c.before(rig);
  // This frame brings the terminal to the `before` screen. Its output is dropped, but it also
  // leaves a pen and a cursor position behind, on which the expected bytes of the second frame
  // depend.
  rig.Draw();
  c.after(rig);
  EXPECT_EQ(rig.Draw(), c.sent) << c.name;
}

const auto kNothing = [](Rig&) {};

TEST(DisplayFirstFrame, ClearsInTheMarginsColoursOrWritesEveryCell) {
  Rig xterm(Xterm());
  // The colours go out before the clear, because the erased cells take them. That already shows a
  // blank grey screen, so no cell follows.
  EXPECT_EQ(xterm.Draw(), "0;F7;G0;CLEAR;");
  EXPECT_EQ(xterm.Draw(), "") << "nothing changed";

  // Without blanks in the background colour every cell is written, in its colours.
  Rig screen(Screen8());
  // Here the clear cannot give the cells their colours, so it comes before the colours and all 80
  // x 25 blanks are written. Row 1 needs no cup, but each later row does, as the cursor's place is
  // unknown after column 80.
  std::string all = "0;CLEAR;F7;G0;" + std::string(80, ' ');  // the clear leaves the cursor home
  for (int r = 2; r <= 25; ++r) all += "@" + std::to_string(r) + ",1;" + std::string(80, ' ');
  EXPECT_EQ(screen.Draw(), all);
}

TEST(DisplayMoves, ThePlainestMoveForEachCell) {
  const Case cases[] = {
      {"the next cell needs no move", kNothing, [](Rig& r) { r.Text(3, 5, "AB"); }, "@3,5;AB"},
      {"unchanged cells in the pen between are written again", [](Rig& r) { r.Text(3, 5, "ABC"); },
       [](Rig& r) { r.Text(3, 5, "xBy"); }, "@3,5;xBy"},
      {"a longer gap is cuf", [](Rig& r) { r.Text(3, 5, "ABCDEF"); },
       [](Rig& r) {
         // After x in column 5 the cursor stands in column 6, so reaching column 10 takes a cuf of
         // 4.
         r.Text(3, 5, "x");
         r.Text(3, 10, "y");
       },
       "@3,5;x>4;y"},
      {"one cell in another colour is cuf1",
       [](Rig& r) {
         r.Text(3, 5, "A");
         // The first frame ends with this yellow on red pen, which is why the second one has to
         // send F7 and G0 before x. Writing B again would need two colour changes, so it is
         // stepped over.
         r.Text(3, 6, "B", MakeAttribute(14, 4));
       },
       [](Rig& r) {
         r.Text(3, 5, "x");
         r.Text(3, 7, "y");
       },
       "@3,5;F7;G0;xc1;y"},
      {"the start of the next row is cr and cud1", kNothing,
       [](Rig& r) {
         // Column 79 and not 80: after A the cursor is still inside the row, so cr and cud1 lead
         // surely to the start of row 4.
         r.Text(3, 79, "A");
         r.Text(4, 1, "B");
       },
       "@3,79;ACR;LF;B"},
      {"after the last column the cursor's place is not known", kNothing,
       [](Rig& r) {
         // After the last column a terminal may hold the cursor there or have wrapped it, so only
         // a cup is sure.
         r.Text(3, 80, "A");
         r.Text(4, 1, "B");
       },
       "@3,80;A@4,1;B"},
      {"another row is cup", kNothing,
       [](Rig& r) {
         r.Text(3, 5, "A");
         r.Text(9, 5, "B");
       },
       "@3,5;A@9,5;B"},
      {"the 40-column screen stands on columns 21-60", kNothing,
       [](Rig& r) {
         // Screen column 1 is terminal column 21 and column 40 is 60. The clear left the cursor at
         // home, so a cuf of 20 reaches the first cell.
         r.screen.Reset(40, kGrey);
         r.Text(1, 1, "A");
         r.Text(2, 40, "B");
       },
       ">20;A@2,60;B"},
  };
  for (const Case& c : cases) Check(Xterm(), c);
}

TEST(DisplayAttributes, ColoursBlinkAndTheFallbacks) {
  // Becomes F11 and G1 on 16 colours, bold with F3 and G1 on 8, and bold with reverse without
  // colours.
  const auto yellow_on_red = MakeAttribute(14, 4);
  const Case cases[] = {
      {"colours change without a reset", kNothing,
       [&](Rig& r) {
         r.Text(3, 5, "A", yellow_on_red);
         r.Text(3, 6, "B");
       },
       "@3,5;F11;G1;AF7;G0;B"},
      {"blink is cleared by sgr0, and the colours set again", kNothing,
       [](Rig& r) {
         // Only sgr0 ends the blinking, and it drops the colours with it, so F11 and G1 are sent
         // again although they are the same for both cells.
         r.Text(3, 5, "A", MakeAttribute(14, 4, true));
         r.Text(3, 6, "B", MakeAttribute(14, 4));
       },
       "@3,5;K;F11;G1;A0;F11;G1;B"},
  };
  for (const Case& c : cases) Check(Xterm(), c);

  // Bold, too, is ended by sgr0, so going from colour 14 to 6 repeats F3 and G1. Black on black
  // cannot be seen, so its character is sent as a blank in the pen already set, with no colour
  // change.
  const Case eight[] = {
      {"bright foregrounds are bold", kNothing,
       [&](Rig& r) {
         r.Text(3, 5, "A", yellow_on_red);
         r.Text(3, 6, "B", MakeAttribute(6, 4));
       },
       "@3,5;B;F3;G1;A0;F3;G1;B"},
      {"black on black is a space in grey on black", [](Rig& r) { r.Text(3, 5, "x"); },
       [](Rig& r) { r.Text(3, 5, "A", MakeAttribute(0, 0)); }, "@3,5; "},
  };
  for (const Case& c : eight) Check(Screen8(), c);

  const Case mono[] = {
      {"a background is reverse, a bright foreground bold", kNothing,
       [&](Rig& r) { r.Text(3, 5, "A", yellow_on_red); }, "@3,5;B;R;A"},
  };
  for (const Case& c : mono) Check(Mono(), c);
}

TEST(DisplayErasing, BlankRunsWhereTheyTakeTheBackground) {
  // Rows 5 and 6 full, so that nothing blank ends the screen from row 5 on.
  const auto row_of_x = [](Rig& r) {
    r.Text(5, 1, std::string(80, 'x'));
    r.Text(6, 1, std::string(80, 'x'));
  };
  // From column 10, 71 blanks reach column 80 and become one EL, while 21 stop at column 30 and
  // become an ech of 21. Three blanks are simply written, and so is a blinking run of any length
  // here.
  const Case cases[] = {
      {"to the end of the row", row_of_x, [](Rig& r) { r.Text(5, 10, std::string(71, ' ')); },
       "@5,10;EL;"},
      {"a long run inside a row", row_of_x, [](Rig& r) { r.Text(5, 10, std::string(21, ' ')); },
       "@5,10;X21;"},
      {"a short run is written", row_of_x, [](Rig& r) { r.Text(5, 10, "   "); }, "@5,10;   "},
      {"a blinking run is written", row_of_x,
       [](Rig& r) { r.Text(5, 10, std::string(21, ' '), MakeAttribute(7, 0, true)); },
       "@5,10;K;" + std::string(21, ' ')},
      {"the end of the screen at once",
       [](Rig& r) {
         for (int row = 20; row <= 25; ++row) r.Text(row, 1, std::string(80, 'x'));
       },
       [](Rig& r) {
         // Six blank rows down to the bottom give a single ED at the first of them, not one EL a
         // row.
         for (int row = 20; row <= 25; ++row) r.Text(row, 1, std::string(80, ' '));
       },
       "@20,1;ED;"},
  };
  for (const Case& c : cases) Check(Xterm(), c);
  // Without blanks in the background colour, blanks are written.
  Check(Screen8(),
        {"a long run, written", row_of_x, [](Rig& r) { r.Text(5, 10, std::string(21, ' ')); },
         "@5,10;" + std::string(21, ' ')});
}

TEST(DisplayEdges, TheLastCellTheCursorTheNoticeAndARedraw) {
  // Where writing the bottom-right cell would scroll the screen, it is left alone.
  DisplayStrings scrolls = Xterm();
  // B would stand in row 25, column 80, so only A is expected.
  scrolls.last_cell = false;
  Check(scrolls, {"the last cell", kNothing, [](Rig& r) { r.Text(25, 79, "AB"); }, "@25,79;A"});

  Rig rig(Xterm());
  rig.Draw();
  rig.Text(21, 13, "3");
  // Writing the 3 in column 13 leaves the cursor in column 14, where it is wanted, so only its
  // showing is sent.
  EXPECT_EQ(rig.Draw({21, 14, true}), "@21,13;3SHOW;") << "the cursor after the answer";
  EXPECT_EQ(rig.Draw({21, 14, true}), "");
  EXPECT_EQ(rig.Draw({21, 14, false}), "HIDE;");

  // The notice, once per size, and the whole screen after it.
  rig.sent.clear();
  // The text has 58 characters and is centred: on 60 columns it starts in column 2, on row 10 of
  // 20.
  rig.display.Notice(60, 20);
  rig.display.Flush();
  EXPECT_EQ(rig.sent,
            "0;F7;G0;CLEAR;@10,2;Il terminale deve avere almeno 80x25 caratteri (ora 60x20)");
  rig.sent.clear();
  // The same size again sends nothing, so a repeated call does not make the notice flicker.
  rig.display.Notice(60, 20);
  rig.display.Flush();
  EXPECT_EQ(rig.sent, "");
  rig.sent.clear();
  // On 30 columns the text breaks after "almeno": the first part fills all 30 columns, and the
  // second, 27 long, starts in column 2 of the next row.
  rig.display.Notice(30, 20);
  rig.display.Flush();
  EXPECT_EQ(rig.sent,
            "0;F7;G0;CLEAR;@10,1;Il terminale deve avere almeno@11,2;80x25 caratteri (ora 30x20)");
  EXPECT_EQ(rig.Draw(), "0;F7;G0;CLEAR;@21,13;3");

  // Once the terminal was given back and taken over, the pen and the cursor are set again.
  rig.Draw({21, 14, true});
  // After this nothing the display knew of the terminal counts: the screen is cleared and written
  // again, and the cursor shown again, although neither had changed.
  rig.display.Invalidate(true);
  EXPECT_EQ(rig.Draw({21, 14, true}), "0;F7;G0;CLEAR;@21,13;3SHOW;");
}

TEST(DisplayLargerTerminal, ThePictureInTheMiddleBetweenBlackMargins) {
  // With blanks in the background colour the clear makes the margins; everything of the
  // picture moves by the half of what is left over, rounded down.
  Rig xterm(Xterm());
  xterm.display.Resize(83, 28);
  EXPECT_EQ(xterm.Draw(), "0;F7;G0;CLEAR;");
  xterm.Text(1, 1, "A");
  EXPECT_EQ(xterm.Draw({1, 2, true}), "@2,2;ASHOW;");
  // At 80x25 again, the picture in the corner.
  xterm.display.Resize(80, 25);
  EXPECT_EQ(xterm.Draw({1, 2, true}), "0;F7;G0;CLEAR;A");

  // Without them the margins are written, as black spaces, around the picture's cells.
  Rig screen(Screen8());
  screen.display.Resize(82, 27);
  std::string all = "0;CLEAR;@1,1;F7;G0;" + std::string(82, ' ');
  for (int r = 2; r <= 26; ++r)
    all += "@" + std::to_string(r) + ",1; @" + std::to_string(r) + ",82; ";
  all += "@27,1;" + std::string(82, ' ');
  for (int r = 2; r <= 26; ++r) all += "@" + std::to_string(r) + ",2;" + std::string(80, ' ');
  EXPECT_EQ(screen.Draw(), all);

  // Where writing the terminal's bottom-right cell scrolls, it is left alone.
  DisplayStrings scrolls = Screen8();
  scrolls.last_cell = false;
  Rig corner(scrolls);
  corner.display.Resize(80, 26);
  EXPECT_EQ(corner.Draw().substr(0, 21), "0;CLEAR;@26,1;F7;G0;" + std::string(1, ' '));
  EXPECT_EQ(corner.sent.find("@26,1;F7;G0;" + std::string(79, ' ') + "@"), 8u);
  corner.Text(25, 80, "Z");
  EXPECT_EQ(corner.Draw(), "@25,80;Z") << "the picture's corner is not the terminal's";
}

TEST(DisplayLargerTerminal, ErasuresKeepTheMarginsBlack) {
  // A blank tail in blue is erased to the end of the screen only where that paints no margin.
  const auto blue_bottom = [](Rig& r) { r.Text(25, 1, std::string(80, ' '), MakeAttribute(0, 1)); };
  const struct {
    int width, height;
    std::string sent;
  } cases[] = {
      {80, 25, "@25,1;F0;G4;ED;"},
      {82, 27, "@26,2;F0;G4;X80;"},
  };
  for (const auto& c : cases) {
    Rig rig(Xterm());
    rig.display.Resize(c.width, c.height);
    rig.Draw();
    blue_bottom(rig);
    EXPECT_EQ(rig.Draw(), c.sent) << c.width << "x" << c.height;
  }
  // A black one may go to the end of the row, and of the screen.
  Rig rig(Xterm());
  rig.display.Resize(82, 27);
  rig.Text(10, 1, std::string(80, 'x'));
  rig.Text(20, 1, "y");
  rig.Draw();
  rig.Text(10, 1, std::string(80, ' '));
  EXPECT_EQ(rig.Draw(), "@11,2;EL;");
  rig.Text(20, 1, " ");
  EXPECT_EQ(rig.Draw(), "@21,2;ED;");
}

// Output in pieces, as for a console that counts sequences as printed text: only cups, no
// erasures, blanks in the default colours.
DisplayStrings Pieces() {
  // Only cup is left for moving, so each piece can be placed without knowing where the one before
  // it ended.
  DisplayStrings s = Xterm();
  s.cuf = s.cuf1 = s.cr = s.cud1 = "";
  s.ech = s.el = s.ed = "";
  s.bce = false;
  return s;
}

// One call of the display's output callback: the row it was given and the bytes.
struct Piece {
  int row;
  std::string bytes;
  // Lets whole vectors of pieces be compared with EXPECT_EQ.
  bool operator==(const Piece&) const = default;
};

// Used by GoogleTest to print pieces readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{" << p.row << ", \"" << p.bytes << "\"}";
}

struct PieceRig {
  // `max` is the length a piece should keep to, counted in characters with the cups and colours
  // included.
  explicit PieceRig(std::size_t max)
      : display(Pieces(), Format, max, [this](int row, std::string_view bytes) {
          // The view is copied into a string, so the stored piece does not depend on the display's
          // own buffer.
          sent.push_back({row, std::string(bytes)});
        }) {
    screen.Reset(80, kGrey);
  }
  std::vector<Piece> Draw(const CursorState& cursor = {}) {
    sent.clear();
    display.Draw(screen, cursor);
    display.Flush();
    return sent;
  }
  void Text(int row, int col, std::string_view text, std::uint8_t attr = kGrey) {
    for (char ch : text) screen.At(row, col++) = console::Cell{static_cast<std::uint8_t>(ch), attr};
  }

  std::vector<Piece> sent;
  terminal::Display display;
  Screen screen;
};

TEST(DisplayPieces, TheFirstFrameInShortPiecesEachPlacedOnItsRow) {
  for (int width : {80, 40}) {
    PieceRig rig(72);
    rig.screen.Reset(width, MakeAttribute(4, 0));
    // Byte C9 is the corner U+2554, three bytes in UTF-8, so the count of characters and the count
    // of bytes differ in its piece.
    rig.screen.At(1, 1) = {0xC9, MakeAttribute(14, 4)};
    const std::vector<Piece> pieces = rig.Draw();
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0], (Piece{1, "0;CLEAR;"})) << width;
    // `rows` gathers the text of each row without cups and colours, and `filled` counts its
    // characters. Together they show that the pieces join without gap or overlap.
    std::vector<std::string> rows(25);
    std::vector<std::size_t> filled(25);  // glyphs of each row so far
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      std::size_t chars = 0;
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the corner
      // counts as one.
      for (unsigned char b : p.bytes) chars += (b & 0xC0) != 0x80;
      EXPECT_LE(chars, 72u) << p;
      // Each begins with the cup to the cell after the row's pieces so far.
      const std::string cup =
          "@" + std::to_string(p.row) + "," + std::to_string(filled[p.row - 1] + 1) + ";";
      // Finding the cup at position 0 means the piece starts with it. The test stops otherwise, as
      // the text is cut out after it.
      ASSERT_EQ(p.bytes.rfind(cup, 0), 0u) << p;
      std::string glyphs = p.bytes.substr(cup.size());
      // "0;" must be taken out last. It is also the end of "G0;", and removing it earlier would
      // leave a stray G among the characters.
      for (const char* pen : {"F1;", "F7;", "F11;", "G0;", "G1;", "0;"})
        for (std::size_t at; (at = glyphs.find(pen)) != std::string::npos;)
          glyphs.erase(at, std::strlen(pen));
      // `NextCodePoint` moves `k` on to the next character, so the row's count grows by one for
      // each character and not for each byte.
      for (std::size_t k = 0; k < glyphs.size(); ++filled[p.row - 1])
        console::NextCodePoint(glyphs, k);
      rows[p.row - 1] += glyphs;
    }
    // All 25 rows are filled to column 80 at both widths, so the margins of the 40-column screen
    // are written too.
    for (std::size_t glyphs : filled) EXPECT_EQ(glyphs, 80u) << width;
    EXPECT_EQ(rows[0].rfind(width == 40 ? std::string(20, ' ') + "\u2554" : "\u2554", 0), 0u);
  }
}

TEST(DisplayPieces, MarginsInPiecesOnTheirRows) {
  PieceRig rig(20);
  rig.display.Resize(100, 25);
  const std::vector<Piece> pieces = rig.Draw();
  std::vector<std::size_t> blanks(25);
  for (const Piece& p : pieces) {
    std::size_t chars = 0;
    for (unsigned char b : p.bytes) chars += (b & 0xC0) != 0x80;
    EXPECT_LE(chars, 20u) << p;
    // Every piece on row n begins with a cup to row n.
    if (p.bytes != "0;CLEAR;") {
      EXPECT_EQ(p.bytes.rfind("@" + std::to_string(p.row) + ",", 0), 0u) << p;
    }
    for (char ch : p.bytes) blanks[p.row - 1] += ch == ' ';
  }
  for (std::size_t n : blanks) EXPECT_EQ(n, 100u) << "margins and picture, every cell once";
}

TEST(DisplayPieces, LaterFramesCutAndPlacedPieceByPiece) {
  const std::string x15(15, 'x'), x14(14, 'x');
  struct PieceCase {
    const char* name;
    std::function<void(PieceRig&)> before, after;
    std::vector<Piece> sent;
  };
  const auto nothing = [](PieceRig&) {};
  // The pieces are cut at 20 characters. The cup "@5,1;" and the colours take 11, which leaves 9
  // for text, and "@5,10;" takes 6, which leaves 14, so 30 letters go as 9 + 14 + 7. In the colour
  // case the second piece is just full: 6 for the cup, 5 letters, 7 for the new colours and 2
  // letters. The pen carries over from piece to piece, so later ones do not repeat it.
  const PieceCase cases[] = {
      {"a run in one piece",
       nothing,
       [](PieceRig& r) { r.Text(21, 13, "In"); },
       {{21, "@21,13;F7;G0;In"}}},
      {"a run longer than a piece is cut, each part placed",
       nothing,
       [](PieceRig& r) { r.Text(5, 1, std::string(30, 'x')); },
       {{5, "@5,1;F7;G0;" + std::string(9, 'x')}, {5, "@5,10;" + x14}, {5, "@5,24;xxxxxxx"}}},
      {"the colours count in the piece",
       nothing,
       [](PieceRig& r) {
         r.Text(5, 1, std::string(14, 'x'));
         r.Text(5, 15, "yz", MakeAttribute(14, 4));
       },
       {{5, "@5,1;F7;G0;" + std::string(9, 'x')}, {5, "@5,10;xxxxxF11;G1;yz"}}},
      {"a gap is a cup",
       [](PieceRig& r) { r.Text(3, 5, "ABCDEF"); },
       [](PieceRig& r) {
         r.Text(3, 5, "x");
         r.Text(3, 10, "y");
       },
       {{3, "@3,5;F7;G0;x"}, {3, "@3,10;y"}}},
      {"unchanged cells between are written again",
       [](PieceRig& r) { r.Text(3, 5, "ABC"); },
       [](PieceRig& r) { r.Text(3, 5, "xBy"); },
       {{3, "@3,5;F7;G0;xBy"}}},
      {"the next row is a piece of its own",
       nothing,
       [](PieceRig& r) {
         r.Text(3, 79, "A");
         r.Text(4, 1, "B");
       },
       {{3, "@3,79;F7;G0;A"}, {4, "@4,1;B"}}},
      // A piece never ends on a blank: Wine's console would erase the rest of the row instead.
      {"a long blank run is written, not erased, each piece closed after its blanks",
       [&](PieceRig& r) { r.Text(5, 1, x15 + x15); },
       [](PieceRig& r) { r.Text(5, 1, std::string(15, ' ')); },
       {{5, "@5,1;F7;G0;       0;"}, {5, "@5,8;F7;G0;       0;"}, {5, "@5,15;F7;G0; 0;"}}},
      {"a blank that would leave no room to close its piece begins the next one",
       [&](PieceRig& r) { r.Text(5, 1, x15 + x15); },
       [](PieceRig& r) { r.Text(5, 1, "aaaaaaaa b"); },
       {{5, "@5,1;F7;G0;aaaaaaaa"}, {5, "@5,9; b"}}},
  };
  for (const PieceCase& c : cases) {
    // A piece ending in blanks is closed with "0;", which needs room: 11 + 7 blanks + 2 is 20, so
    // 15 blanks go as 7 + 7 + 1, and the colours are set anew each time. In the last case 11 + 8
    // letters is 19, and a blank would fill the piece with no room for the closing, so it moves on
    // and is followed by b.
    PieceRig rig(20);
    c.before(rig);
    // The first frame ends on blanks and so with the pen reset, which is why the first piece after
    // it sets F7 and G0.
    rig.Draw();
    c.after(rig);
    EXPECT_EQ(rig.Draw(), c.sent) << c.name;
  }
}

TEST(DisplayPieces, TheCursorIsPlacedByAPieceOfItsOwn) {
  PieceRig rig(72);
  rig.Draw();
  rig.Text(21, 13, "3");
  // The cursor gets its own cup even though writing the 3 already left it in column 14.
  EXPECT_EQ(rig.Draw({21, 14, true}),
            (std::vector<Piece>{{21, "@21,13;F7;G0;3"}, {21, "@21,14;SHOW;"}}));
  EXPECT_EQ(rig.Draw({21, 14, true}), std::vector<Piece>{}) << "nothing changed";
  // Writing elsewhere moves the cursor away, so it is put back with a cup. It is still visible, so
  // SHOW is not repeated.
  rig.Text(5, 1, "a");
  EXPECT_EQ(rig.Draw({21, 14, true}), (std::vector<Piece>{{5, "@5,1;a"}, {21, "@21,14;"}}));
  EXPECT_EQ(rig.Draw({21, 14, false}), (std::vector<Piece>{{21, "HIDE;"}}));
  // A mode that does not fit after a full piece goes by itself.
  PieceRig tight(10);
  tight.Draw({1, 1, true});
  tight.Text(5, 1, std::string(5, 'x'));
  // Cup and colours alone take 11, over the limit of 10, yet the first piece still carries one
  // letter, so the output moves forward. The second has 9 characters, and HIDE would not fit in
  // it.
  EXPECT_EQ(tight.Draw({1, 1, false}),
            (std::vector<Piece>{{5, "@5,1;F7;G0;x"}, {5, "@5,2;xxxx"}, {5, "HIDE;"}}));
}

}  // namespace

// The display as cells: the frame rows that are handed over, each as its text and attributes.
struct CellRig {
  CellRig()
      : display([this](int row, const console::Cell* cells) {
          std::string text;
          for (int c = 0; c < 80; ++c) text += static_cast<char>(cells[c].ch);
          rows.push_back(std::to_string(row) + ":" + text);
          attrs.push_back(std::vector<std::uint8_t>());
          for (int c = 0; c < 80; ++c) attrs.back().push_back(cells[c].attr);
        }) {
    screen.Reset(80, kGrey);
  }
  void Draw(const CursorState& cursor = {}) {
    rows.clear();
    attrs.clear();
    display.Draw(screen, cursor);
  }
  std::vector<std::string> rows;
  std::vector<std::vector<std::uint8_t>> attrs;
  terminal::Display display;
  Screen screen;
};

TEST(DisplayCells, ChangedRowsWholeTheTitleBetweenMarginsTheCursorAndTheNotice) {
  CellRig rig;
  rig.Draw();
  EXPECT_EQ(rig.rows.size(), 25u) << "the first frame is written whole";
  rig.Draw();
  EXPECT_TRUE(rig.rows.empty()) << "nothing changed";

  // One cell changed: its row alone, with the attribute bytes as they are (blink included).
  rig.screen.At(3, 5) = console::Cell{'x', 0x9E};
  rig.Draw(CursorState{3, 6, true});
  ASSERT_EQ(rig.rows.size(), 1u);
  EXPECT_EQ(rig.rows[0], "3:    x" + std::string(75, ' '));
  EXPECT_EQ(rig.attrs[0][4], 0x9E);
  EXPECT_EQ(rig.display.Cursor().row, 3);
  EXPECT_EQ(rig.display.Cursor().col, 6);
  EXPECT_TRUE(rig.display.Cursor().visible);

  // The 40-column title: on columns 21-60, black spaces around it, the cursor moved with it.
  rig.screen.Reset(40, 0x4E);
  rig.screen.At(1, 1) = console::Cell{'A', 0x4E};
  rig.Draw(CursorState{1, 2, false});
  ASSERT_EQ(rig.rows.size(), 25u);
  EXPECT_EQ(rig.rows[0], "1:" + std::string(20, ' ') + "A" + std::string(59, ' '));
  EXPECT_EQ(rig.attrs[0][19], 0x07);
  EXPECT_EQ(rig.attrs[0][20], 0x4E);
  EXPECT_EQ(rig.attrs[0][60], 0x07);
  EXPECT_EQ(rig.display.Cursor().col, 22);
  EXPECT_FALSE(rig.display.Cursor().visible);

  // The notice in a window of 40x10, every row again; then the screen again, whole.
  rig.rows.clear();
  rig.display.Notice(40, 10);
  ASSERT_EQ(rig.rows.size(), 25u);
  EXPECT_TRUE(rig.display.NoticeShown());
  EXPECT_EQ(rig.rows[4], "5:  Il terminale deve avere almeno 80x25" + std::string(42, ' '));
  EXPECT_EQ(rig.rows[5], "6:         caratteri (ora 40x10)" + std::string(50, ' '));
  EXPECT_FALSE(rig.display.Cursor().visible);
  rig.Draw();
  EXPECT_EQ(rig.rows.size(), 25u);
  EXPECT_FALSE(rig.display.NoticeShown());
}
