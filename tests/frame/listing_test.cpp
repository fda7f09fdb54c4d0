// The diocese list of the command line: the form of its lines, which dioceses a list of words
// asks for, the line that says none does, and the exit status.
#include "frame/listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(Listing, LineIsTheCodeInThreeColumnsASpaceAndTheNameInUtf8) {
  // Blanks pad the code on the left: two before 1, one before 49, none before 226, so the names
  // line up.
  EXPECT_EQ(frame::DiocesiLine(1), "  1 Avezzano");
  EXPECT_EQ(frame::DiocesiLine(49), " 49 SS. Trinità Di Cava Dè Tirreni");
  EXPECT_EQ(frame::DiocesiLine(86), " 86 S.Maria Grottaferrata (Dati inclusi nella dioc. di Roma)");
  EXPECT_EQ(frame::DiocesiLine(226), "226 Terni Narni Amelia");
}

TEST(Listing, WritesTheMatchesAndTellsWhetherThereWereAny) {
  std::ostringstream found;
  EXPECT_EQ(frame::ListDiocesi(std::vector<std::string>{"trinita"}, found), 0);
  EXPECT_EQ(found.str(), " 49 SS. Trinità Di Cava Dè Tirreni\n");

  std::ostringstream all;
  EXPECT_EQ(frame::ListDiocesi({}, all), 0);
  EXPECT_TRUE(all.str().starts_with("  1 Avezzano\n  2 Campobasso Boiano\n"));
  EXPECT_TRUE(all.str().ends_with("\n226 Terni Narni Amelia\n"));

  std::ostringstream none;
  EXPECT_EQ(frame::ListDiocesi(std::vector<std::string>{"xyz"}, none), 1);
  EXPECT_EQ(none.str(), "");
}

TEST(Listing, FindsTheDiocesesThatEveryWordAsksFor) {
  struct Case {
    std::vector<std::string> words;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {{"cava", "tirreni"}, {32, 49}},  // each word in the name, anywhere
      {{"tirreni", "trinita"}, {49}},   // every word, not any
      {{"cava de"}, {32, 49}},          // one argument is one text, blanks and all
      {{"cava", "xyz"}, {}},
      {{"49"}, {49}},  // a number is a code
      {{"049"}, {49}},
      {{"49", "1"}, {1, 49}},  // several codes, in code order
      {{"49", "cava"}, {49}},  // a code and a text: both hold
      {{"49", "roma"}, {}},
      {{"0"}, {}},
      {{"227"}, {}},
      {{"99999999999999999999"}, {}},
      {{"4a"}, {}},  // digits and letters: a text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(frame::FindDiocesi(c.words), c.codes);
  }
}

TEST(Listing, SaysWhatNoDioceseAnswers) {
  struct Case {
    std::vector<std::string> words;
    const char* line;
  };
  const Case cases[] = {
      {{"xyz"}, "annuario: nessuna diocesi ha un nome che contiene \"xyz\""},
      {{"Roma Nord"}, "annuario: nessuna diocesi ha un nome che contiene \"Roma Nord\""},
      {{"cava", "xyz"}, "annuario: nessuna diocesi ha un nome che contiene \"cava\" e \"xyz\""},
      {{"a", "b", "\x1b"},
       "annuario: nessuna diocesi ha un nome che contiene \"a\", \"b\" e \"\\e\""},
      {{"300"}, "annuario: nessuna diocesi ha il codice 300"},
      {{"0", "300"}, "annuario: nessuna diocesi ha i codici 0 e 300"},
      {{"49", "roma"},
       "annuario: nessuna diocesi con il codice 49 ha un nome che contiene \"roma\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(frame::NoDiocesiFound(c.words), c.line);
  }
}

}  // namespace
