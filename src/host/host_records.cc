#include "host/host_records.h"

#include <string>
#include <string_view>

#include "fileio/ascii_text.h"
#include "fileio/file_name.h"
#include "fileio/place_codes.h"
#include "fileio/run_time_error.h"
#include "platform/error_numbers.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// Byte position of a field: record index times record size plus the
// field's offset, in 64-bit arithmetic so no index wraps around.
int64_t FieldPosition(uint64_t index, int64_t record_size, int64_t offset) {
  return static_cast<int64_t>(index) * record_size + offset;
}

// The check after an operation on the conference file at record `index`:
// the words name the file, and for a record beyond its end (error 100)
// the line of MASTER.DAT that selected it and how many records it holds:
// "(line 8 of MASTER.DAT selects it; the conference file
// /srv/bbs/c/PCB/CNAMES.@@@ holds 5 records)".
void CheckConferenceFile(RunState& run, Place place, uint64_t index) {
  int error = run.files->ExamineError();
  if (error == 0) return;
  Detail about;
  if (error == kErrorEndOfFile) {
    FileFacts facts = run.files->Inspect(run.conference_file_path);
    constexpr uint64_t kSize = kConferenceRecordSize;
    uint64_t records = facts.size / kSize;
    uint64_t rest = facts.size % kSize;
    about.Text(" (line ")
        .Number(index + 1)
        .Text(" of MASTER.DAT selects it; the conference file ")
        .LinuxFile(run, run.conference_file_path)
        .Text(" holds ")
        .Number(records)
        .Text(records == 1 ? " record" : " records");
    if (rest != 0) about.Text(" and ").Number(rest).Text(" bytes");
  } else {
    about.Text(" (the conference file ")
        .LinuxFile(run, run.conference_file_path);
  }
  about.Text(")");
  RunTimeError failure{error, place, static_cast<int64_t>(index)};
  failure.about = about.view();
  throw failure;
}

}  // namespace

ShortText LocateConferenceFile(RunState& run,
                               std::string_view host_config_path) {
  run.text.OpenHost(host_config_path);
  CheckOpened(run, kConfigIncorrect, /*pause=*/true, [&](int error) {
    return Detail().HostNameOnLine(run, "MASTER.CFG", 3, host_config_path,
                                   error);
  });
  const std::string tried = run.files->last_host_path();
  // Each line replaces the one before, so line 31 is what stays.
  ShortText name;
  for (int line = 1; line <= kConferenceFileLine; ++line) {
    run.text.ReadLine(&name);
    if (int error = run.files->ExamineError(); error != 0) {
      // "reading line 4 of the host configuration file C:\BBS\HOST.CFG
      // (/srv/bbs/c/BBS/HOST.CFG)"
      Detail about;
      about.Text(" ")
          .Shown(FileName(host_config_path).view())
          .Text(" (")
          .LinuxFile(run, tried)
          .Text(")");
      RunTimeError failure{error, kPlaceReadConferenceLine, line};
      failure.about = about.view();
      throw failure;
    }
  }
  // The host pads its names with blanks; they are no part of the name.
  name.Erase(WithoutTrailingBlanks(name.view()).size(), name.size());
  name.Append(kConferenceFileExtension);
  run.text.Close();
  CheckIo(*run.files, kPlaceCloseHostConfig);
  return name;
}

void OpenConferenceFile(RunState& run, std::string_view name,
                        std::string_view host_config_path) {
  run.conference_file.OpenHost(name);
  run.conference_file_path = run.files->last_host_path();
  int error = run.files->ExamineError();
  if (error == 0) return;
  // "opening the conference file C:\PCB\CNAMES.@@@ (line 31 of
  // C:\PCB\PCBOARD.DAT plus .@@@, tried as /srv/bbs/c/PCB/CNAMES.@@@)"
  Detail about;
  about.Text(" ").Shown(FileName(name).view()).Text(" (line 31");
  if (!host_config_path.empty()) {
    about.Text(" of ").Shown(FileName(host_config_path).view());
  }
  about.Text(" plus ").Text(kConferenceFileExtension);
  if (!run.conference_file_path.empty()) {
    about.Text(", tried as ").LinuxFile(run, run.conference_file_path);
  }
  about.Text(")");
  Detail reason;
  reason.HostReason(run, name, error);
  RunTimeError failure{error, kPlaceOpenConferenceFile};
  failure.about = about.view();
  // HostReason starts with ": ".
  failure.reason = reason.view().substr(2);
  throw failure;
}

void SeekConferenceName(RunState& run, uint64_t index) {
  run.conference_file.Seek(
      FieldPosition(index, kConferenceRecordSize, kConferenceNameOffset));
  CheckConferenceFile(run, kPlaceSeekConferenceName, index);
}

ShortText ReadConferenceName(RunState& run, uint64_t index) {
  ShortText name;
  uint8_t byte = 0;
  for (int i = 0; i < kConferenceNameSize; ++i) {
    run.conference_file.ReadByte(&byte);
    CheckConferenceFile(run, kPlaceReadConferenceName, index);
    run.console->WriteByte(byte);
    name.Append(static_cast<char>(byte));
  }
  return name;
}

ShortText ReadAreaFilePath(RunState& run, uint64_t index) {
  run.conference_file.Seek(
      FieldPosition(index, kConferenceRecordSize, kAreaFilePathOffset));
  CheckConferenceFile(run, kPlaceSeekAreaFilePath, index);
  ShortText path;
  uint8_t byte = 0;
  for (int i = 0; i < kAreaFilePathSize; ++i) {
    run.conference_file.ReadByte(&byte);
    CheckConferenceFile(run, kPlaceReadAreaFilePath, index);
    path.Append(static_cast<char>(byte));
  }
  return path;
}

void OpenAreaFile(RunState& run, uint64_t conference_index,
                  std::string_view conference_name,
                  std::string_view area_file_path) {
  run.area_file.OpenHost(area_file_path);
  // "conference record 12 (line 13 of MASTER.DAT, Sysops): area file
  // C:\BBS\MAIN\DIR.LST: path not found"
  CheckOpened(run, kAreaFileNotFound, /*pause=*/false, [&](int error) {
    Detail detail;
    detail.Text("conference record ")
        .Number(conference_index)
        .Text(" (line ")
        .Number(conference_index + 1)
        .Text(" of MASTER.DAT, ")
        .Name(conference_name)
        .Text("): ");
    if (FileName(area_file_path).empty()) {
      detail.Text("the area file's name is empty");
    } else {
      detail.Text("area file ")
          .Name(area_file_path)
          .HostReason(run, area_file_path, error);
    }
    return detail;
  });
}

bool ReadListingPath(RunState& run, uint64_t index, ShortText* path) {
  bool read = run.area_file.Seek(
      FieldPosition(index, kAreaRecordSize, kListingPathOffset));
  path->Clear();
  // The whole field already read from the file: the 30 reads at once.
  if (read) {
    std::string_view field = run.area_file.TakeBuffered(kListingPathSize);
    if (!field.empty()) {
      path->Append(field);
      return true;
    }
  }
  // All 30 reads are made; a failed one leaves the byte before it as it
  // was, and that byte is kept again.
  uint8_t byte = 0;
  for (int i = 0; i < kListingPathSize; ++i) {
    read = run.area_file.ReadByte(&byte) && read;
    path->Append(static_cast<char>(byte));
  }
  return read;
}

bool ReadAreaName(RunState& run, uint64_t index, ShortText* name) {
  if (name != nullptr) name->Clear();
  const bool sought = run.area_file.Seek(
      FieldPosition(index, kAreaRecordSize, kAreaNameOffset));
  // The whole field already read from the file: shown in one piece, as
  // byte by byte.
  if (sought) {
    std::string_view field = run.area_file.TakeBuffered(kAreaNameSize);
    if (!field.empty()) {
      run.console->WriteText(field);
      if (name != nullptr) name->Append(field);
      return true;
    }
  }
  uint8_t byte = 0;
  for (int i = 0; i < kAreaNameSize; ++i) {
    // After a failed seek the first read is still made.
    if (!run.area_file.ReadByte(&byte) || !sought) return false;
    run.console->WriteByte(byte);
    if (name != nullptr) name->Append(static_cast<char>(byte));
  }
  return true;
}

void CloseAreaFile(RunState& run, uint64_t conference_index) {
  run.area_file.Close();
  CheckIo(*run.files, kPlaceCloseAreaFile,
          static_cast<int64_t>(conference_index));
}

void CloseConferenceFile(RunState& run) {
  run.conference_file.Close();
  CheckIo(*run.files, kPlaceCloseConferenceFile);
}

}  // namespace oqlst
