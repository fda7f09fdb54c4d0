// The process on Windows: the current folder entered by a UTF-8 name (its arguments, standard
// streams and environment are host/process.h's).
#pragma once

#include <string>

namespace host {

// Makes `folder` (UTF-8) the current folder: 0, or the errno value of the failure.
int EnterFolderByName(const std::string& folder);

}  // namespace host
