// The process's signals, all set here: Ctrl+C kept as a break request, the signals that end the
// process given a last word (the terminal given back), broken pipes and oversized files turned
// into failed writes.
#pragma once

namespace host {

// Catches the signals for the whole run. SIGINT becomes a break request (`TakeBreak`). Every
// other signal whose default action ends the process, the real-time ones included, and that
// was not ignored when the program started, stops a print command in progress, runs
// `on_fatal` (which may use only what is safe in a signal handler) on a stack of its own and
// then ends the process by that signal, as it would have. SIGPIPE and SIGXFSZ are ignored, so that
// a write fails instead.
void CatchSignals(void (*on_fatal)());

// Whether a break request (SIGINT) came in since the last call; clears it.
bool TakeBreak();

// Makes a write to a pipe whose reader went away fail with EPIPE instead of ending the
// process, unless a handler is already set for SIGPIPE.
void IgnoreBrokenPipes();

}  // namespace host
