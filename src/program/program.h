// The program's state: the services it runs on and its program-wide variables, the places that
// screens and menus jump to, and the routine boundary where numbered errors are caught and
// handed to the one active handler.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/files.h"
#include "console/printer.h"
#include "console/trap.h"

namespace program {

// File numbers: the table data file, the diocese register and the table text file.
inline constexpr int kTableFile = 1;
inline constexpr int kRegisterFile = 2;
inline constexpr int kTextFile = 5;

// Handler labels.
inline constexpr int kStartUpHandler = 3500;
inline constexpr int kKeypressHandler = 8300;
inline constexpr int kKeypressReturn = 8270;

struct Program {
  Program(console::Console& c, console::Files& f, console::Printer& pr, console::Trap& t)
      : con(c), files(f), printer(pr), trap(t) {}

  console::Console& con;
  console::Files& files;
  console::Printer& printer;
  console::Trap& trap;

  // Marks that control has reached `label`: the location that an error raised from here on
  // shows in the fatal report.
  void AtLabel(int label) { trap.At(label); }

  std::string TableFileName;
  std::string TextFileName;
  float TableLayout = 0;
  float ActionChoice = 0;
  std::array<float, 227> DiocesiStatus{};  // by diocese code, 1 to 226
  float DiocesiCode = 0;
  std::string DiocesiName;
  std::string TableHeading;

  // While set, what the start-up handler adds on standard error below the fatal report of
  // `error`: the cause in words, when the number alone does not tell the user what to do.
  std::function<std::string(const console::TrapError& error)> fatal_note;
};

// The screens and menus that control jumps to; none of them returns to the one before. A scope
// screen that has opened its table jumps to the table-action dispatch.
enum class Jump { MainMenu, NationalScope, AreaScope, RegionScope, DiocesiScope, Dispatch };

// Hands a caught error to the active handler: the start-up handler ends with the fatal report
// of that error (and the `fatal_note` when one is set); the keypress wait's handler resumes at
// label 8270. An error that may not be handled ends with the fatal report.
void HandleError(Program& p, const console::TrapError& error);

// Calls `body` as a routine, the one boundary where numbered errors are caught. An error raised
// inside abandons it: the handler runs and the caller goes on after the call. Either way the
// location comes back to the caller's, as a return does. Gives the error back when there was
// one.
template <class Body>
std::optional<console::TrapError> CallRoutine(Program& p, Body&& body) {
  const int caller = p.trap.Location();
  try {
    body();
  } catch (const console::TrapError& error) {
    HandleError(p, error);
    p.trap.At(caller);
    return error;
  }
  p.trap.At(caller);
  return std::nullopt;
}

// The keypress wait (label 8260): holds until a key is pressed, then installs the handler at
// label 8300.
void KeypressWait(Program& p);

}  // namespace program
