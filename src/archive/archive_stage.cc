#include "archive/archive_stage.h"

#include <cstddef>

#include "archive/archive_places.h"
#include "config/tool_config.h"
#include "fileio/run_time_error.h"
#include "fileio/short_text.h"
#include "platform/process.h"
#include "runstate/fatal_exit.h"
#include "runstate/list_names.h"
#include "runstate/lock_record.h"
#include "runstate/master_list_name.h"

namespace oqlst {
namespace {

// The argument text split into words the way a C runtime splits a command
// tail: runs of blanks and tabs separate the words.
class ArgumentWords {
 public:
  static constexpr size_t kMaxWords = 8;

  // argv[0] is `program`; the words of `text` follow, then the null
  // pointer that ends the list. Words beyond kMaxWords are dropped.
  ArgumentWords(const char* program, std::string_view text) {
    size_t size = 0;
    while (size < text.size() && text[size] != '\0' &&
           size + 1 < sizeof(text_)) {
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

  // The longest tail: two names of an 8-character base.
  char text_[sizeof("NEWFILES.ZIP NEWFILES.LST -EX")];
  const char* words_[kMaxWords + 1];
  size_t count_ = 0;
};

// Line 1 of MASTER.CFG as the program loader is given it: every byte of
// the line as read, NUL-terminated.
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

// "/usr/local/bin/oqlst-zip exited with status 12", "... was ended by
// signal 2", "... could not be started: permission denied".
Detail ArchiverOutcome(const char* program, const ProgramOutcome& outcome) {
  Detail detail;
  detail.Text(program);
  if (!outcome.started) {
    detail.Text(" could not be started");
    if (outcome.start_error != 0) detail.Reason(outcome.start_error);
  } else if (outcome.exited) {
    detail.Text(" exited with status ")
        .Number(static_cast<uint64_t>(outcome.exit_status));
  } else if (outcome.signal != 0) {
    detail.Text(" was ended by signal ")
        .Number(static_cast<uint64_t>(outcome.signal));
  } else {
    detail.Text(" ended in a way the system did not tell");
  }
  return detail;
}

// Runs the archiver on one list and deletes the list after an exit of 0;
// ends the run with the list's "ERROR: Archiver failed, ... kept" and the
// cause, the list kept, when it fails.
void ArchiveList(const ListNames& names, const ProgramPath& program,
                 FileLayer& files, Console& console, Process& process,
                 std::string_view lock_record, const Place& delete_place) {
  ArgumentWords words(program.c_str(), ArchiverArgumentsOf(names));
  // The archiver writes where the cursor stands.
  console.HandOverTerminal();
  // While it runs, the lock's record names it, from before it starts: a
  // run started after this one has been killed must not start beside it.
  bool noted = false;
  ProgramOutcome outcome =
      process.RunProgram(program.c_str(), words.argv(), [&](int pid) {
        NoteArchiverInLock(files, process, lock_record, pid);
        noted = true;
      });
  console.ResumeAfterProgram();
  if (noted) ForgetArchiverInLock(files, lock_record);

  if (!ArchiverSucceeded(outcome)) {
    // The list is the only copy of the run's output: keep it.
    FatalExit(console, ArchiverFailedMessageOf(names),
              ArchiverOutcome(program.c_str(), outcome),
              /*pause=*/true);
  }

  CheckIo(files.DeleteFile(names.file.view()), delete_place);
}

}  // namespace

void RunArchiveStage(TextReader& text, FileLayer& files, Console& console,
                     Process& process, std::string_view lock_record,
                     const ListNames* new_files) {
  const ShortText archiver = ReadArchiverPath(text);

  // The archiver's file must exist: it is opened as a text file and closed
  // again without reading. An empty line 1 names no file and fails here.
  // The whole line is tested, as the whole line is started.
  CheckOpened(text.Open(archiver.view(), /*whole_name=*/true), console,
              kConfigIncorrect, /*pause=*/true, [&](int error) {
                return Detail().NameOnLine("MASTER.CFG", 1, archiver.view(),
                                           error);
              });
  CheckIo(text.Close(), kPlaceCloseArchiverTest);

  ProgramPath program(archiver);
  ArchiveList(ListNamesOf(kMasterListBaseName), program, files, console,
              process, lock_record, kPlaceDeleteMasterList);
  // Only after MASTER.ZIP is made: a failure of the first archiver keeps
  // both lists.
  if (new_files != nullptr) {
    ArchiveList(*new_files, program, files, console, process, lock_record,
                kPlaceDeleteNewFilesList);
  }
}

}  // namespace oqlst
