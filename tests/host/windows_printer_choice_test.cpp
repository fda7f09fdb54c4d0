// Cases of the printer that ANNUARIO_PRINTER names on Windows, and of the spooler document's
// title.
#include "host/windows_printer_choice.h"

#include <gtest/gtest.h>

namespace {

using host::ChooseWindowsPrinter;
using host::WindowsPrinterChoice;
using Kind = WindowsPrinterChoice::Kind;

// The first character decides: "@" names a spooler printer, "|" a command, and other text is a
// device path taken as it stands. Unset, empty and a bare "@" all give the spooler with an empty
// name.
TEST(WindowsPrinterChoice, SettingNamesThePrinter) {
  struct Case {
    const char* setting;
    WindowsPrinterChoice choice;
  };
  // The rows spell out Case because the loop has to deduce the type of the braced list from them.
  for (const Case& c : {
           Case{nullptr, {Kind::Spooler, ""}},
           Case{"", {Kind::Spooler, ""}},
           Case{"@", {Kind::Spooler, ""}},
           Case{"@Stampante ufficio", {Kind::Spooler, "Stampante ufficio"}},
           Case{"|more > C:\\stampe\\ultima.txt", {Kind::Command, "more > C:\\stampe\\ultima.txt"}},
           Case{"LPT1", {Kind::Device, "LPT1"}},
           Case{"\\\\server\\stampante", {Kind::Device, "\\\\server\\stampante"}},
           Case{"C:\\stampe\\annuario.prn", {Kind::Device, "C:\\stampe\\annuario.prn"}},
       }) {
    EXPECT_EQ(ChooseWindowsPrinter(c.setting), c.choice) << (c.setting ? c.setting : "unset");
  }
}

TEST(WindowsPrinterChoice, DocumentIsNamedAfterTheTable) {
  // The table's name is put behind a fixed prefix unchanged, whatever its length.
  EXPECT_EQ(host::PrintoutTitle("N061"), "ANNUARIO 2006 - N061");
  EXPECT_EQ(host::PrintoutTitle("D06226"), "ANNUARIO 2006 - D06226");
}

}  // namespace
