// The error trap's two states: normal and handling, and what each error does in them.
#include "console/trap.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fakes.h"

namespace {

using console::Trap;
using console::TrapError;

using testing_support::ErrorOf;

TEST(Trap, WithoutAHandlerEveryErrorIsFatal) {
  Trap trap;
  trap.At(10);
  EXPECT_FALSE(trap.Receive(TrapError{53}));
  EXPECT_EQ(trap.ErrorNumber(), 53);
  EXPECT_EQ(trap.ErrorLocation(), 10);
}

TEST(Trap, HandlingLastsUntilTheResume) {
  Trap trap;
  trap.InstallErrorHandler(8300);
  ASSERT_EQ(trap.Receive(TrapError{62}), 8300);
  EXPECT_TRUE(trap.Handling());
  EXPECT_EQ(trap.ErrorNumber(), 62);
  trap.InstallErrorHandler(8300);  // installing again changes nothing
  EXPECT_TRUE(trap.Handling());
  EXPECT_FALSE(trap.Receive(TrapError{54})) << "a second error while handling is fatal";
  EXPECT_EQ(trap.ErrorNumber(), 54);
  trap.ResumeAt(8270);
  EXPECT_FALSE(trap.Handling());
  EXPECT_EQ(trap.ErrorNumber(), 0);
  EXPECT_EQ(trap.Receive(TrapError{24}), 8300) << "after the resume errors are handled again";
}

TEST(Trap, ResumeOutsideAHandlerRaisesTwentyWithTheFlagSet) {
  Trap trap;
  trap.InstallErrorHandler(8300);
  EXPECT_EQ(ErrorOf([&] { trap.ResumeAt(8270); }), 20);
  EXPECT_TRUE(trap.Handling());
  EXPECT_FALSE(trap.Receive(TrapError{20})) << "so it can only end in the report";
}

// The location is the one the program reached last, whatever raised the error; a resume goes on
// at its label.
TEST(Trap, ErrorsAreRecordedAtTheLocationReachedAndTheResumeMovesToItsLabel) {
  Trap trap;
  trap.InstallErrorHandler(8300);
  trap.At(590);
  EXPECT_EQ(ErrorOf([] { console::Raise(6); }), 6);
  ASSERT_EQ(trap.Receive(TrapError{6}), 8300);
  EXPECT_EQ(trap.ErrorLocation(), 590);
  trap.ResumeAt(8270);
  EXPECT_EQ(trap.Location(), 8270);
  EXPECT_EQ(trap.ErrorLocation(), 590) << "the last error's location stays for the report";
  trap.At(3000);
  EXPECT_EQ(trap.Receive(TrapError{62}), 8300);
  EXPECT_EQ(trap.ErrorLocation(), 3000);
}

}  // namespace
