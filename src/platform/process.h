#ifndef OQLST_PLATFORM_PROCESS_H_
#define OQLST_PLATFORM_PROCESS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace oqlst {

// How a started program ended.
struct ProgramOutcome {
  bool started = false;  // false: it could not be started at all
  bool exited = false;   // true: it ended by itself, with exit_status
  int exit_status = 0;
  int signal = 0;  // the signal that ended it, when not exited
  // Why it could not be started, as a file layer error number (2 no such
  // file, 5 permission denied, 11 not a program, ...); 0 when started.
  int start_error = 0;
};

// A moment of the local wall clock.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// What tells a running process from every other that had or will have its
// id: when it started, in clock ticks after the boot, and which boot.
struct ProcessStamp {
  uint64_t start_ticks = 0;
  char boot_id[40] = {};  // NUL-terminated
};

// Called with the process id of a program about to start, before it
// starts: the program runs only once this has returned.
using ProgramStarted = std::function<void(int pid)>;

// The process itself and the programs it starts.
class Process {
 public:
  virtual ~Process() = default;

  // The running program's own full path (symbolic links resolved) into
  // `buffer`, NUL-terminated. False, with an empty buffer, when the system
  // gives no path or one longer than size - 1 characters.
  virtual bool OwnPath(char* buffer, size_t size) = 0;
  // Starts `path` exactly as given (no search of PATH, no shell) with the
  // argument words `argv` (argv[0] is the program name; NULL-terminated),
  // in the working directory, with the environment and standard streams
  // inherited, and waits for it. Ctrl-C and SIGQUIT are ignored by this
  // process while it waits and restored afterwards; a SIGTERM meanwhile
  // goes to the program, and the run ends (255) once it has ended, or
  // 150 ms after the signal when it has not. `started` (when set) is
  // called with the id the program will have before it starts, also when
  // it then turns out not to be a program the system can start; when this
  // process dies before `started` has returned, the program never starts.
  virtual ProgramOutcome RunProgram(const char* path, const char* const* argv,
                                    const ProgramStarted& started) = 0;
  // The stamp of the running process `pid`; false when there is no such
  // process or the system does not tell.
  virtual bool StampOf(int pid, ProcessStamp* stamp) = 0;
  // Writes to standard output; failures are ignored.
  virtual void WriteStandardOutput(const char* data, size_t size) = 0;
  // Writes to standard error; failures are ignored.
  virtual void WriteStandardError(const char* data, size_t size) = 0;
  // The process id.
  virtual int Id() = 0;
  // The local date and time now.
  virtual LocalTime Now() = 0;
  // Milliseconds of a clock that only goes forward, from an unknown start.
  virtual int64_t Milliseconds() = 0;
  // The value of the environment variable `name`, which a program started
  // inherits, into *value; false when it is not set.
  virtual bool EnvironmentValue(const char* name, std::string* value) = 0;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_PROCESS_H_
