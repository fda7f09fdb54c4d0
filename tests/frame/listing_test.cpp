// The diocese list of the command line: the form of its lines and its exit status.
#include "frame/listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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
  // Neither case nor accent counts in the search: "trinita" finds "Trinità".
  EXPECT_EQ(frame::ListDiocesi("trinita", found), 0);
  EXPECT_EQ(found.str(), " 49 SS. Trinità Di Cava Dè Tirreni\n");

  std::ostringstream all;
  // An empty search text matches instead of failing, from code 1 through 226.
  EXPECT_EQ(frame::ListDiocesi("", all), 0);
  EXPECT_TRUE(all.str().starts_with("  1 Avezzano\n  2 Campobasso Boiano\n"));
  EXPECT_TRUE(all.str().ends_with("\n226 Terni Narni Amelia\n"));

  std::ostringstream none;
  // No match gives status 1 and leaves the stream untouched, without even a newline.
  EXPECT_EQ(frame::ListDiocesi("xyz", none), 1);
  EXPECT_EQ(none.str(), "");
}

}  // namespace
