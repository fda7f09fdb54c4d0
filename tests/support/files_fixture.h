// The fixture of the sequential input files' cases: a fresh temporary directory as the current
// directory, and a `Files` to read in it, built as the program builds it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/files.h"
#include "host/files.h"
#include "support/fakes.h"
#include "support/folders.h"

namespace testing_support {

// A fresh temporary directory as the current directory, and a `Files` to read in it, built as
// the program builds it: on the machine's files, with a console for the break request.
class FilesTest : public ::testing::Test {
 protected:
  // Writes `bytes` into the file `name` of the temporary directory.
  void Write(const std::string& name, const std::string& bytes) { dir_.Write(name, bytes); }

  // Writes `bytes` into the file "F" and opens it as file 1.
  void OpenWith(const std::string& bytes) {
    Write("F", bytes);
    files_.FileOpenInput(1, "F");
  }

  TempDir dir_;
  ConsoleRig rig_;
  host::DiskFiles disk_;
  console::Files files_{disk_, rig_.con};
};

}  // namespace testing_support
