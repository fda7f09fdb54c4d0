// The error trap. Every failing service operation throws one `TrapError`, carrying the error
// number and the location of the failing statement (the source line of the call that failed).
// Errors are caught only where a routine begins and handed to the one active handler; the
// `Trap` keeps that handler's label, the handling flag and `ErrorNumber`.
#pragma once

#include <optional>
#include <source_location>

namespace console {

// A numbered error on its way to the active handler.
struct TrapError {
  int number;
  int location;
};

// Where a statement stands in the program: the call site of a service operation.
using Where = std::source_location;

// Throws the numbered error for the statement at `where`.
[[noreturn]] void Raise(int number, const Where& where);

class Trap {
 public:
  // The number of the error being handled; 0 when none is.
  int ErrorNumber() const { return error_number_; }
  // Whether an error has been handed to a handler and not yet resumed.
  bool Handling() const { return handling_; }
  // The label of the active handler, if one is installed.
  std::optional<int> ActiveHandler() const { return handler_; }

  // Makes `label` the active handler; the flag and `ErrorNumber` stay as they are.
  void InstallErrorHandler(int label) { handler_ = label; }

  // Records a caught error and sets the handling flag. Returns the handler's label, or nothing
  // when the error may not be handled (the flag was already set, or no handler is installed).
  std::optional<int> Take(const TrapError& error);

  // Ends a handler: clears the flag and `ErrorNumber`. Outside a handler it sets the flag and
  // raises 20, which can then only end in the fatal report. `label` only names where the
  // handler's text goes on: the caller of the abandoned routine carries on by itself.
  void ResumeAt(int label, const Where& where = Where::current());

  // The check made when the program's text runs out: raises 19 while the flag is set. Kept
  // because the trap's rules name it; the main loop never runs off its end.
  void EndOfText(const Where& where = Where::current());

  // The location of the last error taken.
  int ErrorLocation() const { return error_location_; }

 private:
  int error_number_ = 0;
  int error_location_ = 0;
  bool handling_ = false;
  std::optional<int> handler_;
};

}  // namespace console
