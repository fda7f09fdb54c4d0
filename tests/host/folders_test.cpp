// The yearbook's folder entered by name and the current folder as messages name it, the same
// on both systems: a file given as the folder, a missing folder, and a folder entered.
#include "support/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/files.h"

namespace {

TEST(EnterFolder, TellsWhyAFolderCannotBeEntered) {
  testing_support::TempDir dir;
  dir.Write("PLAIN", "x");
  struct Case {
    const char* folder;
    const char* why;
  };
  for (const Case& c : {Case{"PLAIN", "non è una cartella"}, Case{"MISSING", "non esiste"},
                        Case{"MISSING/SUB", "non esiste"}})
    EXPECT_EQ(host::EnterFolder(c.folder), c.why) << c.folder;
  EXPECT_EQ(std::filesystem::current_path(), dir.path()) << "the current folder stays";
}

TEST(EnterFolder, EntersAFolderThatTheMessagesThenName) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir.path() / std::filesystem::path(u8"Città"));
  ASSERT_EQ(host::EnterFolder("Città"), "");
  const std::u8string entered = std::filesystem::current_path().u8string();
  EXPECT_EQ(host::DiskFiles().CurrentFolder(), std::string(entered.begin(), entered.end()));
  EXPECT_TRUE(host::DiskFiles().CurrentFolder().ends_with("Città"));
}

}  // namespace
