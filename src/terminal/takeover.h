// The process-wide part of the terminal front end, all that a signal handler may touch: the
// terminal modes found at start and the program's own, and the precomputed strings that leave
// the program's screen and enter it again. Every way out gives the terminal back through
// `GiveBack`: the front end's destructor, the signals that end the process, a crash, an
// uncaught exception, and a stop by Ctrl+Z. Whatever stopped the process (Ctrl+Z, or a SIGSTOP
// it never saw), it takes the terminal over again once continued in the foreground, and leaves
// the terminal alone while it runs in the background. The signals themselves are caught by the
// host (host/signals.h), which calls the hooks set here.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace terminal {

// Puts the terminal into the program's modes and records how to give it back: `found` are the
// modes found at start (nothing when standard input has none), `enter` what puts the terminal
// into the program's screen (which the caller sends, with its first frame, and then tells by
// `Entered`; a return to the foreground sends it again), `leave` what takes it out again. Has
// the host catch the signals with this file's hooks and clears the events waiting. From here
// on the terminal counts as taken over.
void TakeOver(const termios* found, const termios& program_modes, std::string_view enter,
              std::string_view leave);

// Records that the enter string has gone out: until then giving the terminal back only puts
// back its modes, for nothing else was changed.
void Entered();

// Replaces the string that leaves the program's screen (for a new size of the terminal); a
// signal handler meanwhile uses the old one or the new one, never half of each.
void SetLeave(std::string_view leave);

// Writes the leave string (when the enter string went out) and restores the modes found at
// start, once; safe in a signal handler. Does nothing when the terminal is not taken over.
void GiveBack();

// Whether the terminal is in the program's hands: taken over, not given back, and not left to
// the shell while the program is stopped or runs in the background.
bool TakenOver();

// Whether the program's process group is the terminal's foreground group (or the terminal has
// none to tell). Safe in a signal handler.
bool InForeground();

// After a stop, takes the terminal over again if the program is in the foreground without
// having been continued there (a shell's `fg` of a job running in the background sends no
// signal), as the continue does; whether the terminal is now taken over.
bool TakeBack();

// Writes all of `bytes` to the terminal, waiting while a terminal that does not block takes no
// more; stops only when the terminal is gone. Safe in a signal handler.
void WriteToTerminal(const char* bytes, std::size_t size);

}  // namespace terminal
