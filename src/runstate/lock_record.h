#ifndef OQLST_RUNSTATE_LOCK_RECORD_H_
#define OQLST_RUNSTATE_LOCK_RECORD_H_

#include <cstdint>
#include <string_view>

#include "fileio/file_layer.h"
#include "fileio/short_text.h"
#include "platform/process.h"

namespace oqlst {

// What MASTER.LCK holds while a run has the lock. Line 1, the run:
// "4711 2026-12-22 04:30:02". Line 2, only while the run's archiver runs:
// "4712 2026-12-22 04:31:10 123456 <boot id>", the archiver's process id,
// when it started, and its stamp (ticks after the boot and the boot's id),
// which tell it from a later process given the same id.

// The run's own line 1.
ShortText LockRecordLine(int pid, const LocalTime& now);

// The parts of a record's line that parse; both empty when the line is not
// in its form, `since` alone empty when only the id is.
struct LockRecordHolder {
  std::string_view id;     // 1 to 10 digits
  std::string_view since;  // "YYYY-MM-DD HH:MM:SS"
};
// Line 1 of `record`, read as another run's record may be: anything a
// file can hold.
LockRecordHolder ParseLockRecordHolder(std::string_view record);

// The archiver that line 2 of a record names.
struct LockRecordArchiver {
  bool named = false;  // false: no line 2 in its form
  int pid = 0;
  std::string_view id;     // the id as written
  std::string_view since;  // "YYYY-MM-DD HH:MM:SS"
  ProcessStamp stamp;
};
LockRecordArchiver ParseLockRecordArchiver(std::string_view record);

// The archiver `record` names when that very process still runs (its id
// and its stamp match); `named` false otherwise, also when the system
// cannot tell.
LockRecordArchiver FindLiveArchiver(std::string_view record, Process& process);

// The program `pid` has just been started as the run's archiver: the lock
// record, the run's line `lock_record`, gets line 2. Nothing when the run
// holds no lock (`lock_record` is empty). The record only informs later
// runs: a failed write is ignored.
void NoteArchiverInLock(FileLayer& files, Process& process,
                        std::string_view lock_record, int pid);
// The archiver has ended: the record is line 1 alone again.
void ForgetArchiverInLock(FileLayer& files, std::string_view lock_record);

}  // namespace oqlst

#endif  // OQLST_RUNSTATE_LOCK_RECORD_H_
