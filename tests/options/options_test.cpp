// The command line: argument lists and the options they give, or the line that refuses them;
// and the help's width.
#include "options/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"

namespace {

using options::Action;
using options::Options;

// Closes each refusal message, so the refusal cases list just the part that differs. Both tables
// follow one path: a list of words goes through Parse below, and the result is held against an
// Options value put together by the small builders. The last three tests call the options code
// directly, for the folder question, the format names and the help text.
constexpr const char* kHelp = "; per l'aiuto: annuario --help";

// Only "data" and "a folder" are folders here.
options::Parsed Parse(const std::vector<std::string>& arguments) {
  return options::Parse(
      arguments, [](const std::string& path) { return path == "data" || path == "a folder"; });
}

// Also what a refused list must leave behind, as the refusal test compares with it.
Options Interactive() { return Options{}; }
Options Folder(std::string folder) {
  Options o;
  o.folder = std::move(folder);
  return o;
}
// An empty list of words is a valid listing; the action alone tells it from the interactive
// default. Words stay as they were split: "cava de" is one entry, "cava" and "tirreni" are two.
Options Listing(std::vector<std::string> words) {
  Options o;
  o.action = Action::kListDiocesi;
  o.diocesi = std::move(words);
  return o;
}
// The format is left at its default, so the cases with "--formato tabelle" match only while that
// default is the format named "tabelle".
Options Exporting(std::string table, std::string folder = "", char separator = ';') {
  Options o;
  o.action = Action::kExport;
  o.table = std::move(table);
  o.export_folder = std::move(folder);
  o.separator = separator;
  return o;
}
// Changes the action alone. Used on Interactive(), it demands that help and version drop
// everything else: after "--dati x --help" the folder is the default one, not "x".
Options With(Options o, Action action) {
  o.action = action;
  return o;
}
Options InFolder(Options o, std::string folder) {
  o.folder = std::move(folder);
  return o;
}

// Compares field by field so that a failure shows which one differs, and goes on after a mismatch.
// A field added to Options goes unchecked until it gets a line here.
void ExpectSame(const Options& got, const Options& want) {
  EXPECT_EQ(got.action, want.action);
  EXPECT_EQ(got.folder, want.folder);
  EXPECT_EQ(got.diocesi, want.diocesi);
  EXPECT_EQ(got.table, want.table);
  EXPECT_EQ(got.export_folder, want.export_folder);
  EXPECT_EQ(got.separator, want.separator);
  EXPECT_EQ(got.format, want.format);
}

TEST(Options, ArgumentListsGiveTheirOptions) {
  struct Case {
    std::vector<std::string> arguments;
    Options options;
  };
  // Some rows fix an order of precedence: the last --dati wins, and help beats version whichever
  // comes first. "--separatore ," without --esporta passes beside -V, though the refusal table
  // rejects it alone.
  const Case cases[] = {
      {{}, Interactive()},
      {{"--dati", "x"}, Folder("x")},
      {{"--dati=x"}, Folder("x")},
      {{"--dati", "a", "--dati", "b"}, Folder("b")},
      {{"--dati=-x"}, Folder("-x")},  // after "=" anything is the value
      // A lone folder is the yearbook's.
      {{"data"}, Folder("data")},
      {{"a folder"}, Folder("a folder")},
      {{"--help"}, With(Interactive(), Action::kHelp)},
      {{"-h"}, With(Interactive(), Action::kHelp)},
      {{"--version"}, With(Interactive(), Action::kVersion)},
      {{"-V"}, With(Interactive(), Action::kVersion)},
      {{"--dati", "x", "--help"}, With(Interactive(), Action::kHelp)},  // help wins over the rest
      {{"--version", "-h"}, With(Interactive(), Action::kHelp)},
      {{"--separatore", ",", "-V"}, With(Interactive(), Action::kVersion)},
      {{"--diocesi"}, Listing({})},
      {{"--diocesi", "trinita"}, Listing({"trinita"})},
      {{"--diocesi", "cava", "tirreni"}, Listing({"cava", "tirreni"})},
      {{"--diocesi", "cava de"}, Listing({"cava de"})},
      {{"--diocesi", "49"}, Listing({"49"})},
      {{"--diocesi=trinita"}, Listing({"trinita"})},
      {{"--diocesi", "cava", "--dati", "x"}, InFolder(Listing({"cava"}), "x")},
      {{"--esporta", "N061"}, Exporting("N061")},
      {{"--esporta=diocesi:42"}, Exporting("diocesi:42")},
      {{"--esporta", "tutto", "out"}, Exporting("tutto", "out")},
      {{"--esporta", "TUTTO", "out"}, Exporting("TUTTO", "out")},
      {{"--esporta=tutto", "out"}, Exporting("tutto", "out")},
      {{"--esporta", "N061", "--separatore", ","}, Exporting("N061", "", ',')},
      {{"--separatore=,", "--esporta", "N061"}, Exporting("N061", "", ',')},
      {{"--esporta", "N061", "--separatore", ";"}, Exporting("N061")},
      {{"--esporta", "N061", "--formato", "tabelle"}, Exporting("N061")},
      {{"--esporta", "N061", "--formato=TABELLE"}, Exporting("N061")},
      {{"--dati", "data", "--esporta", "tutto", "out"},
       InFolder(Exporting("tutto", "out"), "data")},
  };
  for (const Case& c : cases) {
    // Adds the argument list to any failure inside the loop body, which otherwise would not tell
    // the row.
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const options::Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.error, "");
    ExpectSame(parsed.options, c.options);
  }
}

TEST(Options, WrongArgumentListsAreRefusedNamingTheWord) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;  // without "annuario: " and the pointer to the help
  };
  // A stray word gets the longer message, with "né una cartella", only when it stands alone;
  // beside other arguments even "data", a folder here, gets the short one. Control bytes in a word
  // are expected back as visible escapes: byte 1B as \e and byte 07 as \a.
  const Case cases[] = {
      {{"--hepl"}, "opzione sconosciuta \"--hepl\""},
      {{"-x"}, "opzione sconosciuta \"-x\""},
      {{"--"}, "opzione sconosciuta \"--\""},
      {{"-hV"}, "opzione sconosciuta \"-hV\""},
      {{"--dati", "x", "--hepl"}, "opzione sconosciuta \"--hepl\""},
      {{"--esporta", "N061", "--separatore", ",", "--boh=1"}, "opzione sconosciuta \"--boh=1\""},
      {{"--help=yes"}, "--help non vuole un valore"},
      {{"--version=2"}, "--version non vuole un valore"},
      // Words that no option takes.
      {{"N061"}, "\"N061\" non è un'opzione né una cartella"},
      {{"\x1b]2;x\a"}, "\"\\e]2;x\\a\" non è un'opzione né una cartella"},
      {{""}, "\"\" non è un'opzione né una cartella"},
      {{"data", "--esporta", "N061"}, "\"data\" non è un'opzione"},
      {{"--dati", "x", "y"}, "\"y\" non è un'opzione"},
      {{"--esporta", "N061", "extra"}, "\"extra\" non è un'opzione"},
      {{"--esporta", "tutto", "out", "extra"}, "\"extra\" non è un'opzione"},
      // An option without its value: the next option is never one.
      {{"--dati"}, "--dati vuole il nome di una cartella"},
      {{"--dati="}, "--dati vuole il nome di una cartella"},
      {{"--dati", ""}, "--dati vuole il nome di una cartella"},
      {{"--dati", "--esporta", "N061"}, "--dati vuole il nome di una cartella"},
      {{"--esporta"},
       "--esporta vuole il nome di una tabella (per esempio N061 o diocesi:42) oppure tutto "
       "CARTELLA"},
      {{"--esporta", "--dati", "data"},
       "--esporta vuole il nome di una tabella (per esempio N061 o diocesi:42) oppure tutto "
       "CARTELLA"},
      {{"--esporta", "tutto"}, "--esporta tutto vuole il nome di una cartella"},
      {{"--esporta", "tutto", ""}, "--esporta tutto vuole il nome di una cartella"},
      {{"--esporta", "tutto", "--separatore", ","},
       "--esporta tutto vuole il nome di una cartella"},
      {{"--esporta", "tutto", "--dati", "data"}, "--esporta tutto vuole il nome di una cartella"},
      {{"--esporta", "N061", "--esporta", "N062"}, "--esporta si dà una volta sola"},
      {{"--esporta", "N061", "--separatore"},
       "--separatore vuole ; oppure , (per esempio --separatore ,)"},
      {{"--esporta", "N061", "--separatore", "|"},
       "--separatore vuole ; oppure , (per esempio --separatore ,)"},
      {{"--esporta", "N061", "--formato"},
       "--formato vuole il nome di un formato (tabelle, lungo, html, xlsx)"},
      {{"--esporta", "N061", "--formato", "pdf"},
       "--formato: nessun formato si chiama \"pdf\" (i formati: tabelle, lungo, html, xlsx)"},
      // Options that do not go together.
      {{"--separatore", ","}, "--separatore vale solo con --esporta"},
      {{"--formato", "tabelle"}, "--formato vale solo con --esporta"},
      {{"--diocesi", "--formato", "tabelle"}, "--formato vale solo con --esporta"},
      {{"--diocesi", "x", "--esporta", "N061"}, "--diocesi e --esporta non vanno insieme"},
      // A wrong word is told even beside --help.
      {{"--help", "--hepl"}, "opzione sconosciuta \"--hepl\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const options::Parsed parsed = Parse(c.arguments);
    // The whole message is compared, so one fault is reported per list. For "-x" it reads:
    // annuario: opzione sconosciuta "-x"; per l'aiuto: annuario --help.
    EXPECT_EQ(parsed.error, "annuario: " + c.error + kHelp);
    // Options read before the fault must not leak out: after "--dati x --hepl" the folder is still
    // the default.
    ExpectSame(parsed.options, Interactive());
  }
}

TEST(Options, OnlyALoneWordIsAskedWhetherItIsAFolder) {
  std::vector<std::string> asked;
  // Says yes to every path, so the record of calls is what counts; the parse results are ignored.
  auto is_folder = [&asked](const std::string& path) {
    asked.push_back(path);
    return true;
  };
  options::Parse(std::vector<std::string>{"--dati", "x"}, is_folder);
  options::Parse(std::vector<std::string>{"a", "b"}, is_folder);
  // Must come before the third call, because the record is never cleared.
  EXPECT_TRUE(asked.empty());
  options::Parse(std::vector<std::string>{"a"}, is_folder);
  // Equality also limits the number of questions: asking twice would give two entries and fail.
  EXPECT_EQ(asked, std::vector<std::string>{"a"});
}

TEST(Options, EveryFormatIsTakenByItsName) {
  // Walks the program's own table, so a format added there is tested without a change here.
  for (const options::FormatName& f : options::kFormats) {
    const options::Parsed parsed = Parse({"--esporta", "N061", "--formato", std::string(f.name)});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.format, f.format);
  }
  // Ties the default to the first table entry; reordering kFormats alone would break this.
  EXPECT_EQ(Options{}.format, options::kFormats[0].format);
}

TEST(Options, HelpFitsAnEightyColumnTerminal) {
  const std::string help = options::HelpText();
  // The loop below sees only lines closed by a newline, so an unfinished last line would escape
  // the width check. Hence the test stops here if it fails.
  ASSERT_TRUE(help.ends_with('\n'));
  std::size_t start = 0;
  int line = 1;
  // For "ab\ncd\n" the ends are 2 and 5 and the starts 0 and 3; the next start, 6, is the text's
  // size, where the search finds nothing and the loop stops.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string_view text(help.data() + start, end - start);
    std::size_t characters = 0;
    // NextCodePoint moves i forward itself, so the loop header counts code points, not bytes: an
    // accented letter stored in two bytes counts once.
    for (std::size_t i = 0; i < text.size(); ++characters) console::NextCodePoint(text, i);
    EXPECT_LE(characters, 79u) << "line " << line << ": " << text;
    // A tab would count as one character above but can fill several columns, making the width
    // check meaningless.
    EXPECT_EQ(text.find('\t'), std::string_view::npos) << "line " << line;
    ++line;
  }
  // Every option and every format is in it.
  for (const char* option : {"--dati", "--diocesi", "--esporta", "--separatore", "--formato",
                             "-h, --help", "-V, --version", "ANNUARIO_PRINTER"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // The colon and space after the name demand an entry for the format, not just a mention of its
  // name elsewhere in the help.
  for (const options::FormatName& f : options::kFormats)
    EXPECT_NE(help.find(std::string(f.name) + ": "), std::string::npos) << f.name;
}

}  // namespace
