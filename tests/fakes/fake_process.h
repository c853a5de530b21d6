#ifndef OQLST_FAKES_FAKE_PROCESS_H_
#define OQLST_FAKES_FAKE_PROCESS_H_

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/fake_file_system.h"
#include "platform/process.h"

namespace oqlst {

// One program started through a FakeProcess.
struct FakeProgramRun {
  std::string path;
  std::vector<std::string> argv;  // argv[0] included
  // The fake file system's current directory at the start; empty when the
  // FakeProcess has no file system.
  std::string directory;
};

// A process for tests. Its own path is "/home/OQLST" unless told otherwise;
// a started program exits with status 0 unless another outcome is scripted.
class FakeProcess : public Process {
 public:
  // `file_system` may be null; it is only read, for the directory of a run.
  explicit FakeProcess(FakeFileSystem* file_system = nullptr)
      : file_system_(file_system) {}

  bool OwnPath(char* buffer, size_t size) override;
  // Calls `started` with program_id(), then the scripted program unless
  // the outcome says it was not started.
  ProgramOutcome RunProgram(const char* path, const char* const* argv,
                            const ProgramStarted& started) override;
  // What set_stamp gave for `pid`; false for any other.
  bool StampOf(int pid, ProcessStamp* stamp) override;
  void WriteStandardOutput(const char* data, size_t size) override;
  void WriteStandardError(const char* data, size_t size) override;
  // 4242 unless told otherwise.
  int Id() override { return id_; }
  // 2026-01-02 03:04:05 unless told otherwise.
  LocalTime Now() override { return now_; }
  // Starts at 0 and moves on only by advance_milliseconds.
  int64_t Milliseconds() override { return milliseconds_; }
  // What set_environment gave; nothing is set unless told.
  bool EnvironmentValue(const char* name, std::string* value) override {
    auto found = environment_.find(name);
    if (found == environment_.end()) return false;
    *value = found->second;
    return true;
  }
  void set_environment(const std::string& name, const std::string& value) {
    environment_[name] = value;
  }

  void set_own_path(std::string_view path) {
    own_path_ = path;
    has_own_path_ = true;
  }
  // From now on OwnPath finds no path.
  void clear_own_path() { has_own_path_ = false; }
  // What every later RunProgram returns.
  void set_outcome(const ProgramOutcome& outcome) { outcome_ = outcome; }
  // What the next RunPrograms return, one each in turn; the last of them
  // every one after.
  void set_outcomes(const std::vector<ProgramOutcome>& outcomes) {
    outcomes_ = outcomes;
  }
  // Called by RunProgram, after the run is recorded and `started`, before it
  // returns: the program's work, e.g. creating the archive in the fake file
  // system. Not called for an outcome that was not started.
  void set_program(std::function<void(const FakeProgramRun&)> program) {
    program_ = std::move(program);
  }

  void set_id(int id) { id_ = id; }
  // The id a started program gets; 4343 unless told otherwise.
  void set_program_id(int id) { program_id_ = id; }
  int program_id() const { return program_id_; }
  // From now on `pid` is a running process with this stamp.
  void set_stamp(int pid, const ProcessStamp& stamp) { stamps_[pid] = stamp; }
  void forget_stamp(int pid) { stamps_.erase(pid); }
  void set_now(const LocalTime& now) { now_ = now; }
  void advance_milliseconds(int64_t milliseconds) {
    milliseconds_ += milliseconds;
  }

  const std::vector<FakeProgramRun>& runs() const { return runs_; }
  const std::string& standard_output() const { return standard_output_; }
  const std::string& standard_error() const { return standard_error_; }

 private:
  FakeFileSystem* file_system_;
  std::string own_path_ = "/home/OQLST";
  bool has_own_path_ = true;
  ProgramOutcome outcome_ = {true, true, 0, 0};
  std::vector<ProgramOutcome> outcomes_;
  std::function<void(const FakeProgramRun&)> program_;
  std::vector<FakeProgramRun> runs_;
  std::string standard_output_;
  std::string standard_error_;
  int id_ = 4242;
  int program_id_ = 4343;
  std::map<int, ProcessStamp> stamps_;
  LocalTime now_ = {2026, 1, 2, 3, 4, 5};
  int64_t milliseconds_ = 0;
  std::map<std::string, std::string> environment_;
};

}  // namespace oqlst

#endif  // OQLST_FAKES_FAKE_PROCESS_H_
