// A test tool for the Windows console: attaches to the console of a running program and writes
// what its shown screen buffer holds, so that a test can compare it with the Linux screens cell
// by cell. Written, in UTF-8, to OUT (first to OUT.tmp, then renamed, so that a reader never
// sees half of it):
//   cursor ROW COLUMN VISIBLE     the cursor, from 1, and 1 when it is shown
//   25 lines of 80 characters     the cells' characters
//   25 lines of 80 hex pairs      the cells' attribute bytes
// Usage: console_reader.exe PROGRAM.exe OUT   (the latest process of that name whose console
// can be read)
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The processes named `name`, the latest first.
std::vector<DWORD> FindProcesses(const wchar_t* name) {
  std::vector<DWORD> found;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (lstrcmpiW(entry.szExeFile, name) == 0) found.insert(found.begin(), entry.th32ProcessID);
  CloseHandle(snapshot);
  return found;
}

std::string Utf8(const wchar_t* text, int length) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: console_reader PROGRAM.exe OUT\n", stderr);
    return 2;
  }
  // The first of them whose console can be read.
  CONSOLE_SCREEN_BUFFER_INFO info;
  CONSOLE_CURSOR_INFO cursor;
  CHAR_INFO cells[25 * 80];
  bool read = false;
  for (const DWORD pid : FindProcesses(argv[1])) {
    FreeConsole();
    if (!AttachConsole(pid)) continue;
    const HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) continue;
    SMALL_RECT region{0, 0, 79, 24};
    read = GetConsoleScreenBufferInfo(out, &info) && GetConsoleCursorInfo(out, &cursor) &&
           ReadConsoleOutputW(out, cells, COORD{80, 25}, COORD{0, 0}, &region);
    CloseHandle(out);
    if (read) break;
  }
  if (!read) return 3;
  FreeConsole();

  std::string text = "cursor " + std::to_string(info.dwCursorPosition.Y + 1) + " " +
                     std::to_string(info.dwCursorPosition.X + 1) + " " +
                     (cursor.bVisible ? "1" : "0") + "\n";
  for (int r = 0; r < 25; ++r) {
    wchar_t row[80];
    for (int c = 0; c < 80; ++c) row[c] = cells[r * 80 + c].Char.UnicodeChar;
    text += Utf8(row, 80) + "\n";
  }
  for (int r = 0; r < 25; ++r) {
    char hex[3];
    for (int c = 0; c < 80; ++c) {
      std::snprintf(hex, sizeof hex, "%02x", cells[r * 80 + c].Attributes & 0xFF);
      text += hex;
    }
    text += "\n";
  }
  const std::wstring temporary = std::wstring(argv[2]) + L".tmp";
  FILE* file = _wfopen(temporary.c_str(), L"wb");
  if (file == nullptr) return 8;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) return 8;
  return MoveFileExW(temporary.c_str(), argv[2], MOVEFILE_REPLACE_EXISTING) ? 0 : 8;
}
