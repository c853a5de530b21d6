#ifndef OQLST_HOST_HOST_RECORDS_H_
#define OQLST_HOST_HOST_RECORDS_H_

#include <cstdint>
#include <string_view>

#include "fileio/short_text.h"
#include "runstate/run_state.h"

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

// Reads line 31 of the host configuration file `host_config_path` (line 3
// of MASTER.CFG) and returns the conference file's name: line 31 without
// its trailing blanks + ".@@@", cut at 255 bytes. Every host file is opened
// by its host name (ByteFile::OpenHost). A host configuration file that
// cannot be opened ends the run with "ERROR: MASTER.CFG is incorect please
// correct!".
ShortText LocateConferenceFile(RunState& run,
                               std::string_view host_config_path);
// Opens the conference file `name`, line 31 of `host_config_path` plus
// ".@@@" (checked: the line in words names both and the Linux file tried).
void OpenConferenceFile(RunState& run, std::string_view name,
                        std::string_view host_config_path = {});
// Moves the conference file to the name field of record `index`
// (checked). The walk shows its prompt between this and the name.
void SeekConferenceName(RunState& run, uint64_t index);
// Reads the 13 name bytes of conference record `index` at the conference
// file's position (checked), writing each byte to the console as soon as
// it is read, and returns them. A failure ends the run with the report,
// whose words name the conference file, and for a record beyond its end
// the line of MASTER.DAT that selected it and how many records the file
// holds; so do those of the seeks and of ReadAreaFilePath.
ShortText ReadConferenceName(RunState& run, uint64_t index);
// Reads the 33 area-file path bytes of conference record `index`
// (checked) and returns them.
ShortText ReadAreaFilePath(RunState& run, uint64_t index);
// Opens the area file `area_file_path` of conference record
// `conference_index`, whose name field is `conference_name`; one that
// cannot be opened ends the run with "Error File Area file not found".
void OpenAreaFile(RunState& run, uint64_t conference_index,
                  std::string_view conference_name,
                  std::string_view area_file_path);
// Reads the 30 listing path bytes of area record `index` into *path
// (unchecked; no failure is pending on entry). Returns false, leaving the
// failure pending, when the seek or any of the reads failed.
bool ReadListingPath(RunState& run, uint64_t index, ShortText* path);
// Reads the 25 area name bytes of area record `index` (unchecked), writing
// each byte to the console as soon as it is read, and into *name when it
// is given. Stops at the first read that fails (or after a failed seek)
// and returns false, leaving the failure pending.
bool ReadAreaName(RunState& run, uint64_t index, ShortText* name = nullptr);
void CloseAreaFile(RunState& run, uint64_t conference_index);
void CloseConferenceFile(RunState& run);

}  // namespace oqlst

#endif  // OQLST_HOST_HOST_RECORDS_H_
