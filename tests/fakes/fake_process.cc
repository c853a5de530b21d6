#include "fakes/fake_process.h"

#include <algorithm>
#include <cstring>

namespace oqlst {

bool FakeProcess::OwnPath(char* buffer, size_t size) {
  if (size == 0) return false;
  buffer[0] = '\0';
  if (!has_own_path_) return false;
  // One byte is kept for the NUL: the 11 characters of "/home/OQLST" need a size of at least 12.
  if (own_path_.size() > size - 1) return false;
  size_t n = own_path_.size();
  std::memcpy(buffer, own_path_.data(), n);
  buffer[n] = '\0';
  return true;
}

ProgramOutcome FakeProcess::RunProgram(const char* path,
                                       const char* const* argv,
                                       const ProgramStarted& started) {
  FakeProgramRun run;
  run.path = path;
  for (const char* const* word = argv; *word != nullptr; ++word) {
    run.argv.push_back(*word);
  }
  if (file_system_ != nullptr)
    run.directory = file_system_->current_directory();
  runs_.push_back(run);
  // The last outcome stays in the list, so A, B gives A, B, B; while the list is not empty it
  // overrides what set_outcome gave.
  if (!outcomes_.empty()) {
    outcome_ = outcomes_.front();
    if (outcomes_.size() > 1) outcomes_.erase(outcomes_.begin());
  }
  // As a fork that worked: the id is known before the program would start,
  // whether or not it then does.
  if (started) started(program_id_);
  if (program_ && outcome_.started) program_(run);
  return outcome_;
}

bool FakeProcess::StampOf(int pid, ProcessStamp* stamp) {
  auto found = stamps_.find(pid);
  if (found == stamps_.end()) return false;
  *stamp = found->second;
  return true;
}

void FakeProcess::WriteStandardOutput(const char* data, size_t size) {
  // The size sets the length, so NUL bytes in the data are kept.
  standard_output_.append(data, size);
}

void FakeProcess::WriteStandardError(const char* data, size_t size) {
  standard_error_.append(data, size);
}

}  // namespace oqlst
