// Cases of the sequential input files that only POSIX systems show: names that are bytes,
// failures from permissions, limits and /proc, and FIFOs in place of files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/fakes.h"
#include "support/files_fixture.h"

namespace {

using testing_support::ErrorOf;
using testing_support::FilesTest;

// Names are bytes here, and a name is found in its own case alone.
TEST_F(FilesTest, NamesAreUpperCasedAsBytes) {
  Write("X\xE9", "accent\r\n");
  files_.FileOpenInput(2, "x\xE9");
  EXPECT_EQ(files_.FileReadLine(2), "accent");
  Write("lower", "lower\r\n");
  EXPECT_EQ(ErrorOf([&] { files_.FileOpenInput(3, "lower"); }), 53);
}

// The failures below come from POSIX permissions, limits, /proc and FIFOs.
TEST_F(FilesTest, OpenOfUnreadableFileFailsWith75) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  Write("SECRET", "x");
  chmod("SECRET", 0);
  EXPECT_EQ(ErrorOf([&] { files_.FileOpenInput(1, "SECRET"); }), 75);
}

TEST_F(FilesTest, OpenWithNoDescriptorLeftFailsWith67) {
  Write("F", "x");
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  int error = ErrorOf([&] { files_.FileOpenInput(1, "F"); });
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(error, 67);
}

TEST_F(FilesTest, ReadFailureOfTheSystemIs51) {
  // Reading this process's memory at offset 0 fails with an I/O error.
  std::filesystem::create_symlink("/proc/self/mem", "MEM");
  if (ErrorOf([&] { files_.FileOpenInput(1, "MEM"); }) != 0) GTEST_SKIP() << "no /proc/self/mem";
  EXPECT_EQ(ErrorOf([&] { files_.FileReadLine(1); }), 51);
}

TEST_F(FilesTest, FifoInPlaceOfAFileOpensWithoutWaiting) {
  // With no writer the open would wait for ever; it returns, and the data end at once.
  ASSERT_EQ(mkfifo("N061", 0600), 0);
  files_.FileOpenInput(1, "N061");
  EXPECT_EQ(files_.FileAtEnd(1), -1);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadLine(1); }), 62);
}

// A file that is no regular file may have nothing to send: the read waits for it, looking at
// the break request before each slice of the wait, and a break ends the program.
TEST_F(FilesTest, ReadsThatWaitForDataLookAtTheBreakRequest) {
  struct Case {
    const char* name;
    bool fifo;
    std::string before;   // written before the read
    std::string on_wait;  // written when the break request is first looked at
    int stop_at;          // the look that finds a break request, 0 for none
    int calls;            // how often the request is looked at while waiting
    std::string line;     // the line read; empty when the program ends
  };
  for (const Case& c : {Case{"regular file", false, "abc\r\nx", "", 1, 0, "abc"},
                        Case{"data waiting in a FIFO", true, "abc\r\nx", "", 1, 0, "abc"},
                        Case{"data coming later", true, "", "abc\r\nx", 0, 1, "abc"},
                        Case{"nothing ever sent", true, "", "", 1, 1, ""}}) {
    int writer = -1;
    if (c.fifo) {
      ASSERT_EQ(mkfifo("P", 0600), 0);
      writer = open("P", O_RDWR);
      ASSERT_GE(writer, 0);
      ASSERT_EQ(write(writer, c.before.data(), c.before.size()), ssize_t(c.before.size()));
    } else {
      Write("P", c.before);
    }
    // Keys whose break request comes at the look `stop_at`.
    struct LookedAtKeys : testing_support::ScriptedKeys {
      std::function<bool()> look;
      bool TakeBreak() override { return look(); }
    } keys;
    int calls = 0;
    keys.look = [&] {
      ++calls;
      if (calls == 1 && !c.on_wait.empty()) {
        EXPECT_EQ(write(writer, c.on_wait.data(), c.on_wait.size()), ssize_t(c.on_wait.size()));
      }
      return calls == c.stop_at;
    };
    testing_support::RecordingTones tones;
    console::Console con(keys, tones);
    console::Files files(disk_, con);
    files.FileOpenInput(1, "P");
    if (c.line.empty()) {
      const auto end = testing_support::EndOf([&] { files.FileReadLine(1); });
      ASSERT_TRUE(end) << c.name;
      EXPECT_EQ(end->status, 0) << c.name;
    } else {
      EXPECT_EQ(files.FileReadLine(1), c.line) << c.name;
    }
    EXPECT_EQ(calls, c.calls) << c.name;
    files.FileCloseAll();
    if (writer >= 0) close(writer);
    std::filesystem::remove("P");
  }
}

// A FIFO whose writer stays open: a read that ends at a line end takes what is there and does
// not wait for more (the break request, whose look would stop the wait, is never looked at);
// the line feeds and the CR that the writer sends later are still skipped before the next
// field or line.
TEST_F(FilesTest, AFifoReadEndsAtALineEndWithoutWaiting) {
  struct Stop {};
  struct StoppingKeys : testing_support::ScriptedKeys {
    bool TakeBreak() override { throw Stop{}; }
  } keys;
  testing_support::RecordingTones tones;
  console::Console con(keys, tones);
  struct Case {
    const char* name;
    std::string first;  // sent before the first read
    bool as_numbers;    // the first part read as three numbers, else as a line
    std::string later;  // sent after it, then one more line is read
    std::string next;   // that line
  };
  for (const Case& c : {Case{"a register record", "1,2,3\r\n", true, "\n4,5,6\r\n", "4,5,6"},
                        Case{"a record ended by LF alone", "1,2,3\n", true, "\r\nabc\r\n", "abc"},
                        Case{"a line", "title\r\n", false, "\n\nabc\r\n", "abc"},
                        Case{"a line and a bare CR", "title\r", false, "\nabc\r\n", "abc"}}) {
    ASSERT_EQ(mkfifo("P", 0600), 0);
    const int writer = open("P", O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, c.first.data(), c.first.size()), ssize_t(c.first.size()));
    console::Files files(disk_, con);
    files.FileOpenInput(1, "P");
    if (c.as_numbers) {
      EXPECT_EQ(files.FileReadNumber(1), 1.0f) << c.name;
      EXPECT_EQ(files.FileReadNumber(1), 2.0f) << c.name;
      EXPECT_EQ(files.FileReadNumber(1), 3.0f) << c.name;
    } else {
      EXPECT_NO_THROW(files.FileReadLine(1)) << c.name;
    }
    ASSERT_EQ(write(writer, c.later.data(), c.later.size()), ssize_t(c.later.size()));
    EXPECT_EQ(files.FileReadLine(1), c.next) << c.name;
    files.FileCloseAll();
    close(writer);
    std::filesystem::remove("P");
  }
}

}  // namespace
