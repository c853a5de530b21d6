#include "host/host_records.h"

#include <string_view>

#include "fileio/file_name.h"
#include "fileio/place_codes.h"
#include "fileio/run_time_error.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// Byte position of a field: record index times record size plus the
// field's offset, in 64-bit arithmetic so no index wraps around.
int64_t FieldPosition(uint64_t index, int64_t record_size, int64_t offset) {
  return static_cast<int64_t>(index) * record_size + offset;
}

}  // namespace

void LocateConferenceFile(RunState& run) {
  run.text.OpenHost(run.working_line.view());
  if (int error = run.files->ExamineError(); error != 0) {
    FatalExit(
        run, kConfigIncorrect,
        Detail().NameOnLine("MASTER.CFG", 3, run.working_line.view(), error),
        /*pause=*/true);
  }
  // Each line replaces the one before, so line 31 is what stays.
  for (run.loop_counter = 1; run.loop_counter <= kConferenceFileLine;
       ++run.loop_counter) {
    run.text.ReadLine(&run.working_line);
    CheckIo(*run.files, kPlaceReadConferenceLine, run.loop_counter);
  }
  // The host pads its names with blanks; they are no part of the name.
  size_t kept = run.working_line.size();
  while (kept > 0 && run.working_line[kept - 1] == ' ') --kept;
  run.working_line.Erase(kept, run.working_line.size() - kept);
  run.working_line.Append(kConferenceFileExtension);
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseHostConfig);
}

void OpenConferenceFile(RunState& run) {
  run.conference_file.OpenHost(run.working_line.view());
  CheckIo(*run.files, kPlaceOpenConferenceFile);
}

void SeekConferenceName(RunState& run, uint64_t index) {
  run.conference_file.Seek(
      FieldPosition(index, kConferenceRecordSize, kConferenceNameOffset));
  CheckIo(*run.files, kPlaceSeekConferenceName, static_cast<int64_t>(index));
}

void ReadConferenceName(RunState& run) {
  run.conference_name.Clear();
  for (run.loop_counter = 1; run.loop_counter <= kConferenceNameSize;
       ++run.loop_counter) {
    run.conference_file.ReadByte(&run.last_byte);
    CheckIo(*run.files, kPlaceReadConferenceName,
            static_cast<int64_t>(run.conference_index));
    run.console->WriteByte(run.last_byte);
    run.conference_name.Append(static_cast<char>(run.last_byte));
  }
}

void ReadAreaFilePath(RunState& run, uint64_t index) {
  run.conference_file.Seek(
      FieldPosition(index, kConferenceRecordSize, kAreaFilePathOffset));
  CheckIo(*run.files, kPlaceSeekAreaFilePath, static_cast<int64_t>(index));
  run.working_line.Clear();
  for (run.loop_counter = 1; run.loop_counter <= kAreaFilePathSize;
       ++run.loop_counter) {
    run.conference_file.ReadByte(&run.last_byte);
    CheckIo(*run.files, kPlaceReadAreaFilePath, static_cast<int64_t>(index));
    run.working_line.Append(static_cast<char>(run.last_byte));
  }
}

void OpenAreaFile(RunState& run) {
  run.area_file.OpenHost(run.working_line.view());
  if (int error = run.files->ExamineError(); error != 0) {
    // "conference record 12 (line 13 of MASTER.DAT, Sysops): area file
    // C:\BBS\MAIN\DIR.LST: path not found"
    Detail detail;
    detail.Text("conference record ")
        .Number(run.conference_index)
        .Text(" (line ")
        .Number(run.conference_index + 1)
        .Text(" of MASTER.DAT, ")
        .Name(run.conference_name.view())
        .Text("): ");
    if (FileName(run.working_line.view()).empty()) {
      detail.Text("the area file's name is empty");
    } else {
      detail.Text("area file ").Name(run.working_line.view()).Reason(error);
    }
    FatalExit(run, kAreaFileNotFound, detail, /*pause=*/false);
  }
}

bool ReadListingPath(RunState& run, uint64_t index) {
  run.area_file.Seek(FieldPosition(index, kAreaRecordSize, kListingPathOffset));
  run.working_line.Clear();
  // The whole field already read from the file: the 30 reads at once.
  if (!run.files->error().IsSet()) {
    std::string_view field = run.area_file.TakeBuffered(kListingPathSize);
    if (!field.empty()) {
      run.working_line.Append(field);
      run.last_byte = static_cast<uint8_t>(field.back());
      run.loop_counter = static_cast<uint8_t>(kListingPathSize + 1);
      return true;
    }
  }
  // All 30 reads are made; a failed one leaves last_byte as it was.
  for (run.loop_counter = 1; run.loop_counter <= kListingPathSize;
       ++run.loop_counter) {
    run.area_file.ReadByte(&run.last_byte);
    run.working_line.Append(static_cast<char>(run.last_byte));
  }
  return !run.files->error().IsSet();
}

bool ReadAreaName(RunState& run, uint64_t index) {
  run.area_file.Seek(FieldPosition(index, kAreaRecordSize, kAreaNameOffset));
  // The whole field already read from the file: shown in one piece, as
  // byte by byte.
  if (!run.files->error().IsSet()) {
    std::string_view field = run.area_file.TakeBuffered(kAreaNameSize);
    if (!field.empty()) {
      run.last_byte = static_cast<uint8_t>(field.back());
      run.loop_counter = static_cast<uint8_t>(kAreaNameSize + 1);
      run.console->WriteText(field);
      return true;
    }
  }
  for (run.loop_counter = 1; run.loop_counter <= kAreaNameSize;
       ++run.loop_counter) {
    run.area_file.ReadByte(&run.last_byte);
    if (run.files->error().IsSet()) return false;
    run.console->WriteByte(run.last_byte);
  }
  return true;
}

void CloseAreaFile(RunState& run) {
  run.area_file.Close();
  CheckIo(*run.files, kPlaceCloseAreaFile,
          static_cast<int64_t>(run.conference_index));
}

void CloseConferenceFile(RunState& run) {
  run.conference_file.Close();
  CheckIo(*run.files, kPlaceCloseConferenceFile);
}

}  // namespace oqlst
