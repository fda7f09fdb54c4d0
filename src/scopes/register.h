// The diocese register "ANAG06", read once into `DiocesiStatus`, and the diocese name table.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/files.h"
#include "program/program.h"

namespace scopes {

inline constexpr int kDiocesi = 226;

// What a message adds when a file of the yearbook was not found: the program may have been
// started in another folder than the yearbook's.
inline constexpr std::string_view kOtherFolderHint =
    "per un'altra cartella: annuario --dati CARTELLA";

// The 226 diocese names by code (index 0 is code 1), in code page 437, each filled with spaces
// to 31 characters except the three whose data are included in those of Rome.
const std::array<std::string, kDiocesi>& DiocesiNameTable();

// Reads "ANAG06" as file #2: 226 records of three numbers, the third being the status. The
// file stays open.
void LoadRegister(program::Program& p);

// The same load into `status` (indexed by diocese code, 1 to 226) from `files`, for the
// commands that run without the screens; the register stays open as file #2 there too.
void ReadRegister(console::Files& files, std::array<float, kDiocesi + 1>& status);

// The diocese name lookup (label 5000): sets `DiocesiName` to the name of `code`; a code that is
// none of 1 to 226 leaves it unchanged.
void LookUpDiocesiName(program::Program& p, float code);

}  // namespace scopes
