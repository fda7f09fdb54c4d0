// The process-wide part of the terminal front end, all that a signal handler may touch: the
// terminal modes found at start and the program's own, the precomputed strings that leave the
// program's screen and enter it again, and the events the handlers record for the front end
// (Ctrl+C, a change of size, a return from Ctrl+Z). Every way out gives the terminal back
// through `GiveBack`: the front end's destructor, the signals that end the process, a crash,
// an uncaught exception, and a stop by Ctrl+Z (which takes the terminal over again on `fg`).
#pragma once

#include <termios.h>

#include <atomic>
#include <string_view>

namespace terminal {

// What the handlers record, as bits of `g_events`.
enum Event : int { kBreakEvent = 1, kResizeEvent = 2, kResumeEvent = 4 };

// The events recorded and not yet taken.
extern std::atomic<int> g_events;

// Whether an event is waiting: one plain load, for the checks made before every printed line.
inline bool EventWaiting() { return g_events.load(std::memory_order_relaxed) != 0; }

// Takes the events of `mask` that are waiting, leaving the others.
inline int TakeEvents(int mask) { return g_events.fetch_and(~mask) & mask; }

// Puts the terminal into the program's modes and records how to give it back: `found` are the
// modes found at start (nothing when standard input has none), `enter` what puts the terminal
// into the program's screen (which the caller sends, with its first frame; the handler of
// Ctrl+Z sends it again after `fg`), `leave` what takes it out again. Installs the handlers
// the first time. From here on the terminal counts as taken over.
void TakeOver(const termios* found, const termios& program_modes, std::string_view enter,
              std::string_view leave);

// Replaces the string that leaves the program's screen (for a new size of the terminal); a
// signal handler meanwhile uses the old one or the new one, never half of each.
void SetLeave(std::string_view leave);

// Writes the leave string and restores the modes found at start, once; safe in a signal
// handler. Does nothing when the terminal is not taken over.
void GiveBack();

// Whether the terminal is taken over and not given back.
bool TakenOver();

}  // namespace terminal
