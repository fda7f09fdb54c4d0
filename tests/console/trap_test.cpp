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
  EXPECT_FALSE(trap.Take(TrapError{53, 10}));
  EXPECT_EQ(trap.ErrorNumber(), 53);
  EXPECT_EQ(trap.ErrorLocation(), 10);
}

TEST(Trap, HandlingLastsUntilTheResume) {
  Trap trap;
  trap.InstallErrorHandler(8300);
  ASSERT_EQ(trap.Take(TrapError{62, 7}), 8300);
  EXPECT_TRUE(trap.Handling());
  EXPECT_EQ(trap.ErrorNumber(), 62);
  trap.InstallErrorHandler(8300);  // installing again changes nothing
  EXPECT_TRUE(trap.Handling());
  EXPECT_FALSE(trap.Take(TrapError{54, 8})) << "a second error while handling is fatal";
  EXPECT_EQ(trap.ErrorNumber(), 54);
  trap.ResumeAt(8270);
  EXPECT_FALSE(trap.Handling());
  EXPECT_EQ(trap.ErrorNumber(), 0);
  EXPECT_EQ(trap.Take(TrapError{24, 9}), 8300) << "after the resume errors are handled again";
}

TEST(Trap, ResumeOutsideAHandlerRaisesTwentyWithTheFlagSet) {
  Trap trap;
  trap.InstallErrorHandler(8300);
  EXPECT_EQ(ErrorOf([&] { trap.ResumeAt(8270); }), 20);
  EXPECT_TRUE(trap.Handling());
  EXPECT_FALSE(trap.Take(TrapError{20, 1})) << "so it can only end in the report";
}

TEST(Trap, EndOfTextRaisesNineteenOnlyWhileHandling) {
  Trap trap;
  trap.InstallErrorHandler(3500);
  EXPECT_EQ(ErrorOf([&] { trap.EndOfText(); }), 0);
  ASSERT_TRUE(trap.Take(TrapError{53, 1}));
  EXPECT_EQ(ErrorOf([&] { trap.EndOfText(); }), 19);
}

TEST(Trap, RaiseRecordsTheStatementsLine) {
  const auto here = console::Where::current();
  try {
    console::Raise(5, here);
    FAIL();
  } catch (const TrapError& e) {
    EXPECT_EQ(e.number, 5);
    EXPECT_EQ(e.location, static_cast<int>(here.line()));
  }
}

}  // namespace
