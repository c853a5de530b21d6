#ifndef OQLST_PLATFORM_SIGNALS_H_
#define OQLST_PLATFORM_SIGNALS_H_

#include <sys/types.h>

#include <atomic>
#include <cstddef>

namespace oqlst {

// The exit status of a run ended by a break (SIGINT, SIGQUIT, SIGTERM).
inline constexpr int kBreakStatus = 255;

// From now on SIGINT, SIGQUIT and SIGTERM write `terminal_reset` to
// `terminal_fd` (nothing when it is -1) and end the process at once with
// exit status 255; SIGPIPE and SIGHUP are ignored. An ending never waits
// for output: what it writes is given up 150 ms after the signal, and
// nothing at all is written while a write of another thread is still
// under way (see SetBreakWriter). SIGTSTP writes the
// reset before the process stops and sets the margins again when it goes
// on (see NoteTerminalMargins), unless the parent ignores it; the cursor
// then goes back where the reset saved it, or stays where it is once the
// archiver has had the terminal (see NoteProgramHasTerminal). Every other
// signal that ends a process by default, can be caught and is at its default
// now writes the reset and is raised again with its default action, so the exit
// status still tells which signal it was. SIGCHLD is put back to its default,
// so that the archiver's status can always be waited for, and SIGXFSZ is
// ignored, so that a write past a file-size limit is a short write.
// `terminal_reset` must outlive the process.
void EndProcessOnBreak(int terminal_fd, const char* terminal_reset);

// From now on an ending first calls `settle(context, write_held)` (when
// not null), which must use only async-signal-safe calls: it waits at most
// 100 ms for a write of another thread to end and, when `write_held` (a
// break), writes what is held. The reset is written only when it returns
// true; false says a write of another thread is still under way.
void SetBreakWriter(bool (*settle)(void*, bool), void* context);

// Writes all of `data` to `fd`. A descriptor that does not block is waited
// for as a write would be. While the process ends on a signal it gives up,
// false, when the ending's time is spent, and never blocks in a write.
// False also when a write fails. Async-signal-safe.
bool WriteAllOrGiveUp(int fd, const char* data, size_t size);

// Waits while `busy` is set, at most `milliseconds`; false when it still
// is. Async-signal-safe.
bool WaitWhileSet(const std::atomic<bool>& busy, int milliseconds);

// The archiver is about to have the terminal: from now on a run continued
// after SIGTSTP leaves the cursor where it is.
void NoteProgramHasTerminal();
// True once after each SIGTSTP that was followed by SIGCONT while the run
// had the terminal itself: the screen is to be drawn again.
bool TakeResumed();
// The same, left to be taken.
bool Resumed();

// The terminal is about to be closed: a later break writes nothing.
void ForgetBreakTerminal();

// The scrolling margins the terminal is given now (rows, from 1; 0 and 0
// for the whole screen): what a run that goes on after SIGTSTP sets again.
void NoteTerminalMargins(int top, int bottom);

// While the program `pid` (a child of this process) runs: SIGTERM is passed
// on to it, and this process then ends as a break does (status 255) once
// the program has ended, or 150 ms after the signal when it has not,
// leaving it to run on. SIGTERM must be blocked when this is called.
void PassTerminationTo(pid_t pid);
// Ends the passing on and puts SIGTERM's handling back as it was. SIGTERM
// must be blocked when this is called.
void StopPassingTermination();

// Ends the process as a break does: the terminal reset, exit status 255.
[[noreturn]] void EndProcessAsBreak();

}  // namespace oqlst

#endif  // OQLST_PLATFORM_SIGNALS_H_
