// The error trap. Every failing service operation throws one `TrapError` carrying the error
// number. Errors are caught only where a routine begins and handed to the one active handler;
// the `Trap` keeps that handler's label, the handling flag, `ErrorNumber`, and the location of
// the statement in progress, which the program sets at its labels as a program counter moves
// on: the number that the fatal report shows, the same in every build.
#pragma once

#include <optional>

namespace console {

// The numbers of the errors the services raise, by what each means.
enum TrapNumber : int {
  kIllegalArgument = 5,      // an argument of a console operation is out of range
  kOverflow = 6,             // a number too large to take or show
  kNoResume = 19,            // the program's text ended while an error was being handled
  kResumeWithoutError = 20,  // a resume outside a handler
  kDeviceTimeOut = 24,       // the printer did not take a byte in time
  kOutOfPaper = 27,          // the printer is out of paper
  kFileSystemError = 51,     // a failure of the file system that no other number covers
  kFileNotFound = 53,        // the file to open does not exist
  kFileNotOpen = 54,         // the file number is not open
  kFileAlreadyOpen = 55,     // the file number is open already
  kDeviceIoError = 57,       // the printer reported an I/O error
  kInputPastEnd = 62,        // the data end before the line or field to read
  kBadFileName = 64,         // the name of the file to open is empty
  kTooManyFiles = 67,        // too many files are open
  kPathAccessError = 75,     // access to the file is refused
  kPathNotFound = 76,        // a folder of the file's path does not exist
};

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
  // a handler it sets the flag and raises `kResumeWithoutError`, which can then only end in the
  // fatal report.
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
