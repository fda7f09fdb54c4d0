// Hostile table files: whatever bytes a table data file holds, viewing and printing it ends
// back at the main menu with no file left open, never in a crash or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "frame/menus.h"
#include "support/program_rig.h"

namespace {

using testing_support::ProgramRig;

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string Garbage(std::size_t size) {
  std::mt19937 random(42);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Rewrites every CR LF as `end`. The last line of `lines` must end in CR LF too, since `at`
// advances only by finding the next one.
std::string WithLineEnds(const std::string& lines, const std::string& end) {
  std::string out;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t crlf = lines.find("\r\n", at);
    out += lines.substr(at, crlf - at) + end;
    at = crlf + 2;
  }
  return out;
}

struct HostileCase {
  const char* name;
  std::string data;
};

TEST(HostileTables, ViewingAndPrintingEndAtTheMainMenu) {
  const std::string lines = testing_support::TableLines(83);
  std::string mark = lines;
  mark.insert(mark.find("L31"), "\x1a");
  for (const HostileCase& c : {
           HostileCase{"binary garbage", Garbage(200000)},
           HostileCase{"NUL bytes", std::string(100000, '\0')},
           HostileCase{"CR-only line ends", WithLineEnds(lines, "\r")},
           HostileCase{"LF-only line ends", WithLineEnds(lines, "\n")},
           HostileCase{"end-of-file mark in the middle", mark},
           HostileCase{"control bytes in every line", WithLineEnds(lines, "\x07\x0c\x0b\t\r\n")},
       }) {
    for (const char* action : {"1", "3"}) {
      ProgramRig rig;
      rig.PastTitle();
      rig.dir.Write("N061", c.data);
      // The same bytes serve as the text file, so both parts of the table meet them.
      rig.dir.Write("NT061", c.data);
      rig.p.TableFileName = "N061";
      rig.p.TextFileName = "NT061";
      rig.files.FileOpenInput(program::kTableFile, "N061");
      rig.keys.Answer(action);
      // More keys than the screens should need; a view that keeps asking uses them up and shows as
      // `out_of_keys` instead of hanging.
      rig.keys.Type(std::string(40, 'k'));
      const auto outcome = rig.Until([&] {
        EXPECT_EQ(frame::Dispatch(rig.p), program::Jump::MainMenu) << c.name << " " << action;
      });
      // If `Dispatch` is left by an exception, the expectation inside the lambda never runs; this
      // one catches that case.
      EXPECT_FALSE(outcome.ended || outcome.out_of_keys) << c.name << " " << action;
      for (int n : {program::kTableFile, program::kTextFile})
        EXPECT_FALSE(rig.files.IsOpen(n)) << c.name << " " << action << " file #" << n;
      EXPECT_FALSE(rig.trap.Handling()) << c.name;
    }
  }
}

TEST(HostileTables, ADirectoryInPlaceOfATableLeadsBackToTheMainMenu) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", testing_support::Register());
  ASSERT_TRUE(std::filesystem::create_directory(rig.dir.path() / "N061"));
  rig.keys.Type("x");
  rig.keys.Answer("1");
  // "x", "1" and Enter make 3 keys, so `screens[3]` is the screen at the moment the "5" is taken.
  const std::size_t menu = rig.keys.Left();
  rig.keys.Answer("5");
  const auto outcome = rig.RunProgram();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 0);
  ASSERT_GT(rig.keys.screens.size(), menu);
  // The title bar starts at column 22 with 12 spaces, which puts the word at column 34, index 33
  // counted from zero.
  EXPECT_EQ(testing_support::RowText(rig.keys.screens[menu], 1).find("MARENSIO"), 33u)
      << "the main menu again";
}

}  // namespace
