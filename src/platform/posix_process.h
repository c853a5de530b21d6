#ifndef OQLST_PLATFORM_POSIX_PROCESS_H_
#define OQLST_PLATFORM_POSIX_PROCESS_H_

#include <cstddef>

#include "platform/process.h"

namespace oqlst {

// The running Linux process: its path from /proc/self/exe, programs
// started with fork and execve of the exact path, standard output on fd 1.
class PosixProcess : public Process {
 public:
  bool OwnPath(char* buffer, size_t size) override;
  // The child of the fork sets every signal to its default, blocks none,
  // and waits on a pipe for one byte, which this process writes once
  // `started` has returned; a child whose pipe closes without it (this
  // process was killed) ends with 127 and starts nothing. A SIGTERM to
  // this process from the fork on is passed on to the child; this process
  // then ends as a break does (status 255) once the child has ended, or
  // 150 ms after the signal without waiting longer. The program counts as
  // not started when the fork fails or the execve does (its errno comes
  // back on a pipe that a good execve closes).
  ProgramOutcome RunProgram(const char* path, const char* const* argv,
                            const ProgramStarted& started) override;
  // Field 22 of /proc/PID/stat and /proc/sys/kernel/random/boot_id. A
  // process that has ended and is not yet reaped (state Z or X in field 3)
  // has none.
  bool StampOf(int pid, ProcessStamp* stamp) override;
  void WriteStandardOutput(const char* data, size_t size) override;
  void WriteStandardError(const char* data, size_t size) override;
  int Id() override;
  LocalTime Now() override;
  // CLOCK_MONOTONIC.
  int64_t Milliseconds() override;
  bool EnvironmentValue(const char* name, std::string* value) override;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_POSIX_PROCESS_H_
