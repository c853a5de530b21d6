#include "run/home_lock.h"

#include <cstdio>
#include <string_view>

#include "fileio/place_codes.h"
#include "fileio/run_time_error.h"
#include "fileio/short_text.h"
#include "platform/error_numbers.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// What a lock file holds: "<process id> <YYYY-MM-DD HH:MM:SS>\n".
struct Holder {
  std::string_view id;
  std::string_view since;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the record of another run, which may be anything a file can hold:
// only digits are taken for the id, and the time only in its own form.
Holder ParseHolder(std::string_view record) {
  Holder holder;
  size_t i = 0;
  while (i < record.size() && i < 10 && IsDigit(record[i])) ++i;
  if (i == 0 || i == record.size() || record[i] != ' ') return holder;
  holder.id = record.substr(0, i);
  std::string_view since = record.substr(i + 1);
  constexpr std::string_view kForm = "0000-00-00 00:00:00";
  if (since.size() < kForm.size()) return holder;
  for (size_t k = 0; k < kForm.size(); ++k) {
    if (kForm[k] == '0' ? !IsDigit(since[k]) : since[k] != kForm[k]) {
      return holder;
    }
  }
  holder.since = since.substr(0, kForm.size());
  return holder;
}

}  // namespace

void LockHome(RunState& run) {
  LocalTime now = run.process->Now();
  char record[64];
  int size = std::snprintf(record, sizeof(record),
                           "%d %04d-%02d-%02d %02d:%02d:%02d\n",
                           run.process->Id(), now.year, now.month, now.day,
                           now.hour, now.minute, now.second);
  if (size < 0) size = 0;
  ShortText holder_record;
  if (run.files->LockFile(kLockFileName,
                          std::string_view(record, static_cast<size_t>(size)),
                          &holder_record)) {
    return;
  }
  int error = run.files->ExamineError();
  if (error != kErrorLockViolation) {
    throw RunTimeError{error, kPlaceLockHome};
  }

  // "ERROR: OQLST is already running in /srv/bbs/util (process 4711,
  // since 2026-12-22 04:30:02)"
  Holder holder = ParseHolder(holder_record.view());
  Detail message;
  message.Text(kAlreadyRunning).Text(run.home_directory.view()).Text(" (");
  if (holder.id.empty()) {
    message.Text("process not known");
  } else {
    message.Text("process ").Text(holder.id);
    if (!holder.since.empty()) {
      // The time alone when the other run started today.
      std::string_view since = holder.since;
      char today[16];
      int n = std::snprintf(today, sizeof(today), "%04d-%02d-%02d", now.year,
                            now.month, now.day);
      if (n == 10 && since.substr(0, 10) == std::string_view(today, 10)) {
        since = since.substr(11);
      }
      message.Text(", since ").Text(since);
    }
  }
  message.Text(")");
  FatalExit(run, message.view(),
            Detail().HomeFile(run, kLockFileName).Reason(error),
            /*pause=*/true);
}

}  // namespace oqlst
