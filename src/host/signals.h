// The process's signals, all set and handled here: Ctrl+C kept as a break request, a change of
// the terminal's size and a return from a stop recorded as events, a stop by Ctrl+Z and the
// signals that end the process given a last word (the terminal given back), broken pipes and
// oversized files turned into failed writes.
#pragma once

#include <atomic>

namespace host {

// What the handlers record, as bits of `g_events`: Ctrl+C (SIGINT), a change of size
// (SIGWINCH), a return from a stop (after which the size may have changed too).
enum Event : int { kBreakEvent = 1, kResizeEvent = 2, kResumeEvent = 4 };

// The events recorded and not yet taken.
extern std::atomic<int> g_events;

// Whether an event is waiting: one plain load, for the checks made before every printed line.
inline bool EventWaiting() { return g_events.load(std::memory_order_relaxed) != 0; }

// Takes the events of `mask` that are waiting, leaving the others.
inline int TakeEvents(int mask) { return g_events.fetch_and(~mask) & mask; }

// Whether a break request (SIGINT) came in since the last call; clears it.
inline bool TakeBreak() { return EventWaiting() && TakeEvents(kBreakEvent) != 0; }

// What the front end does around the signals; each may use only what is safe in a signal
// handler, and any may be null.
struct SignalHooks {
  // Before a signal ends the process, after a print command in progress is stopped.
  void (*on_fatal)() = nullptr;
  // Before the process stops for Ctrl+Z (SIGTSTP); SIGTSTP is caught only when `on_stop` is
  // given and it was not ignored when the program started. `on_continue`: once the process is
  // continued (SIGCONT), whatever stopped it, Ctrl+Z or a SIGSTOP; the return is then recorded
  // as `kResumeEvent | kResizeEvent`.
  void (*on_stop)() = nullptr;
  void (*on_continue)() = nullptr;
};

// Catches the signals for the whole run; a second call sets new hooks. SIGINT and SIGWINCH
// become events. Every other signal whose default action ends the process, the real-time ones
// included, and that was not ignored when the program started, stops a print command in
// progress, runs `on_fatal` on a stack of its own and then ends the process by that signal, as
// it would have. SIGPIPE and SIGXFSZ are ignored, so that a write fails instead.
void CatchSignals(const SignalHooks& hooks);

// Makes a write to a pipe whose reader went away fail with EPIPE instead of ending the
// process, unless a handler is already set for SIGPIPE.
void IgnoreBrokenPipes();

}  // namespace host
