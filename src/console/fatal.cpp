// The fatal report of an error that no handler may take.
#include "console/fatal.h"

#include "console/number.h"

namespace console {

std::string FatalReportText(int number, int location) {
  return "Error" + NumberToText(static_cast<float>(number)) + " " +
         " at pgm-ctr:" + NumberToText(static_cast<float>(location)) + " ";
}

void FatalReport(Console& console, int number, int location, const std::string& explanation) {
  console.SetColour(7, 0);
  console.PrintNewLine();
  const std::string text = FatalReportText(number, location);
  console.WriteBytes(text);
  console.EndProgram(1, explanation.empty() ? text : text + "\n" + explanation);
}

}  // namespace console
