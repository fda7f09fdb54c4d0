// The error trap's two states, normal and handling, and the raising of numbered errors.
#include "console/trap.h"

namespace console {

void Raise(int number, const Where& where) {
  throw TrapError{number, static_cast<int>(where.line())};
}

std::optional<int> Trap::Take(const TrapError& error) {
  error_number_ = error.number;
  error_location_ = error.location;
  if (handling_ || !handler_) return std::nullopt;
  handling_ = true;
  return handler_;
}

void Trap::ResumeAt(int /*label*/, const Where& where) {
  if (!handling_) {
    handling_ = true;
    Raise(20, where);
  }
  handling_ = false;
  error_number_ = 0;
}

void Trap::EndOfText(const Where& where) {
  if (handling_) Raise(19, where);
}

}  // namespace console
