#ifndef OQLST_HOST_HOST_RECORDS_H_
#define OQLST_HOST_HOST_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "fileio/place.h"
#include "fileio/run_time_error.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"
#include "runstate/fatal_exit.h"
#include "runstate/home_directory.h"

namespace oqlst {

// Record sizes and field places of the host's files.
inline constexpr int64_t kConferenceRecordSize = 548;
inline constexpr int64_t kConferenceNameOffset = 2;
inline constexpr int kConferenceNameSize = 13;
inline constexpr int64_t kAreaFilePathOffset = 484;
inline constexpr int kAreaFilePathSize = 33;
inline constexpr int64_t kAreaRecordSize = 96;
inline constexpr int64_t kListingPathOffset = 0;
inline constexpr int kListingPathSize = 30;
inline constexpr int64_t kAreaNameOffset = 60;
inline constexpr int kAreaNameSize = 25;
// An area file is read 512 records at a time: most take one read and one
// that finds the end.
inline constexpr size_t kAreaFileBlock = 512 * kAreaRecordSize;
inline constexpr int kConferenceFileLine = 31;
inline constexpr char kConferenceFileExtension[] = ".@@@";

// The conference file's name that line 31 of the host configuration file
// gives: `line` without its trailing blanks (the host pads its names with
// them) + ".@@@", cut at 255 bytes.
ShortText ConferenceFileName(std::string_view line);
// Where that name comes from, as the words say it: "line 31 of HOST plus
// .@@@", with `host_config_shown` for HOST, or "line 31 plus .@@@" when it
// is empty.
std::string ConferenceFileOrigin(std::string_view host_config_shown);
// The whole records of a conference file of `size` bytes, and the records
// of it that a walk can read: those whose name and area file path are both
// in the file.
uint64_t ConferenceRecords(uint64_t size);
uint64_t ReadableConferenceRecords(uint64_t size);

// The conference file as the checks of its reads name it: the open file,
// the Linux file it was opened as, the home directory (for a relative
// one) and the layer that looks at the file's size.
struct ConferenceSource {
  FileLayer& files;
  ByteFile& file;
  std::string_view linux_path;
  const HomePath& home;
};

// A field read: the bytes read, up to the first read that failed, whether
// every byte of the field was read, the failure that ended it (success when
// it was read whole) and, for a field of the conference file, where that
// failure stands.
struct FieldRead {
  ShortText bytes;
  bool whole = false;
  FileStatus status;
  Place place = {};
};

// The readers below end nothing: each returns what it read and what
// failed. The stage functions end the run on a failure.

// Line 31 of the host configuration file `host_config_path` (line 3 of
// MASTER.CFG), read through `text`, which is left closed; every host file
// is opened by its host name (ByteFile::OpenHost). Nothing is read or
// closed after a failed open, nothing read after a failed read.
struct HostConfigRead {
  HostOpen opened;
  FileStatus read;  // the read that failed, of line `failed_line`
  int failed_line = 0;
  FileStatus closed;
  ShortText conference_file;  // ConferenceFileName of line 31
};
HostConfigRead ReadHostConfig(TextReader& text,
                              std::string_view host_config_path);
// The detail line of a host configuration file not opened with `error`:
// "line 3 of MASTER.CFG: C:\PCB\PCBOARD.DAT: no such file".
Detail HostConfigNotOpened(FileLayer& files, std::string_view host_config_path,
                           int error);
// Stage 1: the conference file's name from ReadHostConfig. A host
// configuration file that cannot be opened ends the run with "ERROR:
// MASTER.CFG is incorect please correct!"; a failed read or close ends it
// with the report.
ShortText LocateConferenceFile(TextReader& text, FileLayer& files,
                               Console& console, const HomePath& home,
                               std::string_view host_config_path);
// Opens `file` as the conference file `name`, line 31 of
// `host_config_path` plus ".@@@" (checked: the line in words names both
// and the Linux file tried), and returns the Linux file it was opened as.
std::string OpenConferenceFile(ByteFile& file, FileLayer& files,
                               const HomePath& home, std::string_view name,
                               std::string_view host_config_path = {});
void CloseConferenceFile(ByteFile& file);

// Moves the conference file to the name field of record `index`.
FileStatus SeekConferenceName(ByteFile& file, uint64_t index);
// Reads the 13 name bytes of the conference record at the file's position,
// one by one, up to the first read that fails.
FieldRead ReadConferenceName(ByteFile& file);
// Reads the 33 area-file path bytes of conference record `index`, up to
// the seek or the read that fails.
FieldRead ReadAreaFilePath(ByteFile& file, uint64_t index);
// What a failure (`status`) of an operation on the conference file at
// record `index` ends the run with: the report for `place`, whose words
// name the conference file, and for a record beyond its end the line of
// MASTER.DAT that selected it and how many records the file holds.
RunTimeError ConferenceReadFailed(const ConferenceSource& source,
                                  FileStatus status, Place place,
                                  uint64_t index);
// The check of such an operation, as CheckIo: a failure ends the run with
// ConferenceReadFailed.
void CheckConferenceRead(const ConferenceSource& source, FileStatus status,
                         Place place, uint64_t index);
// The detail line of an area file that could not be opened with `error`:
// conference record `conference_index`, whose name field is
// `conference_name`, and the file. The run ends with "Error File Area file
// not found" and this line.
Detail AreaFileNotOpened(FileLayer& files, uint64_t conference_index,
                         std::string_view conference_name,
                         std::string_view area_file_path, int error);
// Reads the 30 listing path bytes of area record `index` and returns
// them; not whole, with the newest failure, when the seek or any of the
// reads failed (the end of the area file among them).
FieldRead ReadListingPath(ByteFile& area_file, uint64_t index);
// Reads the 25 area name bytes of area record `index` and returns them:
// all 25, or those read before the first read that failed (none after a
// failed seek), with that failure.
FieldRead ReadAreaName(ByteFile& area_file, uint64_t index);

}  // namespace oqlst

#endif  // OQLST_HOST_HOST_RECORDS_H_
