#ifndef OQLST_PLATFORM_POSIX_PROCESS_H_
#define OQLST_PLATFORM_POSIX_PROCESS_H_

#include <cstddef>

#include "platform/process.h"

namespace oqlst {

// The running Linux process: its path from /proc/self/exe, programs
// started with posix_spawn of the exact path, standard output on fd 1.
class PosixProcess : public Process {
 public:
  bool OwnPath(char* buffer, size_t size) override;
  // The program starts with every signal at its default and none blocked.
  // A SIGTERM to this process while the program runs is passed on to it;
  // once it has ended, this process ends as a break does (status 255). It
  // counts as not started when posix_spawn fails, the failure of its exec
  // included.
  ProgramOutcome RunProgram(const char* path, const char* const* argv,
                            const ProgramStarted& started) override;
  // Field 22 of /proc/PID/stat and /proc/sys/kernel/random/boot_id.
  bool StampOf(int pid, ProcessStamp* stamp) override;
  void WriteStandardOutput(const char* data, size_t size) override;
  void WriteStandardError(const char* data, size_t size) override;
  int Id() override;
  LocalTime Now() override;
  // CLOCK_MONOTONIC.
  int64_t Milliseconds() override;
};

}  // namespace oqlst

#endif  // OQLST_PLATFORM_POSIX_PROCESS_H_
