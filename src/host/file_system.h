// The calls on files and folders whose form differs between the systems, each written once per
// system (file_system_posix.cpp, file_system_windows.cpp) for the rest of the host layer to
// build on. Names are UTF-8. A failure is told as the C library's error number (errno's
// values), into which Windows' own error codes are turned, so that one table of causes
// (`console::SystemErrorText`) speaks for both systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/devices.h"

namespace host {

// The current folder's path; empty, with `error` set, when it cannot be had.
std::string CurrentFolderPath(int& error);

// Makes `folder` the current folder: 0, or the error.
int ChangeFolder(const std::string& folder);

// Whether `path` names its place from the root (on Windows also from a drive or a share).
bool IsAbsolutePath(std::string_view path);

// Makes the folder `folder` (its parent must be there): 0, or the error; EEXIST when something
// is there already, ENOTDIR when a file stands where a folder of its path should be.
int MakeOneFolder(const std::string& folder);

// Whether `path` is a folder.
bool IsFolder(const std::string& path);

// Where the last separator of folders in `path` stands ("/", on Windows "\\" too), or npos.
std::size_t LastSeparator(std::string_view path);

// Whether a folder of `path` is missing (or is no folder): what a file that is not found may
// lack instead.
bool FolderOfPathMissing(const std::string& path);

// Makes the file `path` anew, empty, for writing the bytes as they are, not inherited by the
// commands the program runs: its descriptor, or -1 with `error` set.
int CreateForWriting(const std::string& path, int& error);

// Removes the file `path`, if it can.
void RemoveFile(const std::string& path);

// Gives the file `from` the name `to`, replacing a file of that name: 0, or the error.
int RenameReplacing(const std::string& from, const std::string& to);

// Reads at most `size` bytes of `fd` into `to`: how many, 0 at the end, or one of
// `console::InputFile`'s kFailed and (when `may_wait`, for a file that is no regular file)
// kNotYet.
long ReadSome(int fd, char* to, std::size_t size, bool may_wait);

// Sleeps until `fd` may have something to read, for at most `milliseconds`.
void WaitToRead(int fd, int milliseconds);

// Closes `fd`: 0, or the error.
int CloseDescriptor(int fd);

// The file open for reading as `fd`, closed when it goes; `may_wait` for one that is no regular
// file, `size` of one that is.
std::unique_ptr<console::InputFile> DescriptorFile(int fd, bool may_wait, std::uint64_t size);

}  // namespace host
