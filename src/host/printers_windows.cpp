// The Windows printer devices. Files, ports and the command's input are written with
// overlapped I/O, so that a write that hangs (a port whose printer is off, a command that does
// not read) is waited for in slices, with the channel asked between them where the offer ends,
// and given up after the stall limit. The command runs in a job object of its own, which ends
// whatever it started when the program stops waiting for it.
#include "host/printers_windows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <utility>
#include <vector>

#include "console/printer_pages.h"
#include "console/printer_utf8.h"
#include "host/printer_system.h"
#include "host/process.h"
#include "host/text_windows.h"

namespace host {

namespace {

using console::PrinterDevice;
using console::PrinterOfferEnd;
using console::PrinterStatus;
using Clock = std::chrono::steady_clock;

// The longest wait for a busy device before the channel is asked again where the offer ends.
constexpr DWORD kWaitSliceMs = 100;
// The most bytes one write hands over.
constexpr std::size_t kLongestWrite = 64 * 1024;

// The status of a write that failed with the Windows error `error`.
PrinterStatus WriteFailure(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_OUT_OF_PAPER:
      return PrinterStatus::OutOfPaper;
    case ERROR_NOT_READY:
      return PrinterStatus::TimeOut;
    default:
      return PrinterStatus::IoError;
  }
}

// Writes `size` bytes to `handle`, opened for overlapped I/O, at its end: Accepted once they
// are taken or once the offer has ended, TimeOut after `stall` without a byte taken, or the
// failure of a write, whose error is left in `error`.
PrinterStatus WriteOverlapped(HANDLE handle, const std::uint8_t* bytes, std::size_t size,
                              std::size_t& accepted, const PrinterOfferEnd& offer_end,
                              std::chrono::milliseconds stall, DWORD& error) {
  accepted = 0;
  error = 0;
  auto offer = [&] { return offer_end ? std::min(offer_end(accepted), size) : size; };
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (overlapped.hEvent == nullptr) {
    error = GetLastError();
    return PrinterStatus::IoError;
  }
  std::size_t end = size;
  Clock::time_point last_taken = Clock::now();
  PrinterStatus status = PrinterStatus::Accepted;
  while (accepted < end) {
    const DWORD chunk = static_cast<DWORD>(std::min(end - accepted, kLongestWrite));
    // At the end of a file; a port or a pipe has no offsets.
    overlapped.Offset = overlapped.OffsetHigh = 0xFFFFFFFF;
    ResetEvent(overlapped.hEvent);
    DWORD written = 0;
    if (!WriteFile(handle, bytes + accepted, chunk, nullptr, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
      error = GetLastError();
      status = WriteFailure(error);
      break;
    }
    bool gave_up = false;
    while (WaitForSingleObject(overlapped.hEvent, kWaitSliceMs) == WAIT_TIMEOUT) {
      end = offer();
      if (accepted >= end || Clock::now() - last_taken >= stall) {
        CancelIoEx(handle, &overlapped);
        gave_up = true;
        break;
      }
    }
    const BOOL done = GetOverlappedResult(handle, &overlapped, &written, TRUE);
    accepted += written;
    if (written > 0) last_taken = Clock::now();
    if (gave_up) {
      if (accepted < end) status = PrinterStatus::TimeOut;
      break;
    }
    if (!done) {
      error = GetLastError();
      status = WriteFailure(error);
      break;
    }
    if (accepted < end) end = offer();
  }
  CloseHandle(overlapped.hEvent);
  return status;
}

class FilePrinter final : public PrinterDevice {
 public:
  FilePrinter(std::wstring path, WindowsPrinterLimits limits)
      : path_(std::move(path)), limits_(limits) {}
  ~FilePrinter() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                     const PrinterOfferEnd& offer_end) override {
    accepted = 0;
    if (handle_ == INVALID_HANDLE_VALUE && !Open()) return PrinterStatus::TimeOut;
    DWORD error = 0;
    return WriteOverlapped(handle_, bytes, size, accepted, offer_end, limits_.stall, error);
  }

 private:
  // Opens the file, port or pipe for writing (each write lands at the end of a file); a file
  // that does not exist is made. Opened for appending alone, a named pipe is refused and a port
  // or FIFO whose reader is slower than the printout fails instead of waiting.
  bool Open() {
    const DWORD access = GENERIC_WRITE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE h = CreateFileW(path_.c_str(), access, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
      h = CreateFileW(path_.c_str(), access, share, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = h;
    return true;
  }

  std::wstring path_;
  WindowsPrinterLimits limits_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A file without a name that a child process may write and this one read; deleted when its
// last handle closes. INVALID_HANDLE_VALUE when none can be made.
HANDLE ScratchFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(std::size(folder), folder);
  if (n == 0 || n > MAX_PATH) return INVALID_HANDLE_VALUE;
  static std::atomic<unsigned> made{0};
  wchar_t name[MAX_PATH + 64];
  std::swprintf(name, std::size(name), L"%lsannuario-%lu-%u.err", folder, GetCurrentProcessId(),
                ++made);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited, CREATE_NEW,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// The last line of the scratch file `file`, in UTF-8: what a command wrote, in UTF-8 or else in
// the OEM code page of the console programs.
std::string LastLineOf(HANDLE file) {
  LARGE_INTEGER size{};
  if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) return "";
  const LONGLONG from =
      std::max<LONGLONG>(0, size.QuadPart - static_cast<LONGLONG>(kLastLineWindow));
  std::string tail(static_cast<std::size_t>(size.QuadPart - from), '\0');
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(from);
  at.OffsetHigh = static_cast<DWORD>(from >> 32);
  DWORD got = 0;
  if (!ReadFile(file, tail.data(), static_cast<DWORD>(tail.size()), &got, &at)) got = 0;
  tail.resize(got);
  if (!tail.empty() && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, tail.data(),
                                           static_cast<int>(tail.size()), nullptr, 0) == 0) {
    std::wstring wide(tail.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_OEMCP, 0, tail.data(), static_cast<int>(tail.size()),
                                    wide.data(), static_cast<int>(wide.size())));
    tail = Utf8(wide);
  }
  return LastLine(tail);
}

class CommandPrinter final : public PrinterDevice {
 public:
  CommandPrinter(std::wstring command, WindowsPrinterLimits limits, PrintoutReport report)
      : command_(std::move(command)), limits_(limits), report_(std::move(report)) {}
  ~CommandPrinter() override { EndPrintout(); }

  PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                     const PrinterOfferEnd& offer_end) override {
    accepted = 0;
    if (ended_early_) return early_status_;
    if (process_ == nullptr && !Start()) {
      // Tried again at each Send of the printout, told once.
      if (!start_failed_) Report(CommandNotStarted());
      start_failed_ = true;
      return PrinterStatus::TimeOut;
    }
    DWORD error = 0;
    const PrinterStatus status =
        WriteOverlapped(input_, bytes, size, accepted, offer_end, limits_.stall, error);
    if (status == PrinterStatus::Accepted || status == PrinterStatus::TimeOut) return status;
    // The command stopped reading: not ready when it ended with a failure.
    const PrinterStatus end = Finish();
    const bool gone = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA;
    early_status_ =
        gone && end != PrinterStatus::Accepted ? PrinterStatus::TimeOut : PrinterStatus::IoError;
    ended_early_ = true;
    return early_status_;
  }

  PrinterStatus EndPrintout() override {
    start_failed_ = false;
    if (ended_early_) {
      ended_early_ = false;
      return PrinterStatus::Accepted;
    }
    if (process_ == nullptr) return PrinterStatus::Accepted;
    return Finish();
  }

 private:
  // Starts `cmd.exe /s /c "COMMAND"` in a job of its own, its input the read end of a pipe
  // whose write end this printer keeps, its output going to NUL and its errors to a scratch
  // file.
  bool Start() {
    table_ = report_.Table();
    if (command_.find_first_not_of(L" \t") == std::wstring::npos) return false;
    static std::atomic<unsigned> runs{0};
    wchar_t name[96];
    std::swprintf(name, std::size(name), L"\\\\.\\pipe\\annuario-%lu-%u", GetCurrentProcessId(),
                  ++runs);
    HANDLE server = CreateNamedPipeW(
        name, PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 64 * 1024, 0, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) return false;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE client = CreateFileW(name, GENERIC_READ, 0, &inherited, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE errors = ScratchFile();
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    auto close_all = [&] {
      for (HANDLE h : {server, client, nowhere, errors}) {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      }
      if (job != nullptr) CloseHandle(job);
    };
    if (client == INVALID_HANDLE_VALUE || nowhere == INVALID_HANDLE_VALUE || job == nullptr) {
      close_all();
      return false;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit);

    std::wstring shell = L"cmd.exe";
    if (std::string comspec; EnvironmentValue(L"ComSpec", comspec) && !comspec.empty())
      shell = Wide(comspec);
    std::wstring line = L"\"" + shell + L"\" /s /c \"" + command_ + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = client;
    startup.hStdOutput = nowhere;
    startup.hStdError = errors != INVALID_HANDLE_VALUE ? errors : nowhere;
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessW(shell.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr,
                       nullptr, &startup, &info);
    CloseHandle(client);
    CloseHandle(nowhere);
    client = nowhere = INVALID_HANDLE_VALUE;
    if (!started) {
      close_all();
      return false;
    }
    AssignProcessToJobObject(job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    job_ = job;
    input_ = server;
    errors_ = errors;
    return true;
  }

  // Tells the report why the run failed: its last line on standard error, else `otherwise`.
  void Report(const std::string& otherwise) {
    const std::string said = LastLineOf(errors_);
    report_.Failed(table_, said.empty() ? otherwise : said);
  }

  // Closes the input and collects the run's end: Accepted for status 0, TimeOut for any other
  // status or a run ended after the finish limit.
  PrinterStatus Finish() {
    CloseHandle(input_);
    input_ = INVALID_HANDLE_VALUE;
    const DWORD waited = WaitForSingleObject(process_, static_cast<DWORD>(limits_.finish.count()));
    DWORD code = 1;
    const bool ended = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process_, &code);
    if (!ended) {
      TerminateJobObject(job_, 1);
      WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
    CloseHandle(job_);  // whatever the command left running ends with its job
    process_ = job_ = nullptr;
    if (!ended) {
      Report(CommandStillRunning());
    } else if (code != 0) {
      Report(CommandExitedWith(code));
    }
    if (errors_ != INVALID_HANDLE_VALUE) CloseHandle(errors_);
    errors_ = INVALID_HANDLE_VALUE;
    return ended && code == 0 ? PrinterStatus::Accepted : PrinterStatus::TimeOut;
  }

  std::wstring command_;
  WindowsPrinterLimits limits_;
  PrintoutReport report_;
  std::string table_;  // the table of the printout under way, for the report
  HANDLE errors_ = INVALID_HANDLE_VALUE;
  bool start_failed_ = false;  // a run of this printout could not be started
  HANDLE process_ = nullptr;
  HANDLE job_ = nullptr;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  bool ended_early_ = false;
  PrinterStatus early_status_ = PrinterStatus::Accepted;
};

class SpoolerPrinter final : public PrinterDevice {
 public:
  SpoolerPrinter(std::wstring name, std::function<std::string()> title,
                 console::BlockOpenings openings)
      : name_(std::move(name)), title_(std::move(title)), openings_(std::move(openings)) {}

  // The printer is found at a printout's first byte; the bytes are kept until its end.
  PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                     const PrinterOfferEnd&) override {
    accepted = 0;
    if (!started_) {
      if (!FindPrinter()) return PrinterStatus::TimeOut;
      started_ = true;
      document_ = title_ ? Wide(title_()) : L"annuario";
    }
    printout_.append(reinterpret_cast<const char*>(bytes), size);
    accepted = size;
    return PrinterStatus::Accepted;
  }

  PrinterStatus EndPrintout() override {
    if (!started_) return PrinterStatus::Accepted;
    started_ = false;
    const std::string printout = std::move(printout_);
    printout_.clear();
    return Print(printout) ? PrinterStatus::Accepted : PrinterStatus::TimeOut;
  }

 private:
  // Finds the printer of the name, or the default one; false when there is none.
  bool FindPrinter() {
    printer_ = name_;
    if (printer_.empty()) {
      DWORD n = 0;
      GetDefaultPrinterW(nullptr, &n);
      if (n == 0) return false;
      std::vector<wchar_t> buffer(n);
      if (!GetDefaultPrinterW(buffer.data(), &n)) return false;
      printer_ = buffer.data();
    }
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printer_.data(), &printer, nullptr)) return false;
    ClosePrinter(printer);
    return true;
  }

  // Prints `printout` as one document: 80 columns across the printable width, as many lines
  // as fit a page, a block that fits a page kept on one.
  bool Print(const std::string& printout) {
    HDC dc = CreateDCW(L"WINSPOOL", printer_.c_str(), nullptr, nullptr);
    if (dc == nullptr) return false;
    const console::PrintableArea area{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES),
                                      GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
    const console::PrintFont size = console::FontFor(area);
    HFONT font = CreateFontW(-size.height, size.cell_width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int line_height =
        std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
    const auto pages =
        console::LayOutPages(printout, console::LinesPerPage(area.height, line_height), openings_);

    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = document_.c_str();
    bool printed = StartDocW(dc, &info) > 0;
    for (std::size_t p = 0; printed && p < pages.size(); ++p) {
      printed = StartPage(dc) > 0;
      for (std::size_t i = 0; printed && i < pages[p].size(); ++i) {
        const std::u16string& line = pages[p][i];
        // Each character in a cell of its own, whatever the font's own advance.
        const std::vector<INT> advances(line.size(), size.cell_width);
        ExtTextOutW(dc, 0, static_cast<int>(i) * line_height, 0, nullptr,
                    reinterpret_cast<const wchar_t*>(line.data()), static_cast<UINT>(line.size()),
                    advances.data());
      }
      if (printed) printed = EndPage(dc) > 0;
    }
    if (printed) {
      printed = EndDoc(dc) > 0;
    } else {
      AbortDoc(dc);
    }
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return printed;
  }

  std::wstring name_;
  std::function<std::string()> title_;
  console::BlockOpenings openings_;
  std::wstring printer_;   // the printer found for the printout under way
  std::wstring document_;  // its document's name
  bool started_ = false;
  std::string printout_;
};

}  // namespace

std::unique_ptr<PrinterDevice> OpenWindowsFilePrinter(const std::string& path,
                                                      WindowsPrinterLimits limits) {
  return std::make_unique<FilePrinter>(Wide(path), limits);
}

std::unique_ptr<PrinterDevice> OpenWindowsCommandPrinter(const std::string& command,
                                                         WindowsPrinterLimits limits,
                                                         PrintoutReport report) {
  return std::make_unique<CommandPrinter>(Wide(command), limits, std::move(report));
}

std::unique_ptr<PrinterDevice> OpenSpoolerPrinter(const std::string& name,
                                                  std::function<std::string()> title,
                                                  console::BlockOpenings openings) {
  return std::make_unique<SpoolerPrinter>(Wide(name), std::move(title), std::move(openings));
}

std::unique_ptr<PrinterDevice> OpenWindowsPrinter(const WindowsPrinterChoice& choice,
                                                  std::optional<console::PrinterEncoding> encoding,
                                                  PrintoutReport report,
                                                  console::BlockOpenings openings) {
  using Kind = WindowsPrinterChoice::Kind;
  if (choice.kind == Kind::Spooler) {
    return OpenSpoolerPrinter(
        choice.target, [report] { return PrintoutTitle(report.Table()); }, std::move(openings));
  }
  const bool command = choice.kind == Kind::Command;
  std::unique_ptr<PrinterDevice> device =
      command ? OpenWindowsCommandPrinter(choice.target, {}, std::move(report))
              : OpenWindowsFilePrinter(choice.target);
  if (encoding.value_or(command
                            ? console::PrinterEncoding::Utf8
                            : console::PrinterEncoding::Cp437) == console::PrinterEncoding::Utf8) {
    device = std::make_unique<console::Utf8Printer>(std::move(device));
  }
  return device;
}

std::unique_ptr<PrinterDevice> OpenSystemPrinter(std::optional<console::PrinterEncoding> encoding,
                                                 PrintoutReport report,
                                                 console::BlockOpenings openings) {
  return OpenWindowsPrinter(ChooseWindowsPrinter(Environment("ANNUARIO_PRINTER")), encoding,
                            std::move(report), std::move(openings));
}

}  // namespace host
