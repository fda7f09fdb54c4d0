// The display: what it sends for a frame against the one before, on terminals described by
// capability strings that read plainly in the expected output ("@row,col;" is a cup, from 1).
#include "terminal/display.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace {

using console::MakeAttribute;
using console::Screen;
using terminal::CursorState;
using terminal::DisplayStrings;

constexpr std::uint8_t kGrey = 0x07;  // light grey on black

// A terminal like xterm: 16 colours, blanks that take the background colour, every erasure.
DisplayStrings Xterm() {
  DisplayStrings s;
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
  s.bce = true;
  s.colours = 16;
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
  for (int i = 8; i < 16; ++i) s.setaf[i] = "";
  return s;
}

// A terminal without colours, like vt100.
DisplayStrings Mono() {
  DisplayStrings s = Screen8();
  s.colours = 0;
  for (auto& f : s.setaf) f = "";
  for (auto& b : s.setab) b = "";
  return s;
}

std::string Format(const std::string& form, int first, int second) {
  if (form == "cup")
    return "@" + std::to_string(first + 1) + "," + std::to_string(second + 1) + ";";
  if (form == "cuf") return ">" + std::to_string(first) + ";";
  if (form == "ech") return "X" + std::to_string(first) + ";";
  return "?" + form + ";";
}

struct Rig {
  explicit Rig(const DisplayStrings& strings)
      : display(strings, Format, [this](std::string_view bytes) { sent += bytes; }) {
    screen.Reset(80, kGrey);
  }
  // What the display sends to show `screen` now.
  std::string Draw(const CursorState& cursor = {}) {
    sent.clear();
    display.Draw(screen, cursor);
    display.Flush();
    return sent;
  }
  void Text(int row, int col, std::string_view text, std::uint8_t attr = kGrey) {
    for (char ch : text) screen.At(row, col++) = console::Cell{static_cast<std::uint8_t>(ch), attr};
  }

  std::string sent;
  terminal::Display display;
  Screen screen;
};

struct Case {
  const char* name;
  std::function<void(Rig&)> before;  // the screen the terminal shows
  std::function<void(Rig&)> after;   // the screen to show
  std::string sent;
};

void Check(const DisplayStrings& strings, const Case& c) {
  Rig rig(strings);
  c.before(rig);
  rig.Draw();
  c.after(rig);
  EXPECT_EQ(rig.Draw(), c.sent) << c.name;
}

const auto kNothing = [](Rig&) {};

TEST(DisplayFirstFrame, ClearsInTheMarginsColoursOrWritesEveryCell) {
  Rig xterm(Xterm());
  EXPECT_EQ(xterm.Draw(), "0;F7;G0;CLEAR;");
  EXPECT_EQ(xterm.Draw(), "") << "nothing changed";

  // Without blanks in the background colour every cell is written, in its colours.
  Rig screen(Screen8());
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
         r.Text(3, 5, "x");
         r.Text(3, 10, "y");
       },
       "@3,5;x>4;y"},
      {"one cell in another colour is cuf1",
       [](Rig& r) {
         r.Text(3, 5, "A");
         r.Text(3, 6, "B", MakeAttribute(14, 4));
       },
       [](Rig& r) {
         r.Text(3, 5, "x");
         r.Text(3, 7, "y");
       },
       "@3,5;F7;G0;xc1;y"},
      {"the start of the next row is cr and cud1", kNothing,
       [](Rig& r) {
         r.Text(3, 79, "A");
         r.Text(4, 1, "B");
       },
       "@3,79;ACR;LF;B"},
      {"after the last column the cursor's place is not known", kNothing,
       [](Rig& r) {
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
         r.screen.Reset(40, kGrey);
         r.Text(1, 1, "A");
         r.Text(2, 40, "B");
       },
       ">20;A@2,60;B"},
  };
  for (const Case& c : cases) Check(Xterm(), c);
}

TEST(DisplayAttributes, ColoursBlinkAndTheFallbacks) {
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
         r.Text(3, 5, "A", MakeAttribute(14, 4, true));
         r.Text(3, 6, "B", MakeAttribute(14, 4));
       },
       "@3,5;K;F11;G1;A0;F11;G1;B"},
  };
  for (const Case& c : cases) Check(Xterm(), c);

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
  scrolls.last_cell = false;
  Check(scrolls, {"the last cell", kNothing, [](Rig& r) { r.Text(25, 79, "AB"); }, "@25,79;A"});

  Rig rig(Xterm());
  rig.Draw();
  rig.Text(21, 13, "3");
  EXPECT_EQ(rig.Draw({21, 14, true}), "@21,13;3SHOW;") << "the cursor after the answer";
  EXPECT_EQ(rig.Draw({21, 14, true}), "");
  EXPECT_EQ(rig.Draw({21, 14, false}), "HIDE;");

  // The notice, once per size, and the whole screen after it.
  rig.sent.clear();
  rig.display.Notice(60, 20);
  rig.display.Flush();
  EXPECT_EQ(rig.sent,
            "0;F7;G0;CLEAR;@10,2;Il terminale deve avere almeno 80x25 caratteri (ora 60x20)");
  rig.sent.clear();
  rig.display.Notice(60, 20);
  rig.display.Flush();
  EXPECT_EQ(rig.sent, "");
  rig.sent.clear();
  rig.display.Notice(30, 20);
  rig.display.Flush();
  EXPECT_EQ(rig.sent,
            "0;F7;G0;CLEAR;@10,1;Il terminale deve avere almeno@11,2;80x25 caratteri (ora 30x20)");
  EXPECT_EQ(rig.Draw(), "0;F7;G0;CLEAR;@21,13;3");

  // Once the terminal was given back and taken over, the pen and the cursor are set again.
  rig.Draw({21, 14, true});
  rig.display.Invalidate(true);
  EXPECT_EQ(rig.Draw({21, 14, true}), "0;F7;G0;CLEAR;@21,13;3SHOW;");
}

}  // namespace
