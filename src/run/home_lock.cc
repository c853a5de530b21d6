#include "run/home_lock.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "fileio/run_time_error.h"
#include "fileio/short_text.h"
#include "platform/error_numbers.h"
#include "run/home_owner.h"
#include "run/run_places.h"
#include "runstate/fatal_exit.h"
#include "runstate/lock_record.h"

namespace oqlst {
namespace {

// The holder writes its record right after it takes the lock: a refused
// run that finds none yet looks again, up to 10 times 20 ms.
constexpr int kRecordLooks = 10;
constexpr int kRecordLookMilliseconds = 20;

// "ERROR: OQLST is already running in /srv/bbs/util (process 4711, since
// 04:30:02)"; `whose` comes before "process" ("its archiver, ").
[[noreturn]] void RefuseRun(RunState& run, const LocalTime& now,
                            std::string_view whose, std::string_view id,
                            std::string_view since) {
  Detail message;
  message.Text(kAlreadyRunning).Text(run.home_directory.view()).Text(" (");
  if (id.empty()) {
    message.Text("process not known");
  } else {
    message.Text(whose).Text("process ").Text(id);
    if (!since.empty()) {
      // The time alone when the other run started today.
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
  FatalExit(*run.console, message.view(),
            Detail()
                .HomeFile(run.home_directory, kLockFileName)
                .Reason(kErrorLockViolation),
            /*pause=*/true);
}

}  // namespace

void LockHome(RunState& run) {
  LocalTime now = run.process->Now();
  ShortText previous;
  for (int look = 0;; ++look) {
    FileStatus locked = run.files->LockFile(kLockFileName, &previous);
    if (locked) break;
    int error = locked.number();
    if (error != kErrorLockViolation) {
      RunTimeError failure{error, kPlaceLockHome};
      failure.about = " in " + std::string(run.home_directory.view());
      if (error == kErrorAccessDenied) failure.note = HomeOwnerNote(run);
      throw failure;
    }
    LockRecordHolder holder = ParseLockRecordHolder(previous.view());
    if (!holder.id.empty() || look == kRecordLooks) {
      RefuseRun(run, now, "", holder.id, holder.since);
    }
    run.console->Pause(kRecordLookMilliseconds);
  }

  // The run before was ended while its archiver ran: that archiver may
  // still be at work on master.lst and MASTER.ZIP. The record stays as
  // it is, for the next run to find too.
  LockRecordArchiver archiver = FindLiveArchiver(previous.view(), *run.process);
  if (archiver.named) {
    RefuseRun(run, now, "its archiver, ", archiver.id, archiver.since);
  }

  run.lock_record = LockRecordLine(run.process->Id(), now);
  // The record only informs a later run: the lock is what keeps it out.
  (void)run.files->WriteLockRecord(run.lock_record.view());
}

}  // namespace oqlst
