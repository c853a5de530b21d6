#ifndef OQLST_TESTS_SUPPORT_HOST_FIXTURE_H_
#define OQLST_TESTS_SUPPORT_HOST_FIXTURE_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "fileio/file_layer.h"
#include "platform/fake_console_device.h"
#include "platform/fake_file_system.h"
#include "platform/fake_process.h"
#include "runstate/run_state.h"

namespace oqlst {

// Lays out a home directory with a host system's files from a compact
// description, as (path, bytes) pairs that go into a FakeFileSystem or a
// real directory:
//
//   HostFixture host;
//   host.Config("/bin/true", "HOST.CFG");        // MASTER.CFG
//   host.HostConfig("HOST.CFG", "CONF");          // line 31 "CONF"
//   host.Selection({"1", "0", "1"});              // MASTER.DAT
//   host.Conference(0, "SYSOPS", "AREAS0.DAT");   // record 0 of CONF.@@@
//   host.Area("AREAS0.DAT", "LIST1.TXT", "Uploads");
//   host.Listing("LIST1.TXT", "...");
//   host.WriteTo(file_system, "/home");
//
// Record fields shorter than their width are padded with NUL; a field given
// at its full width is taken as it stands, hostile bytes and all. Bytes of a
// record that the program does not read are filled with '~'.
class HostFixture {
 public:
  static constexpr size_t kConferenceRecordSize = 548;
  static constexpr size_t kAreaRecordSize = 96;

  // MASTER.CFG: line 1 `archiver`, line 2 a comment, line 3 `host_config`.
  void Config(std::string_view archiver, std::string_view host_config);
  // The host configuration file at `path`: 30 lines of other settings, then
  // `conference_file` as line 31. Conference() writes to that name + ".@@@".
  void HostConfig(std::string_view path, std::string_view conference_file);
  // MASTER.DAT, each line ended by CR LF.
  void Selection(const std::vector<std::string>& lines);
  // Record `index` of the conference file (records before it are filler):
  // name field (13 bytes) and area-file path field (33 bytes).
  void Conference(uint64_t index, std::string_view name,
                  std::string_view area_file);
  // Appends one area record to `area_file`: listing path field (30 bytes)
  // and area name field (25 bytes).
  void Area(std::string_view area_file, std::string_view listing,
            std::string_view name);
  void Listing(std::string_view path, std::string_view bytes);
  // Sets a file's whole content.
  void File(std::string_view path, std::string_view bytes);
  // Appends bytes to a file (a record cut short, say).
  void Raw(std::string_view path, std::string_view bytes);

  // Relative paths go below `home`; absolute ones stay as they are.
  void WriteTo(FakeFileSystem& file_system, std::string_view home) const;
  // Relative paths only: creates the files (and their directories) below
  // the real directory `home`.
  void WriteTo(const std::string& home) const;

  // The master list that the selection and the described areas give: the
  // listings of every Area() of each selected conference's area file, in
  // selection order and record order (a listing not given adds nothing).
  std::string ExpectedMasterList() const;
  // The same for the conference records `conferences`, in that order.
  std::string ExpectedMasterList(
      const std::vector<uint64_t>& conferences) const;

  const std::map<std::string, std::string>& files() const { return files_; }
  const std::string& conference_file() const { return conference_file_; }

 private:
  struct AreaEntry {
    std::string listing;  // as the file layer takes it: up to the first NUL
  };
  std::map<std::string, std::string> files_;
  std::string conference_file_;
  std::vector<std::string> selection_;
  std::map<uint64_t, std::string> conference_area_files_;
  std::map<std::string, std::vector<AreaEntry>> areas_;
};

// A run state on fakes, for calling the stages' operations one by one:
// the working directory is "/home", and the console has no terminal, so
// each screen row it leaves goes to the device's log as a text line.
struct FakeRun {
  FakeRun() : console_device(NoTerminal()) {}

  // The log's rows so far (after Finish(), the row the cursor is on too).
  std::vector<std::string> LogRows() const;
  // The file's bytes in the fake file system, relative to "/home".
  std::string Contents(std::string_view name) const {
    return file_system.Contents(file_system.Resolve(name));
  }

  static FakeConsoleDevice NoTerminal() {
    FakeConsoleDevice device;
    device.set_has_terminal(false);
    return device;
  }

  FakeFileSystem file_system;
  FakeConsoleDevice console_device;
  FakeProcess process{&file_system};
  PendingError pending_error;
  FileLayer files{&file_system, &pending_error};
  Console console{&console_device, &pending_error};
  RunState run{&files, &console, &process};
};

// The text lines of a console log.
std::vector<std::string> SplitLog(std::string_view log);

// A line longer than the screen's 80 columns, as the log rows it wraps
// onto (trailing blanks trimmed, as the log trims them).
std::vector<std::string> WrappedRows(std::string_view line);

// `bytes` padded with NUL to `width` (a test failure when it is longer).
std::string Field(std::string_view bytes, size_t width);

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_HOST_FIXTURE_H_
