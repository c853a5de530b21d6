/*
 * Reads fixed-size fields out of the host's binary files and words the reports for what fails. A
 * line of the host configuration file gives the conference file's name; conference records give a
 * name and an area file path, and area records give a listing path and an area name. The field
 * readers hand failures back in a FieldRead, while the functions that locate, open, close or check
 * the conference file turn them into the end of the run. ReadConferenceName starts at the file's
 * current position, so SeekConferenceName has to come before it.
 */
#include "host/host_records.h"

#include <string>
#include <string_view>
#include <utility>

#include "config/tool_config.h"
#include "fileio/ascii_text.h"
#include "fileio/file_name.h"
#include "fileio/run_time_error.h"
#include "host/host_places.h"
#include "platform/error_numbers.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// Byte position of a field: record index times record size plus the
// field's offset, in 64-bit arithmetic so no index wraps around.
int64_t FieldPosition(uint64_t index, int64_t record_size, int64_t offset) {
  // For example, the name field of area record 2 starts at 2 * 96 + 60 = 252.
  return static_cast<int64_t>(index) * record_size + offset;
}

}  // namespace

ShortText ConferenceFileName(std::string_view line) {
  ShortText name(WithoutTrailingBlanks(line));
  name.Append(kConferenceFileExtension);
  return name;
}

std::string ConferenceFileOrigin(std::string_view host_config_shown) {
  std::string origin = "line " + std::to_string(kConferenceFileLine);
  if (!host_config_shown.empty()) {
    origin += " of ";
    origin += host_config_shown;
  }
  origin += " plus ";
  origin += kConferenceFileExtension;
  return origin;
}

uint64_t ConferenceRecords(uint64_t size) {
  return size / kConferenceRecordSize;
}

uint64_t ReadableConferenceRecords(uint64_t size) {
  constexpr uint64_t kEnd =
      static_cast<uint64_t>(kAreaFilePathOffset) + kAreaFilePathSize;
  // A record counts once its path field is complete, at 484 + 33 = 517 bytes, even if its tail is
  // missing: sizes 517 to 1064 give 1 record and 1065 gives 2. Smaller sizes are answered first
  // because the unsigned subtraction would wrap around.
  return size < kEnd ? 0 : (size - kEnd) / kConferenceRecordSize + 1;
}

HostConfigRead ReadHostConfig(TextReader& text,
                              std::string_view host_config_path) {
  HostConfigRead read;
  read.opened = text.OpenHost(host_config_path);
  if (!read.opened.status) return read;
  // Each line replaces the one before, so line 31 is what stays.
  ShortText line;
  for (int number = 1; number <= kConferenceFileLine; ++number) {
    read.read = text.ReadLine(&line);
    if (!read.read) {
      read.failed_line = number;
      break;
    }
  }
  // The close is made after a failed read too. TextReader::Close then returns that same read
  // failure if the closing itself succeeds, so callers look at read before closed.
  read.closed = text.Close();
  // ReadLine succeeds with an empty line past the end of the text, so a file of fewer than 31
  // lines gives a name that is only the extension.
  if (read.read) read.conference_file = ConferenceFileName(line.view());
  return read;
}

Detail HostConfigNotOpened(FileLayer& files, std::string_view host_config_path,
                           int error) {
  return Detail().HostNameOnLine(files, kToolConfigName, kHostConfigLine,
                                 host_config_path, error);
}

ShortText LocateConferenceFile(TextReader& text, FileLayer& files,
                               Console& console, const HomePath& home,
                               std::string_view host_config_path) {
  const HostConfigRead read = ReadHostConfig(text, host_config_path);
  // The open is checked before the other two outcomes, since after a failed open read and closed
  // still hold their initial success.
  CheckOpened(read.opened.status, console, kConfigIncorrect,
              /*pause=*/true, [&](int error) {
                return HostConfigNotOpened(files, host_config_path, error);
              });
  if (!read.read) {
    // "reading line 4 of the host configuration file C:\BBS\HOST.CFG
    // (/srv/bbs/c/BBS/HOST.CFG)"
    Detail about;
    about.Text(" ")
        .Shown(FileName(host_config_path).view())
        .Text(" (")
        .LinuxFile(home, read.opened.linux_path)
        .Text(")");
    RunTimeError failure{read.read.number(), kPlaceReadConferenceLine,
                         read.failed_line};
    failure.about = about.view();
    throw failure;
  }
  CheckIo(read.closed, kPlaceCloseHostConfig);
  return read.conference_file;
}

std::string OpenConferenceFile(ByteFile& file, FileLayer& files,
                               const HomePath& home, std::string_view name,
                               std::string_view host_config_path) {
  HostOpen opened = file.OpenHost(name);
  // A reference, so that the string can be moved out on success and still be named in the report
  // on failure.
  std::string& linux_path = opened.linux_path;
  const int error = opened.status.number();
  if (error == 0) return std::move(linux_path);
  // "opening the conference file C:\PCB\CNAMES.@@@ (line 31 of
  // C:\PCB\PCBOARD.DAT plus .@@@, tried as /srv/bbs/c/PCB/CNAMES.@@@)"
  Detail host_config;
  // Without a configuration path host_config stays empty, and ConferenceFileOrigin then leaves out
  // the "of" part.
  if (!host_config_path.empty()) {
    host_config.Shown(FileName(host_config_path).view());
  }
  Detail about;
  about.Text(" ")
      .Shown(FileName(name).view())
      .Text(" (")
      .Text(ConferenceFileOrigin(host_config.view()));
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

void CloseConferenceFile(ByteFile& file) {
  CheckIo(file.Close(), kPlaceCloseConferenceFile);
}

FileStatus SeekConferenceName(ByteFile& file, uint64_t index) {
  // The name of record 3, for example, starts at 3 * 548 + 2 = 1646.
  return file.Seek(
      FieldPosition(index, kConferenceRecordSize, kConferenceNameOffset));
}

FieldRead ReadConferenceName(ByteFile& file) {
  FieldRead name;
  name.place = kPlaceReadConferenceName;
  uint8_t byte = 0;
  for (int i = 0; i < kConferenceNameSize; ++i) {
    name.status = file.ReadByte(&byte);
    // Leaves whole false and keeps the bytes read so far, so a failure on the fifth read returns
    // four bytes.
    if (!name.status) return name;
    name.bytes.Append(static_cast<char>(byte));
  }
  name.whole = true;
  return name;
}

FieldRead ReadAreaFilePath(ByteFile& file, uint64_t index) {
  FieldRead path;
  // place follows the step being tried, so a failure returned from here tells the seek from the
  // read.
  path.place = kPlaceSeekAreaFilePath;
  path.status = file.Seek(
      FieldPosition(index, kConferenceRecordSize, kAreaFilePathOffset));
  if (!path.status) return path;
  path.place = kPlaceReadAreaFilePath;
  uint8_t byte = 0;
  for (int i = 0; i < kAreaFilePathSize; ++i) {
    path.status = file.ReadByte(&byte);
    if (!path.status) return path;
    path.bytes.Append(static_cast<char>(byte));
  }
  path.whole = true;
  return path;
}

RunTimeError ConferenceReadFailed(const ConferenceSource& source,
                                  FileStatus status, Place place,
                                  uint64_t index) {
  const int error = status.number();
  Detail about;
  // Only the end of the file calls for the file's size, to show how far the records go; other
  // errors just name the file.
  if (error == kErrorEndOfFile) {
    FileFacts facts = source.files.Inspect(std::string(source.linux_path));
    uint64_t records = ConferenceRecords(facts.size);
    // A file of 1100 bytes, for example, holds 2 whole records of 548 and a rest of 4 bytes.
    uint64_t rest = facts.size % kConferenceRecordSize;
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
  return failure;
}

void CheckConferenceRead(const ConferenceSource& source, FileStatus status,
                         Place place, uint64_t index) {
  // The report is built only on a failure, so a successful check costs no look at the file's size.
  if (!status) throw ConferenceReadFailed(source, status, place, index);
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
  // An empty name gets words of its own; HostReason is asked only when there is a path to explain.
  if (FileName(area_file_path).empty()) {
    detail.Text("the area file's name is empty");
  } else {
    detail.Text("area file ")
        .Name(area_file_path)
        .HostReason(files, area_file_path, error);
  }
  return detail;
}

FieldRead ReadListingPath(ByteFile& area_file, uint64_t index) {
  FieldRead path;
  path.status =
      area_file.Seek(FieldPosition(index, kAreaRecordSize, kListingPathOffset));
  // The whole field already read from the file: the 30 reads at once.
  if (path.status) {
    std::string_view field = area_file.TakeBuffered(kListingPathSize);
    // An empty view means the field was not taken from the buffer, and the loop below reads it
    // byte by byte.
    if (!field.empty()) {
      path.bytes.Append(field);
      path.whole = true;
      return path;
    }
  }
  // All 30 reads are made; a failed one leaves the byte before it as it
  // was, and that byte is kept again.
  uint8_t byte = 0;
  for (int i = 0; i < kListingPathSize; ++i) {
    // A later success does not clear path.status, so one failed seek or read is enough to keep
    // whole false. If reads 29 and 30 fail, bytes still gets 30 entries, the last two repeating
    // byte 28; if the first read fails, a zero is kept.
    if (FileStatus read = area_file.ReadByte(&byte); !read) path.status = read;
    path.bytes.Append(static_cast<char>(byte));
  }
  path.whole = path.status.ok();
  return path;
}

// Stops at the first failed read, unlike ReadListingPath, so bytes never holds a repeated byte.
FieldRead ReadAreaName(ByteFile& area_file, uint64_t index) {
  FieldRead name;
  name.status =
      area_file.Seek(FieldPosition(index, kAreaRecordSize, kAreaNameOffset));
  // Remembered apart from name.status, which a failed read in the loop replaces.
  const bool sought = name.status.ok();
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
    FileStatus read = area_file.ReadByte(&byte);
    if (!read) name.status = read;
    // After a failed seek this returns even when the read succeeded: its byte comes from the wrong
    // place and is not kept, and name.status still holds the seek's failure.
    if (!read || !sought) return name;
    name.bytes.Append(static_cast<char>(byte));
  }
  name.whole = true;
  return name;
}

}  // namespace oqlst
