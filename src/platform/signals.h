#ifndef OQLST_PLATFORM_SIGNALS_H_
#define OQLST_PLATFORM_SIGNALS_H_

namespace oqlst {

// From now on SIGINT and SIGTERM write `terminal_reset` to `terminal_fd`
// (nothing when it is -1) and end the process at once with exit status 255;
// SIGPIPE and SIGHUP are ignored. `terminal_reset` must outlive the process.
void EndProcessOnBreak(int terminal_fd, const char* terminal_reset);

// From now on a break first calls `write_held(context)` (when not null),
// which must use only async-signal-safe calls, then writes the reset.
void SetBreakWriter(void (*write_held)(void*), void* context);

// The terminal is about to be closed: a later break writes nothing.
void ForgetBreakTerminal();

}  // namespace oqlst

#endif  // OQLST_PLATFORM_SIGNALS_H_
