#include "host/host_records.h"

#include <string>
#include <string_view>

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

}  // namespace

void CheckConferenceRead(const ConferenceSource& source, Place place,
                         uint64_t index) {
  int error = source.files.ExamineError();
  if (error == 0) return;
  Detail about;
  if (error == kErrorEndOfFile) {
    FileFacts facts = source.files.Inspect(std::string(source.linux_path));
    constexpr uint64_t kSize = kConferenceRecordSize;
    uint64_t records = facts.size / kSize;
    uint64_t rest = facts.size % kSize;
    about.Text(" (line ")
        .Number(index + 1)
        .Text(" of MASTER.DAT selects it; the conference file ")
        .LinuxFile(source.home, source.linux_path)
        .Text(" holds ")
        .Number(records)
        .Text(records == 1 ? " record" : " records");
    if (rest != 0) about.Text(" and ").Number(rest).Text(" bytes");
  } else {
    about.Text(" (the conference file ")
        .LinuxFile(source.home, source.linux_path);
  }
  about.Text(")");
  RunTimeError failure{error, place, static_cast<int64_t>(index)};
  failure.about = about.view();
  throw failure;
}

ShortText LocateConferenceFile(TextReader& text, FileLayer& files,
                               Console& console, const HomePath& home,
                               std::string_view host_config_path) {
  CheckOpened(files, text.OpenHost(host_config_path), console, kConfigIncorrect,
              /*pause=*/true, [&](int error) {
                return Detail().HostNameOnLine(files, "MASTER.CFG", 3,
                                               host_config_path, error);
              });
  const std::string tried = files.last_host_path();
  // Each line replaces the one before, so line 31 is what stays.
  ShortText name;
  for (int line = 1; line <= kConferenceFileLine; ++line) {
    if (int error = files.ExamineError(text.ReadLine(&name)); error != 0) {
      // "reading line 4 of the host configuration file C:\BBS\HOST.CFG
      // (/srv/bbs/c/BBS/HOST.CFG)"
      Detail about;
      about.Text(" ")
          .Shown(FileName(host_config_path).view())
          .Text(" (")
          .LinuxFile(home, tried)
          .Text(")");
      RunTimeError failure{error, kPlaceReadConferenceLine, line};
      failure.about = about.view();
      throw failure;
    }
  }
  // The host pads its names with blanks; they are no part of the name.
  size_t kept = name.size();
  while (kept > 0 && name[kept - 1] == ' ') --kept;
  name.Erase(kept, name.size() - kept);
  name.Append(kConferenceFileExtension);
  CheckIo(files, text.Close(), kPlaceCloseHostConfig);
  return name;
}

std::string OpenConferenceFile(ByteFile& file, FileLayer& files,
                               const HomePath& home, std::string_view name,
                               std::string_view host_config_path) {
  file.OpenHost(name).LeftForCheck();
  std::string linux_path = files.last_host_path();
  int error = files.ExamineError();
  if (error == 0) return linux_path;
  // "opening the conference file C:\PCB\CNAMES.@@@ (line 31 of
  // C:\PCB\PCBOARD.DAT plus .@@@, tried as /srv/bbs/c/PCB/CNAMES.@@@)"
  Detail about;
  about.Text(" ").Shown(FileName(name).view()).Text(" (line 31");
  if (!host_config_path.empty()) {
    about.Text(" of ").Shown(FileName(host_config_path).view());
  }
  about.Text(" plus ").Text(kConferenceFileExtension);
  if (!linux_path.empty()) {
    about.Text(", tried as ").LinuxFile(home, linux_path);
  }
  about.Text(")");
  Detail reason;
  reason.HostReason(files, name, error);
  RunTimeError failure{error, kPlaceOpenConferenceFile};
  failure.about = about.view();
  // HostReason starts with ": ".
  failure.reason = reason.view().substr(2);
  throw failure;
}

void SeekConferenceName(const ConferenceSource& source, uint64_t index) {
  (void)source.file.Seek(
      FieldPosition(index, kConferenceRecordSize, kConferenceNameOffset));
  CheckConferenceRead(source, kPlaceSeekConferenceName, index);
}

FieldRead ReadConferenceName(const ConferenceSource& source) {
  FieldRead name;
  uint8_t byte = 0;
  for (int i = 0; i < kConferenceNameSize; ++i) {
    if (!source.file.ReadByte(&byte)) return name;
    name.bytes.Append(static_cast<char>(byte));
  }
  name.whole = true;
  return name;
}

ShortText ReadAreaFilePath(const ConferenceSource& source, uint64_t index) {
  (void)source.file.Seek(
      FieldPosition(index, kConferenceRecordSize, kAreaFilePathOffset));
  CheckConferenceRead(source, kPlaceSeekAreaFilePath, index);
  ShortText path;
  uint8_t byte = 0;
  for (int i = 0; i < kAreaFilePathSize; ++i) {
    (void)source.file.ReadByte(&byte);
    CheckConferenceRead(source, kPlaceReadAreaFilePath, index);
    path.Append(static_cast<char>(byte));
  }
  return path;
}

int OpenAreaFile(ByteFile& area_file, FileLayer& files,
                 std::string_view area_file_path) {
  return files.ExamineError(area_file.OpenHost(area_file_path));
}

Detail AreaFileNotOpened(FileLayer& files, uint64_t conference_index,
                         std::string_view conference_name,
                         std::string_view area_file_path, int error) {
  // "conference record 12 (line 13 of MASTER.DAT, Sysops): area file
  // C:\BBS\MAIN\DIR.LST: path not found"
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
        .HostReason(files, area_file_path, error);
  }
  return detail;
}

std::optional<ShortText> ReadListingPath(ByteFile& area_file, uint64_t index) {
  bool read =
      area_file.Seek(FieldPosition(index, kAreaRecordSize, kListingPathOffset))
          .ok();
  ShortText path;
  // The whole field already read from the file: the 30 reads at once.
  if (read) {
    std::string_view field = area_file.TakeBuffered(kListingPathSize);
    if (!field.empty()) {
      path.Append(field);
      return path;
    }
  }
  // All 30 reads are made; a failed one leaves the byte before it as it
  // was, and that byte is kept again.
  uint8_t byte = 0;
  for (int i = 0; i < kListingPathSize; ++i) {
    read = area_file.ReadByte(&byte) && read;
    path.Append(static_cast<char>(byte));
  }
  if (!read) return std::nullopt;
  return path;
}

FieldRead ReadAreaName(ByteFile& area_file, uint64_t index) {
  FieldRead name;
  const bool sought =
      area_file.Seek(FieldPosition(index, kAreaRecordSize, kAreaNameOffset))
          .ok();
  // The whole field already read from the file: taken in one piece, as
  // byte by byte.
  if (sought) {
    std::string_view field = area_file.TakeBuffered(kAreaNameSize);
    if (!field.empty()) {
      name.bytes.Append(field);
      name.whole = true;
      return name;
    }
  }
  uint8_t byte = 0;
  for (int i = 0; i < kAreaNameSize; ++i) {
    // After a failed seek the first read is still made.
    if (!area_file.ReadByte(&byte) || !sought) return name;
    name.bytes.Append(static_cast<char>(byte));
  }
  name.whole = true;
  return name;
}

void CloseAreaFile(ByteFile& area_file, FileLayer& files,
                   uint64_t conference_index) {
  CheckIo(files, area_file.Close(), kPlaceCloseAreaFile,
          static_cast<int64_t>(conference_index));
}

void CloseConferenceFile(ByteFile& file, FileLayer& files) {
  CheckIo(files, file.Close(), kPlaceCloseConferenceFile);
}

}  // namespace oqlst
