// The error trap. Every failing service operation throws one `TrapError` carrying the error
// number. Errors are caught only where a routine begins and handed to the one active handler;
// the `Trap` keeps that handler's label, the handling flag, `ErrorNumber`, and the location of
// the statement in progress, which the program sets at its labels as a program counter moves
// on: the number that the fatal report shows, the same in every build.
#pragma once

#include <optional>

namespace console {

// A numbered error on its way to the active handler.
struct TrapError {
  int number;
};

// Throws the numbered error.
[[noreturn]] void Raise(int number);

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

  // The location of the statements from here on: the label the program has reached (or a
  // number of a statement's own). An error raised is recorded with it.
  void At(int location) { location_ = location; }
  // The location of the statement in progress.
  int Location() const { return location_; }

  // Receives a caught error: records its number and the location of the statement in
  // progress, and sets the handling flag. Returns the handler's label, or nothing when the
  // error may not be handled (the flag was already set, or no handler is installed).
  std::optional<int> Receive(const TrapError& error);

  // Ends a handler: clears the flag and `ErrorNumber`, and control goes on at `label`. Outside
  // a handler it sets the flag and raises 20, which can then only end in the fatal report.
  void ResumeAt(int label);

  // The location of the last error received.
  int ErrorLocation() const { return error_location_; }

 private:
  int error_number_ = 0;
  int error_location_ = 0;
  int location_ = 0;
  bool handling_ = false;
  std::optional<int> handler_;
};

}  // namespace console
