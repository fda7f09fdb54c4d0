// Expected screens as tables of cells: each entry is a text at a row and column in one attribute
// byte, and every cell of the screen's width that no entry covers is expected to be a space in
// one blank attribute. Also the attribute bytes of the program's colour pairs, the screens that
// several suites meet again (the main menu, the table-action menu), and typing helpers.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/text.h"
#include "support/fakes.h"

namespace testing_support {

// Attribute bytes: bits 0-3 foreground, 4-6 background, 7 blink.
inline constexpr int kGreyOnBlack = 0x07;
inline constexpr int kRedOnBlack = 0x04;
inline constexpr int kBlackOnCyan = 0x30;
inline constexpr int kMagentaOnBlack = 0x05;
inline constexpr int kYellowOnRed = 0x4E;
inline constexpr int kCyanOnRed = 0x43;
inline constexpr int kLightBlueOnRed = 0x49;
inline constexpr int kBlinkingYellowOnRed = 0xCE;
inline constexpr int kLightRedOnRed = 0x4C;
inline constexpr int kGreenOnRed = 0x42;
inline constexpr int kRedOnGreen = 0x24;
inline constexpr int kBlinkingYellowOnGreen = 0xAE;
inline constexpr int kLightRedOnGreen = 0x2C;
inline constexpr int kBlinkingRedOnGreen = 0xA4;

// One expected text on the screen.
struct CellRun {
  int row;
  int col;
  std::string text;
  int attr;
};

// Expects `screen` to be `width` columns wide, to hold every entry of `runs`, and to be blank in
// `blank_attr` everywhere else. Entries must not overlap.
inline void ExpectScreen(const console::Screen& screen, int width, const std::vector<CellRun>& runs,
                         int blank_attr) {
  ASSERT_EQ(screen.Width(), width);
  std::vector<bool> covered(console::kRows * console::kMaxColumns, false);
  for (const CellRun& run : runs) {
    ExpectCells(screen, run.row, run.col, run.text, run.attr);
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      const int col = run.col + static_cast<int>(i);
      if (col > width) {
        ADD_FAILURE() << "expected text passes column " << width << " at row " << run.row;
        break;
      }
      const std::size_t at = (run.row - 1) * console::kMaxColumns + (col - 1);
      if (covered[at])
        ADD_FAILURE() << "expected texts overlap at row " << run.row << " col " << col;
      covered[at] = true;
    }
  }
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= width;) {
      int end = col;
      while (end <= width && !covered[(row - 1) * console::kMaxColumns + (end - 1)]) ++end;
      if (end > col) ExpectBlank(screen, row, col, end - col, blank_attr);
      col = end + 1;
    }
  }
}

// The code page 437 bytes of a UTF-8 text.
inline std::string Cp(const char8_t* utf8) {
  return console::Cp437(reinterpret_cast<const char*>(utf8));
}

// `count` spaces.
inline std::string Spaces(int count) { return std::string(count, ' '); }

// Types each of `answers` followed by Enter.
inline void AnswerAll(ScriptedKeys& keys, const std::vector<std::string>& answers) {
  for (const std::string& a : answers) keys.Answer(a);
}

// The main menu as it stands while it asks for an answer; the rest of the screen is black.
inline std::vector<CellRun> MainMenuScreen() {
  return {
      {1, 22, Spaces(12) + "MARENSIO" + Spaces(12), kYellowOnRed},
      {2, 18, Spaces(16) + "VELDORAN" + Spaces(16), kYellowOnRed},
      {4, 16, Spaces(19) + "TESSORIA" + Spaces(19), kYellowOnRed},
      {5, 16, "            NELLE SCUOLE ITALIANE             ", kYellowOnRed},
      {7, 24, "  ANNUARIO 2006 (a.s. 05/06) ", kYellowOnRed},
      {10, 20, "          1. dati NAZIONALI          ", kCyanOnRed},
      {12, 20, "        2. dati NORD-CENTRO-SUD      ", kCyanOnRed},
      {14, 20, "    3. dati per REGIONE PASTORALE    ", kCyanOnRed},
      {16, 20, "          4. dati per DIOCESI        ", kCyanOnRed},
      {18, 20, "              5. USCITA              ", kCyanOnRed},
      {21, 13, "Indicare il numero dell'opzione scelta (1-2-3-4-5):  ", kLightBlueOnRed},
  };
}

// The table-action menu's green bars and its prompt, drawn over a scope screen.
inline std::vector<CellRun> ActionMenuCells() {
  return {
      {12, 23, "          1. VISIONE TABELLA         ", kRedOnGreen},
      {14, 23, Spaces(37), kRedOnGreen},
      {16, 23, "    3. VISIONE E STAMPA TABELLA      ", kRedOnGreen},
      {18, 23, "          4. MENU' PRINCIPALE        ", kRedOnGreen},
      {20, 23, "              5. USCITA              ", kRedOnGreen},
      {22, 13, "Indicare il numero dell'opzione scelta (1-3-4-5):  ", kRedOnGreen},
  };
}

// `a` followed by the entries of `b`.
inline std::vector<CellRun> Join(std::vector<CellRun> a, const std::vector<CellRun>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace testing_support
