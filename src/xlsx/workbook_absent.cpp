// The workbook of a build without libxlsxwriter: there is none, and asking for one says so.
#include "xlsx/workbook.h"

namespace xlsx {

struct Workbook::Parts {};

bool Workbook::Available() { return false; }

Workbook::Workbook(const std::string&, const std::string&, bool) {
  throw WorkbookFailure{"questo annuario è stato costruito senza libxlsxwriter"};
}

Workbook::~Workbook() = default;

void Workbook::Add(const model::TableId&, const model::Table&) {}

void Workbook::Close() {}

}  // namespace xlsx
