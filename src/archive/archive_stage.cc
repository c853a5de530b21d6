#include "archive/archive_stage.h"

#include <cstddef>

#include "config/tool_config.h"
#include "fileio/place_codes.h"
#include "fileio/run_time_error.h"
#include "fileio/short_text.h"
#include "platform/process.h"
#include "run/fatal_exit.h"
#include "run/run_state.h"

namespace oqlst {
namespace {

// The argument text split into words the way a C runtime splits a command
// tail: runs of blanks and tabs separate the words.
class ArgumentWords {
 public:
  static constexpr size_t kMaxWords = 8;

  // argv[0] is `program`; the words of `text` follow, then the null
  // pointer that ends the list. Words beyond kMaxWords are dropped.
  ArgumentWords(const char* program, const char* text) {
    size_t size = 0;
    while (text[size] != '\0' && size + 1 < sizeof(text_)) {
      text_[size] = text[size];
      ++size;
    }
    text_[size] = '\0';

    words_[count_++] = program;
    size_t i = 0;
    while (i < size) {
      while (i < size && IsBlank(text_[i])) text_[i++] = '\0';
      if (i == size) break;
      if (count_ < kMaxWords) words_[count_++] = &text_[i];
      while (i < size && !IsBlank(text_[i])) ++i;
    }
    words_[count_] = nullptr;
  }

  ArgumentWords(const ArgumentWords&) = delete;
  ArgumentWords& operator=(const ArgumentWords&) = delete;

  const char* const* argv() const { return words_; }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

  char text_[sizeof(kArchiverArguments)];
  const char* words_[kMaxWords + 1];
  size_t count_ = 0;
};

// Line 1 of MASTER.CFG as the program loader is given it: every byte of
// the working line, NUL-terminated.
class ProgramPath {
 public:
  explicit ProgramPath(const ShortText& line) {
    size_t size = line.size();
    for (size_t i = 0; i < size; ++i) path_[i] = line[i];
    path_[size] = '\0';
  }

  const char* c_str() const { return path_; }

 private:
  char path_[ShortText::kMaxSize + 1];
};

bool ArchiverSucceeded(const ProgramOutcome& outcome) {
  return outcome.started && outcome.exited && outcome.exit_status == 0;
}

}  // namespace

void RunArchiveStage(RunState& run) {
  ReadArchiverPath(run);

  // The archiver's file must exist: it is opened as a text file and closed
  // again without reading. An empty line 1 names no file and fails here.
  run.text.Open(run.working_line.view());
  if (run.files->ExamineError() != 0) {
    FatalExit(run, kConfigIncorrect, true);
  }
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseArchiverTest);

  ProgramPath program(run.working_line);
  ArgumentWords words(program.c_str(), kArchiverArguments);
  // The archiver writes where the cursor stands.
  run.console->HandOverTerminal();
  ProgramOutcome outcome =
      run.process->RunProgram(program.c_str(), words.argv());
  run.console->ResumeAfterProgram();

  if (!ArchiverSucceeded(outcome)) {
    // The master list is the only copy of the run's output: keep it.
    run.console->WriteText(kArchiverFailed);
    run.console->EndLine();
    run.console->Pause(100);
    throw RunEnd{0};
  }

  run.files->DeleteFile(kMasterListName);
  CheckIo(*run.files, kPlaceDeleteMasterList);
  throw RunEnd{0};
}

}  // namespace oqlst
