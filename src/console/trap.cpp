// The error trap's two states, normal and handling, and the raising of numbered errors.
#include "console/trap.h"

namespace console {

void Raise(int number) { throw TrapError{number}; }

std::optional<int> Trap::Receive(const TrapError& error) {
  error_number_ = error.number;
  error_location_ = location_;
  if (handling_ || !handler_) return std::nullopt;
  handling_ = true;
  return handler_;
}

void Trap::ResumeAt(int label) {
  if (!handling_) {
    handling_ = true;
    Raise(kResumeWithoutError);
  }
  handling_ = false;
  error_number_ = 0;
  location_ = label;
}

}  // namespace console
