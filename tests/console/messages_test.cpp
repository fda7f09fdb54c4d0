// Cases of the quoting of names and values in messages, and of the causes of system errors.
#include "console/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "console/system.h"

namespace {

using console::Printable;
using console::SystemErrorText;

TEST(Printable, EscapesWhatATerminalWouldObey) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/me/annuario", "/home/me/annuario"},
      {"", ""},
      // A title change and a colour, as a hostile folder name carries them.
      {"/nowhere\x1b]2;PWNED\x07\x1b[31m", "/nowhere\\e]2;PWNED\\a\\e[31m"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\nnew\rline\x7f", "tab\\x09here\\x0Anew\\x0Dline\\x7F"},
      // Doubled where it is a character of a name, single where it separates folders.
      console::kBackslashSeparatesFolders
          ? std::pair<std::string, std::string>{"C:\\Annuari\\2006", "C:\\Annuari\\2006"}
          : std::pair<std::string, std::string>{"back\\slash", "back\\\\slash"},
      // UTF-8 letters stay; the C1 controls written in UTF-8 (U+009B, the one-byte CSI) and
      // bytes that are no part of a character do not.
      {"Città Dè Tirreni €", "Città Dè Tirreni €"},
      {"\xc2\x9b"
       "31m",
       "\\xC2\\x9B31m"},
      {"\x9b"
       "31m",
       "\\x9B31m"},
      {"cut \xc3", "cut \\xC3"},
      {"\xc0\xaf overlong", "\\xC0\\xAF overlong"},
      {"\xed\xa0\x80 surrogate", "\\xED\\xA0\\x80 surrogate"},
      {"\xf0\x9f\x93\x81 folder", "\xf0\x9f\x93\x81 folder"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(Printable(text), shown) << shown;
}

TEST(SystemErrorText, ItalianForTheCausesAUserMeets) {
  const std::vector<std::pair<int, std::string>> cases = {
      {ENOENT, "non esiste"},
      {ENOTDIR, "non è una cartella"},
      {EACCES, "permesso negato"},
      {EPERM, "permesso negato"},
      {ELOOP, "troppi collegamenti simbolici (probabilmente un anello)"},
      {ENAMETOOLONG, "nome troppo lungo"},
      {EMFILE, "troppi file aperti"},
      {ENFILE, "troppi file aperti"},
      {ENOMEM, "memoria esaurita"},
      // What the export meets where it writes.
      {EISDIR, "è una cartella"},
      {EEXIST, "esiste già e non è una cartella"},
      {EROFS, "file system di sola lettura"},
      {ENOSPC, "spazio esaurito"},
      {EBADF, "non è aperta"},
      {EPIPE, "chi legge ha chiuso la pipe"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(SystemErrorText(error), text) << error;
  // Any other cause: the system's own words after an Italian lead.
  EXPECT_EQ(SystemErrorText(EIO).rfind("errore del sistema: ", 0), 0u) << SystemErrorText(EIO);
  EXPECT_GT(SystemErrorText(EIO).size(), std::string("errore del sistema: ").size());
}

}  // namespace
