#ifndef OQLST_PLATFORM_SIGNALS_H_
#define OQLST_PLATFORM_SIGNALS_H_

#include <sys/types.h>

namespace oqlst {

// The exit status of a run ended by a break (SIGINT, SIGQUIT, SIGTERM).
inline constexpr int kBreakStatus = 255;

// From now on SIGINT, SIGQUIT and SIGTERM write `terminal_reset` to
// `terminal_fd` (nothing when it is -1) and end the process at once with
// exit status 255; SIGPIPE and SIGHUP are ignored. SIGTSTP writes the
// reset before the process stops and sets the margins again when it goes
// on (see NoteTerminalMargins), unless the parent ignores it. Every other
// signal that ends a process by default, can be caught and is at its default
// now writes the reset and is raised again with its default action, so the exit
// status still tells which signal it was. SIGCHLD is put back to its default,
// so that the archiver's status can always be waited for, and SIGXFSZ is
// ignored, so that a write past a file-size limit is a short write.
// `terminal_reset` must outlive the process.
void EndProcessOnBreak(int terminal_fd, const char* terminal_reset);

// From now on a break first calls `write_held(context)` (when not null),
// which must use only async-signal-safe calls, then writes the reset.
void SetBreakWriter(void (*write_held)(void*), void* context);

// The terminal is about to be closed: a later break writes nothing.
void ForgetBreakTerminal();

// The scrolling margins the terminal is given now (rows, from 1; 0 and 0
// for the whole screen): what a run that goes on after SIGTSTP sets again.
void NoteTerminalMargins(int top, int bottom);

// While the program `pid` runs: SIGTERM is passed on to it instead of
// ending this process. SIGTERM must be blocked when this is called.
void PassTerminationTo(pid_t pid);
// Ends the passing on and puts SIGTERM's handling back as it was; true when
// a SIGTERM was passed on meanwhile.
bool StopPassingTermination();

// Ends the process as a break does: the terminal reset, exit status 255.
[[noreturn]] void EndProcessAsBreak();

}  // namespace oqlst

#endif  // OQLST_PLATFORM_SIGNALS_H_
