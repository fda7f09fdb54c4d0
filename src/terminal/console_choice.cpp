// The choice of the console's way of drawing, and the cursor-position report taken out of the
// key records.
#include "terminal/console_choice.h"

#include <cstring>
#include <utility>

namespace terminal {

namespace {

constexpr ConsoleOutput kSequences = ConsoleOutput::kSequences;
constexpr ConsoleOutput kCells = ConsoleOutput::kCells;

// Whether `record` is Esc: Windows gives its character, Wine's console only its key.
bool IsEsc(const ConsoleKeyRecord& record) {
  return record.unit == 0x1B || (record.unit == 0 && record.virtual_key == kVkEscape);
}

// A modifier pressed or released by itself, which types nothing.
bool IsModifier(const ConsoleKeyRecord& record) {
  return record.unit == 0 && (record.virtual_key == kVkShift || record.virtual_key == kVkControl ||
                              record.virtual_key == kVkMenu);
}

}  // namespace

const ConsoleOutput* ForcedConsoleOutput(const char* forced) {
  if (forced == nullptr) return nullptr;
  if (std::strcmp(forced, "sequenze") == 0) return &kSequences;
  if (std::strcmp(forced, "celle") == 0) return &kCells;
  return nullptr;
}

ConsoleOutput ChooseConsoleOutput(bool accepted, bool answered) {
  return accepted && answered ? kSequences : kCells;
}

void PositionReportFilter::Expect() {
  awaiting_ = true;
  answered_ = false;
  step_ = kEsc;
  digits_ = false;
  held_.clear();
}

std::vector<ConsoleKeyRecord> PositionReportFilter::Pass(const ConsoleKeyRecord& record) {
  if (!awaiting_) return {record};
  if (!record.down || IsModifier(record)) {
    // Releases and modifiers go with what they come among.
    if (held_.empty()) return {record};
    held_.push_back(record);
    return {};
  }
  if (held_.empty() && record.unit == 0 && record.virtual_key == kVkF3) {
    // The report as Wine's console decodes it from the terminal it runs in: the terminal's
    // sequence for F3 (ESC [ 1 ; m R, modifiers m).
    awaiting_ = false;
    answered_ = true;
    return {};
  }
  const char16_t unit = record.unit;
  const bool digit = unit >= u'0' && unit <= u'9';
  bool fits = false;
  switch (step_) {
    case kEsc:
      fits = IsEsc(record);
      if (fits) step_ = kBracket;
      break;
    case kBracket:
      fits = unit == u'[';
      if (fits) step_ = kRowDigits;
      break;
    case kRowDigits:
    case kColumnDigits:
      if (digit) {
        fits = true;
        digits_ = true;
      } else if (digits_ && step_ == kRowDigits && unit == u';') {
        fits = true;
        digits_ = false;
        step_ = kColumnDigits;
      } else if (digits_ && step_ == kColumnDigits && unit == u'R') {
        // The whole report: taken out, with the releases that come after it.
        held_.clear();
        awaiting_ = false;
        answered_ = true;
        return {};
      }
      break;
  }
  if (fits && record.repeat == 1) {
    held_.push_back(record);
    return {};
  }
  // Not a report after all: what was held back is keys, and so is this record, unless it may
  // begin a report of its own.
  std::vector<ConsoleKeyRecord> keys = std::move(held_);
  held_.clear();
  step_ = kEsc;
  digits_ = false;
  if (IsEsc(record) && record.repeat == 1 && !keys.empty()) {
    step_ = kBracket;
    held_.push_back(record);
  } else {
    keys.push_back(record);
  }
  return keys;
}

void PositionReportFilter::GiveUp() {
  awaiting_ = false;
  step_ = kEsc;
  digits_ = false;
}

std::vector<ConsoleKeyRecord> PositionReportFilter::Release() {
  std::vector<ConsoleKeyRecord> keys = std::move(held_);
  held_.clear();
  step_ = kEsc;
  digits_ = false;
  return keys;
}

}  // namespace terminal
