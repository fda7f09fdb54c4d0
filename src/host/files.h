// The machine's files as the sequential reader sees them: opened for reading by name, read in
// blocks, waited for when they are no regular file; and the current folder.
#pragma once

#include <memory>
#include <string>

#include "console/devices.h"

namespace host {

class DiskFiles final : public console::FileSystem {
 public:
  // Opens `path` read-only without waiting, so that a FIFO in place of a data file cannot hold
  // the program in the open; a regular file is then read as usual, anything else stays
  // non-blocking, so that the reads can wait for it in slices. A folder is refused.
  std::unique_ptr<console::InputFile> OpenForReading(const std::string& path,
                                                     console::OpenFailure& failure) override;
  std::string CurrentFolder() const override;
};

// Makes `folder` the current directory. Empty when it could; otherwise why not, in words.
std::string EnterFolder(const std::string& folder);

}  // namespace host
