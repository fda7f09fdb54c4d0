// The scope name lists and the diocese search: the folding of case, accents and apostrophes,
// which dioceses a text finds, the names without fill, and the region and area lists against
// the screens that show the same names.
#include "scopes/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scopes/register.h"
#include "scopes/scopes.h"
#include "support/program_rig.h"
#include "support/screens.h"

namespace {

using testing_support::operator<<;  // names a case in test output

using testing_support::ProgramRig;
using testing_support::Register;
using testing_support::RowText;
using testing_support::TableLines;

struct FoldCase {
  const char* name;
  std::string text;
  std::string folded;
};

// The name in each case becomes part of the test's name, so it may hold only letters and digits.
class NamesFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(NamesFold, TakesOffCaseAccentsAndApostrophes) {
  EXPECT_EQ(scopes::FoldForSearch(GetParam().text), GetParam().folded);
}

// Folding can change the length: "Æß" gives four letters, while apostrophes and a combining accent
// vanish. The signs × and ÷ stay although they lie among the accented letters of Latin-1. A byte
// that is not valid UTF-8 is read as Latin-1, so E0 becomes "a", and a lone 80 comes out as the
// two bytes C2 80.
INSTANTIATE_TEST_SUITE_P(
    Names, NamesFold,
    ::testing::Values(
        FoldCase{"AsciiLowered", "SS. Trinita Di Cava", "ss. trinita di cava"},
        FoldCase{"GraveAccents", "Trinità Dè Cefalù", "trinita de cefalu"},
        FoldCase{"CapitalAccents", "CITTÀ È", "citta e"},
        FoldCase{"EveryLatinVowel", "áâäãåéêëíîïóôöõøúûüýÿ", "aaaaaeeeiiiooooouuuyy"},
        FoldCase{"LettersOfTwo", "Æß", "aess"}, FoldCase{"CedillaAndTilde", "Çñ", "cn"},
        FoldCase{"Apostrophes", "Forli' L’Aquila Mondovi`", "forli laquila mondovi"},
        FoldCase{"CombiningAccent", "citta\xCC\x80", "citta"},
        FoldCase{"SignsStay", "2×3÷", "2×3÷"}, FoldCase{"OtherScriptsStay", "Ωμέγα", "Ωμέγα"},
        FoldCase{"Latin1ByteReadAsItsLetter", "trinit\xE0", "trinita"},
        FoldCase{"LoneContinuationByteKept", "a\x80z", "a\xC2\x80z"}, FoldCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct FindCase {
  const char* name;
  std::string text;
  // Codes count from 1 and are expected in ascending order.
  std::vector<int> codes;
};

class NamesFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(NamesFind, GivesTheCodesInOrder) {
  EXPECT_EQ(scopes::FindDiocesi(GetParam().text), GetParam().codes);
}

// The typed text and the stored name are both folded, then the text is sought anywhere in the
// name. "Nardò Gallipoli" finds the stored "Nardo' Gallipoli" because both become "nardo
// gallipoli". Spaces in the text count: "amelia   " finds nothing, since the name is searched
// without its fill.
INSTANTIATE_TEST_SUITE_P(
    Names, NamesFind,
    ::testing::Values(FindCase{"TrinitaWithoutAccent", "trinita", {49}},
                      FindCase{"TrinitaInCapitalsWithAccent", "TRINITÀ", {49}},
                      FindCase{"AccentedNameFoundByItsPlainLetters", "cefalu", {173}},
                      FindCase{"PlainNameFoundByAnAccent", "PERÙGIA", {224}},
                      FindCase{"ApostropheAccentFoundByALetterAccent", "Nardò Gallipoli", {151}},
                      FindCase{"TwoNamesWithOnePart", "cava de", {32, 49}},
                      FindCase{"AcrossTheWordsOfAName", "mura (dati", {85}},
                      FindCase{"TheNoteOfRome", "dioc. di roma", {79, 85, 86}},
                      FindCase{"FillIsNotPartOfTheName", "amelia   ", {}},
                      FindCase{"NothingMatches", "xyz", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NamesFind, EmptyTextFindsEveryDiocese) {
  const std::vector<int> codes = scopes::FindDiocesi("");
  // Stops the test here on a wrong size, since the loop below indexes up to 225.
  ASSERT_EQ(codes.size(), 226u);
  for (int k = 1; k <= 226; ++k) EXPECT_EQ(codes[k - 1], k);
}

TEST(NamesUnfilled, DropsOnlyTheFillSpaces) {
  EXPECT_EQ(scopes::DiocesiNameUnfilled(1), "Avezzano");
  EXPECT_EQ(scopes::DiocesiNameUnfilled(15), "Potenza M.Lucano Marsico Nuovo");
  // Codes start at 1 and the table at 0, so code 77 is entry 76. Its name takes up all 31
  // characters and nothing may be cut off.
  EXPECT_EQ(scopes::DiocesiNameUnfilled(77), scopes::DiocesiNameTable()[76]);  // 31, no fill
  EXPECT_EQ(scopes::DiocesiNameUnfilled(79), scopes::DiocesiNameTable()[78]);
  // The names are stored in code page 437, so the UTF-8 literal is converted before it is
  // compared.
  EXPECT_EQ(scopes::DiocesiNameUnfilled(49), console::Cp437("SS. Trinità Di Cava Dè Tirreni"));
  for (int k = 1; k <= 226; ++k) {
    const std::string name = scopes::DiocesiNameUnfilled(k);
    EXPECT_TRUE(!name.empty() && name.back() != ' ') << k;
  }
}

// The region screen lists "k. NAME" for every region of the list, and the area screen's header
// names each area with its code, so that the lists in the manual say what the screens say.
TEST(NamesLists, AreTheNamesTheScopeScreensShow) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.keys.Type("x");
  testing_support::AnswerAll(rig.keys, {"3"});
  // The keys end after the menu choice, so the program stops where it asks for the next one and
  // leaves the region screen to be read.
  ASSERT_TRUE(rig.RunProgram().out_of_keys);
  std::string list;
  // The bar marks the end of a screen row, so that a name standing last in its row can be told
  // from one that goes on.
  for (int row = 6; row <= 9; ++row) list += RowText(rig.con.screen(), row) + " |";
  for (int k = 1; k <= scopes::kRegions; ++k) {
    const std::string entry = std::to_string(k) + ". " + std::string(scopes::RegionNames()[k - 1]);
    const auto at = list.find(entry);
    ASSERT_NE(at, std::string::npos) << entry << " in " << list;
    // Two spaces or the row mark must follow the entry; otherwise a list name that is only the
    // beginning of the name on the screen would pass.
    EXPECT_TRUE(list.compare(at + entry.size(), 2, "  ") == 0 ||
                list.compare(at + entry.size(), 2, " |") == 0)
        << entry << " is the whole name";
  }

  // A second rig, because the first program has already run to the end of its keys and its screen
  // holds the regions.
  ProgramRig area;
  area.dir.Write("ANAG06", Register());
  area.keys.Type("x");
  testing_support::AnswerAll(area.keys, {"2"});
  ASSERT_TRUE(area.RunProgram().out_of_keys);
  const std::string header = RowText(area.con.screen(), 5);
  for (int k = 1; k <= scopes::kAreas; ++k) {
    // The leading space keeps a name from matching the tail of a longer word, and the code in
    // brackets ties the name to its place in the list.
    const std::string entry =
        " " + std::string(scopes::AreaNames()[k - 1]) + " (" + std::to_string(k) + ")";
    EXPECT_NE(header.find(entry), std::string::npos) << entry << " in " << header;
  }
}

}  // namespace
