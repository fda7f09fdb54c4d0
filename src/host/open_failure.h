// Usage: failure = OpenFailureOf(errno, [&] { return FolderOfPathMissing(path); });
//
// The reason an open failed, from the C runtime's error number, the same on every system the
// program runs on. A file that is not found may lack its folder instead, which only the caller
// can tell: `folder_missing` is asked then, and only then.
#pragma once

#include <cerrno>

#include "console/devices.h"

namespace host {

template <class FolderMissing>
console::OpenFailure OpenFailureOf(int error, FolderMissing folder_missing) {
  using console::OpenFailure;
  switch (error) {
    case ENOENT:
      return folder_missing() ? OpenFailure::NoSuchFolder : OpenFailure::NotFound;
    case ENOTDIR:
      return OpenFailure::NoSuchFolder;
    case EMFILE:
    case ENFILE:
      return OpenFailure::TooManyFiles;
    case EACCES:
    case EPERM:
      return OpenFailure::Refused;
    default:
      return OpenFailure::Other;
  }
}

}  // namespace host
