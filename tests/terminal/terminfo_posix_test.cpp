// The compiled terminfo description as the program reads it: descriptions compiled by tic (the
// legacy and the 32-bit number format, with extended capabilities), the places it is looked for,
// and files corrupted in every part, each of which is read or refused, never read past its end.
#include "terminal/terminfo_posix.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/folders.h"

// Last: it makes a macro of every long capability name.
#include <term.h>

namespace {

using terminal::CapabilityNames;
using terminal::Description;
using terminal::FindDescription;
using terminal::ParseDescription;
using testing_support::ScratchFolder;

const CapabilityNames kNames{boolnames, numnames, strnames};

// A description with a flag, numbers, strings and extended capabilities of all three kinds;
// `pairs` above 32767 has tic write the 32-bit number format.
std::string Source(const std::string& name, int pairs) {
  return name + "|a probe,\n\tam, XT, colors#8, pairs#" + std::to_string(pairs) +
         ", U8#1,\n\tcup=\\E[%i%p1%d;%p2%dH, rmcup=\\E[?1049l, "
         "kUP5=\\E[1;5A,\n\tclear=\\E[H\\E[J,\n";
}

// Compiles `source` with tic -x into `folder`; the compiled file's bytes, or nothing without tic.
std::optional<std::string> Compile(const std::string& folder, const std::string& name,
                                   const std::string& source) {
  const std::string path = folder + "/" + name + ".src";
  std::ofstream(path) << source;
  const std::string command = "tic -x -o '" + folder + "' '" + path + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::ifstream compiled(folder + "/" + name.substr(0, 1) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(compiled), {});
}

// Reads every capability the description holds, so that a sanitizer sees any byte read.
std::size_t Touch(const Description& d) {
  std::size_t sum = 0;
  for (const char* const* name = strnames; *name != nullptr; ++name)
    if (const std::string* s = d.String(*name)) sum += s->size();
  for (const char* name : {"kUP5", "XT", "U8"}) sum += d.Flag(name) + d.Number(name);
  return sum;
}

class TerminfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int pairs : {64, 65536}) {
      const std::string name = "probe" + std::to_string(pairs);
      std::optional<std::string> bytes = Compile(folder_.path(), name, Source(name, pairs));
      if (!bytes)
        GTEST_SKIP() << "tic (Debian package ncurses-bin) could not compile a description";
      compiled_.push_back(*bytes);
    }
  }

  ScratchFolder folder_;
  std::vector<std::string> compiled_;  // the legacy format, then the 32-bit one
};

TEST_F(TerminfoTest, ReadsTheStandardAndTheExtendedCapabilities) {
  for (const std::string& bytes : compiled_) {
    const std::optional<Description> d = ParseDescription(bytes, kNames);
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->Flag("am"));
    EXPECT_FALSE(d->Flag("hc"));
    EXPECT_EQ(d->Number("colors"), 8);
    EXPECT_EQ(d->Number("lines"), -1);
    ASSERT_NE(d->String("cup"), nullptr);
    EXPECT_EQ(*d->String("cup"), "\x1b[%i%p1%d;%p2%dH");
    EXPECT_EQ(d->String("cuf"), nullptr);
    EXPECT_TRUE(d->Flag("XT"));
    EXPECT_EQ(d->Number("U8"), 1);
    ASSERT_NE(d->String("kUP5"), nullptr);
    EXPECT_EQ(*d->String("kUP5"), "\x1b[1;5A");
  }
  EXPECT_EQ(ParseDescription(compiled_[1], kNames)->Number("pairs"), 65536);
}

TEST_F(TerminfoTest, EveryCutAndEveryChangedByteIsReadOrRefused) {
  std::mt19937 random(2027);  // the same files on every run
  for (const std::string& bytes : compiled_) {
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      const std::optional<Description> d = ParseDescription(bytes.substr(0, size), kNames);
      if (d) Touch(*d);
    }
    for (int n = 0; n < 3000; ++n) {
      std::string changed = bytes;
      const int count = 1 + static_cast<int>(random() % 8);
      for (int k = 0; k < count; ++k)
        changed[random() % changed.size()] = static_cast<char>(random() % 256);
      const std::optional<Description> d = ParseDescription(changed, kNames);
      if (d) Touch(*d);
    }
  }
}

TEST_F(TerminfoTest, APartOutOfItsPlaceRefusesTheFile) {
  const std::string& legacy = compiled_[0];
  auto put16 = [](std::string bytes, std::size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    return bytes;
  };
  auto get16 = [&legacy](std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(legacy[at]) |
                                     static_cast<unsigned char>(legacy[at + 1]) << 8);
  };
  const std::size_t names = get16(2), flags = get16(4), numbers = get16(6);
  const std::size_t strings = get16(8), table = get16(10);
  std::size_t offsets = 12 + names + flags;
  offsets += offsets % 2;
  offsets += 2 * numbers;
  std::size_t ext = offsets + 2 * strings + table;
  ext += ext % 2;
  const std::size_t cup_offset = offsets + 2 * 10;  // cup is string 10
  ASSERT_GE(get16(cup_offset), 0);
  std::string unterminated = legacy;
  unterminated[offsets + 2 * strings + table - 1] = 'x';
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another magic number", put16(legacy, 0, 0433)},
      {"names longer than the file", put16(legacy, 2, 0x7000)},
      {"a negative count", put16(legacy, 8, -3)},
      {"a string table larger than the file", put16(legacy, 10, 0x7000)},
      {"a string past its table", put16(legacy, cup_offset, static_cast<int>(table) + 5)},
      {"an offset below -2", put16(legacy, cup_offset, -7)},
      {"the table's last string without its NUL", unterminated},
      {"extended counts that do not add up", put16(legacy, ext + 6, get16(ext + 6) + 1)},
      {"an extended table larger than the file", put16(legacy, ext + 8, 0x7000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ParseDescription(c.bytes, kNames).has_value());
  }
}

// Sets an environment variable for the test's length.
class Variable {
 public:
  Variable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~Variable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(TerminfoTest, ASoundFileIsLookedForWhereTheLibraryLooks) {
  // A corrupt copy in TERMINFO, the sound one in the first folder of TERMINFO_DIRS.
  const std::string corrupt = folder_.path() + "/corrupt", sound = folder_.path() + "/sound";
  for (const std::string& folder : {corrupt + "/p", sound + "/70"})
    std::filesystem::create_directories(folder);
  std::ofstream(corrupt + "/p/probe64", std::ios::binary) << compiled_[0].substr(0, 40);
  std::ofstream(sound + "/70/probe64", std::ios::binary) << compiled_[0];  // 70: hex for 'p'
  const Variable terminfo("TERMINFO", corrupt), dirs("TERMINFO_DIRS", sound + "::"),
      home("HOME", folder_.path());
  const terminal::TerminfoLookup found = FindDescription("probe64", kNames);
  ASSERT_TRUE(found.description.has_value());
  EXPECT_EQ(found.description->Number("colors"), 8);
  // Neither a FIFO nor a folder in the way is waited for or read.
  std::filesystem::create_directories(corrupt + "/f");
  ASSERT_EQ(mkfifo((corrupt + "/f/fifo").c_str(), 0600), 0);
  std::filesystem::create_directories(corrupt + "/d/dir");
  for (const char* name : {"", ".", "..", "p/../probe64", "no-such-terminal", "fifo", "dir"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(FindDescription(name, kNames).description.has_value());
  }
}

}  // namespace
