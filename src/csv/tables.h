// The tables of the yearbook by the names the export takes, and the list of them: the model's,
// under the export's own names.
#pragma once

#include "model/scope.h"

namespace csv {

using model::DataFileName;
using model::EveryScope;
using model::Form;
using model::FormOf;
using model::LowerCase;
using model::ParseTableName;
using model::Scope;
using model::TableId;
using model::TextFileName;

}  // namespace csv
