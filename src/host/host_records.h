#ifndef OQLST_HOST_HOST_RECORDS_H_
#define OQLST_HOST_HOST_RECORDS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fileio/byte_file.h"
#include "fileio/file_layer.h"
#include "fileio/place_codes.h"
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
inline constexpr int kConferenceFileLine = 31;
inline constexpr char kConferenceFileExtension[] = ".@@@";

// The conference file as the readers of its records use it: the open
// file, the Linux file it was opened as (which the reports name), the home
// directory (for a relative one) and the layer that checks the reads.
struct ConferenceSource {
  FileLayer& files;
  ByteFile& file;
  std::string_view linux_path;
  const HomePath& home;
};

// A field read byte by byte: the bytes read, up to the first read that
// failed, whether every byte of the field was read, and the failure that
// ended it (success when it was read whole).
struct FieldRead {
  ShortText bytes;
  bool whole = false;
  FileStatus status;
};

// Reads line 31 of the host configuration file `host_config_path` (line 3
// of MASTER.CFG) through `text` and returns the conference file's name:
// line 31 without its trailing blanks + ".@@@", cut at 255 bytes. Every
// host file is opened by its host name (ByteFile::OpenHost). A host
// configuration file that cannot be opened ends the run with "ERROR:
// MASTER.CFG is incorect please correct!"; a failed read ends it with the
// report.
ShortText LocateConferenceFile(TextReader& text, FileLayer& files,
                               Console& console, const HomePath& home,
                               std::string_view host_config_path);
// Opens `file` as the conference file `name`, line 31 of
// `host_config_path` plus ".@@@" (checked: the line in words names both
// and the Linux file tried), and returns the Linux file it was opened as.
std::string OpenConferenceFile(ByteFile& file, FileLayer& files,
                               const HomePath& home, std::string_view name,
                               std::string_view host_config_path = {});
// Moves the conference file to the name field of record `index`
// (checked). The walk shows its prompt between this and the name.
void SeekConferenceName(const ConferenceSource& source, uint64_t index);
// Reads the 13 name bytes of the conference record at the conference
// file's position, one by one, up to the first read that fails. Nothing is
// checked here: the caller shows the bytes read and then checks the
// failure with CheckConferenceRead.
FieldRead ReadConferenceName(const ConferenceSource& source);
// The check after an operation on the conference file at record `index`
// (as CheckIo): its failure (`status`) ends the run with the report for
// `place`, whose words name the conference file, and for a record beyond
// its end the line of MASTER.DAT that selected it and how many records
// the file holds; so do those of the seeks and of ReadAreaFilePath.
void CheckConferenceRead(const ConferenceSource& source, FileStatus status,
                         Place place, uint64_t index);
// Reads the 33 area-file path bytes of conference record `index`
// (checked) and returns them.
ShortText ReadAreaFilePath(const ConferenceSource& source, uint64_t index);
// Opens `area_file` as the area file `area_file_path`; returns 0, or the
// error of the open.
int OpenAreaFile(ByteFile& area_file, std::string_view area_file_path);
// The detail line of an area file that could not be opened with `error`:
// conference record `conference_index`, whose name field is
// `conference_name`, and the file. The run ends with "Error File Area file
// not found" and this line.
Detail AreaFileNotOpened(FileLayer& files, uint64_t conference_index,
                         std::string_view conference_name,
                         std::string_view area_file_path, int error);
// Reads the 30 listing path bytes of area record `index` (unchecked) and
// returns them; not whole, with the newest failure, when the seek or any
// of the reads failed (the end of the area file among them).
FieldRead ReadListingPath(ByteFile& area_file, uint64_t index);
// Reads the 25 area name bytes of area record `index` (unchecked) and
// returns them: all 25, or those read before the first read that failed
// (none after a failed seek), with that failure.
FieldRead ReadAreaName(ByteFile& area_file, uint64_t index);
void CloseAreaFile(ByteFile& area_file, uint64_t conference_index);
void CloseConferenceFile(ByteFile& file);

}  // namespace oqlst

#endif  // OQLST_HOST_HOST_RECORDS_H_
