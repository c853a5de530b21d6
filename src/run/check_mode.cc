#include "run/check_mode.h"

#include <memory>
#include <string>
#include <vector>

#include "config/drive_config.h"
#include "config/tool_config.h"
#include "encoding/code_page.h"
#include "fileio/ascii_text.h"
#include "fileio/byte_file.h"
#include "fileio/dos_name_resolver.h"
#include "fileio/file_layer.h"
#include "fileio/file_name.h"
#include "fileio/place_codes.h"
#include "fileio/run_time_error.h"
#include "fileio/short_text.h"
#include "host/host_records.h"
#include "platform/error_numbers.h"
#include "run/home_lock.h"
#include "runstate/fatal_exit.h"
#include "runstate/leftovers.h"
#include "runstate/lock_record.h"
#include "runstate/run_state.h"

namespace oqlst {
namespace {

constexpr char kArchiveName[] = "MASTER.ZIP";

// Line 3 of MASTER.CFG names the host configuration file, line 1 the
// archiver.
constexpr int kArchiverLine = 1;
constexpr int kHostConfigLine = 3;
bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// A run reads a conference record's name at offset 2 and its area file's
// path at 484: a record is there for it when both are in the file.
constexpr uint64_t kConferenceRecordEnd =
    static_cast<uint64_t>(kAreaFilePathOffset) + kAreaFilePathSize;

// How many conference records a run can read in a file of `size` bytes.
uint64_t ReadableConferences(uint64_t size) {
  constexpr uint64_t kRecord = kConferenceRecordSize;
  return size < kConferenceRecordEnd
             ? 0
             : (size - kConferenceRecordEnd) / kRecord + 1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the `size` bytes at `position` of `file` into `field`: 0, the
// failure of the seek or the read, or 100 when the file ends before.
int ReadField(ByteFile& file, int64_t position, char* field, size_t size) {
  if (FileStatus sought = file.Seek(position); !sought) return sought.number();
  size_t count = 0;
  if (FileStatus read = file.ReadBlock(field, size, &count); !read) {
    return read.number();
  }
  return count == size ? 0 : kErrorEndOfFile;
}

// A selection line that selects nothing although it looks meant to: "1"
// with blanks around it, "01", "Y", "1" followed by anything.
bool LooksMeantToSelect(std::string_view line) {
  if (line == "1") return false;
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  if (line == "Y" || line == "y") return true;
  while (line.size() > 1 && line.front() == '0') line.remove_prefix(1);
  return !line.empty() && line.front() == '1';
}

// Everything the check works with: the file layer and the lookup of host
// names as a run has them, and a run state for the operations that read
// the host's records. There is no console: nothing goes to the screen.
class SetUpCheck {
 public:
  SetUpCheck(FileSystem& file_system, Process& process, const HomePath& home,
             bool found_home)
      : found_home_(found_home),
        names_(&file_system),
        files_(&file_system, nullptr, &names_),
        report_(&process),
        run_(std::make_unique<RunState>(&files_, nullptr, &process, home)) {}

  int Run();

 private:
  RunState& run() { return *run_; }
  // The words of error `error`, and of one opening a host name, as the
  // detail lines have them.
  std::string Reason(int error) {
    return std::string(Detail().Reason(error).view().substr(2));
  }
  std::string HostReason(std::string_view stored, int error) {
    return std::string(
        Detail().HostReason(files_, stored, error).view().substr(2));
  }
  // A Linux path as the report shows it: absolute.
  std::string Absolute(std::string_view path) {
    return std::string(Detail().LinuxFile(run().home_directory, path).view());
  }
  void Fault(const CheckLine& line) { report_.Add(CheckMark::kFault, line); }
  void Ok(const CheckLine& line) { report_.Add(CheckMark::kOk, line); }
  void Warn(const CheckLine& line) { report_.Add(CheckMark::kWarning, line); }

  bool CheckHome();
  // MASTER.LCK as a run's lock takes it: a fault, in the run's own words,
  // for anything the lock refuses, and for an archiver of a run before
  // that the record's first 255 bytes name and that still runs.
  void CheckLock();
  // A file of the home that a run writes: a fault when it is there and
  // the running user may not write it.
  void CheckWritable(std::string_view name);
  // What else a run cut short may leave that stops the next one: the
  // adapter's directory, a second name of master.lst.
  void CheckLeftovers();
  void CheckDrives();
  // Reads MASTER.CFG's lines 1 and 3 into *archiver and *host_config;
  // false when MASTER.CFG cannot be read.
  bool CheckToolConfig(ShortText* archiver, ShortText* host_config);
  // The conference file's name from line 31; false when the host
  // configuration file cannot be read.
  bool CheckHostConfig(const ShortText& host_config, ShortText* conferences);
  // Opens the conference file; its size to *size. False when it cannot be
  // opened.
  bool CheckConferenceFile(const ShortText& host_config,
                           const ShortText& conferences, uint64_t* size);
  void CheckSelection(uint64_t conference_file_size);
  void CheckConference(uint64_t line, uint64_t index, uint64_t file_size);
  void CheckAreas(std::string_view conference_name);
  void CheckListing(std::string_view conference_name, uint64_t area_index,
                    std::string_view listing, std::string_view area_name);
  void CheckArchiver(const ShortText& archiver);

  bool found_home_;
  DosNameResolver names_;
  FileLayer files_;
  CheckReport report_;
  std::unique_ptr<RunState> run_;
  size_t areas_ = 0;
  size_t listings_opened_ = 0;
  size_t listings_failed_ = 0;
};

int SetUpCheck::Run() {
  if (CheckHome()) {
    CheckDrives();
    ShortText archiver;
    ShortText host_config;
    if (CheckToolConfig(&archiver, &host_config)) {
      ShortText conferences;
      uint64_t size = 0;
      if (CheckHostConfig(host_config, &conferences) &&
          CheckConferenceFile(host_config, conferences, &size)) {
        CheckSelection(size);
        (void)run().conference_file.Close();
      }
      if (listings_failed_ > 0 && listings_opened_ == 0) {
        Fault(CheckLine()
                  .Text("listings: ")
                  .Text(kNoListingAdded)
                  .Text(", a run archives nothing"));
      }
      CheckArchiver(archiver);
    }
  }
  return report_.Finish(areas_);
}

bool SetUpCheck::CheckHome() {
  std::string_view home = run().home_directory.view();
  if (!found_home_) {
    Fault(CheckLine().Text(
        "home: the program's own path is not known, so neither is its "
        "directory"));
    return false;
  }
  if (int error = files_.ChangeDirectory(home).number(); error != 0) {
    Fault(CheckLine().Text("home ").Linux(home).Text(": ").Text(Reason(error)));
    return false;
  }
  FileFacts facts = files_.Inspect(".");
  CheckLine line;
  line.Text("home ").Linux(home.empty() ? "(the current directory)" : home);
  if (!facts.may_write || !facts.may_execute) {
    Fault(line.Text(
        ": the running user may not create files in it (a run as another "
        "user made it?)"));
  } else {
    Ok(line.Text(": the running user may create files in it"));
  }
  CheckLock();
  CheckWritable(kMasterListName);
  CheckWritable(kArchiveName);
  CheckLeftovers();

  ShortText other;
  if (int error = files_.FindOtherCaseName(kMasterListName, &other).number();
      error != 0) {
    Fault(CheckLine().Text("home: cannot be listed: ").Text(Reason(error)));
  } else if (!other.empty()) {
    Fault(CheckLine()
              .Text(kOtherMasterList)
              .Linux(other.view())
              .Text(": the archiver could take it for the new master list"));
  }
  return true;
}

void SetUpCheck::CheckLock() {
  // Not taken: the lock file is looked at as the lock would open it, and
  // its record read as the lock reads it.
  LockFileEntry entry;
  ShortText record;
  if (int error =
          files_.InspectLockFile(kLockFileName, &entry, &record).number();
      error != 0) {
    Detail path;
    path.HomeFile(run().home_directory, kLockFileName);
    CheckLine line;
    line.Linux(path.view()).Text(": ");
    switch (entry.kind) {
      case EntryKind::kDirectory:
        line.Text("a directory, not a regular file");
        break;
      case EntryKind::kSymbolicLink:
        line.Text("a symbolic link, which the lock does not follow");
        break;
      case EntryKind::kFifo:
        line.Text("a FIFO, not a regular file");
        break;
      case EntryKind::kSocket:
        line.Text("a socket, not a regular file");
        break;
      case EntryKind::kDevice:
        line.Text("a device, not a regular file");
        break;
      case EntryKind::kRegular:
        if (entry.links > 1) {
          line.Text("has ")
              .Number(entry.links)
              .Text(" names, and the lock takes a file of one name only");
          break;
        }
        if (error == kErrorAccessDenied) {
          line.Text(
              "the running user may not write it (a run as another user left "
              "it?)");
          break;
        }
        [[fallthrough]];
      default:
        line.Text(Reason(error));
        break;
    }
    // The report and its words, as the run writes them.
    char report[kReportSize];
    std::string_view shown(
        report, FormatRunTimeErrorReport(error, kPlaceLockHome, report));
    shown = shown.substr(0, shown.find('.'));
    std::string words = RunTimeErrorWords(RunTimeError{error, kPlaceLockHome});
    constexpr std::string_view kProgram = "OQLST: ";
    if (words.starts_with(kProgram)) words.erase(0, kProgram.size());
    if (words.ends_with('\n')) words.pop_back();
    Fault(line.Text("; a run ends with ").Text(shown).Text(": ").Text(words));
    return;
  }
  LockRecordArchiver archiver = FindLiveArchiver(record.view(), *run().process);
  if (archiver.named) {
    Fault(CheckLine()
              .Text("lock: the archiver of a run before still runs (process ")
              .Number(static_cast<uint64_t>(archiver.pid))
              .Text(", since ")
              .Text(archiver.since)
              .Text("): a run is refused until it ends"));
  }
}

void SetUpCheck::CheckLeftovers() {
  // What the archiver's adapter left stops no run: a warning.
  ShortText directory;
  int unlisted = 0;  // the listing below tells
  if (FindAdapterDirectory(files_, &directory, &unlisted)) {
    Warn(CheckLine()
             .Text("home: ")
             .Linux(directory.view())
             .Text(": the archiver adapter's directory, left by a run cut "
                   "short; oqlst-zip removes it at its next start only when "
                   "it holds nothing but its own files"));
  }
  uint64_t links = 0;
  int error = 0;
  if (MasterListHasSecondName(files_, &links, &error)) {
    Warn(CheckLine()
             .Text("home: master.lst has ")
             .Number(links)
             .Text(" names: a run gives the name master.lst to a new file and "
                   "leaves the file to its other names"));
  }
}

void SetUpCheck::CheckWritable(std::string_view name) {
  FileFacts facts = files_.Inspect(std::string(name));
  if (facts.kind == NodeKind::kMissing || facts.may_write) return;
  Detail path;
  path.HomeFile(run().home_directory, name);
  Fault(
      CheckLine()
          .Linux(path.view())
          .Text(
              ": the running user may not write it (a run as another user left "
              "it?)"));
}

void SetUpCheck::CheckDrives() {
  if (!files_.Exists(kDriveTableName)) {
    Ok(CheckLine().Text(
        "drives: there is no MASTER.DRV, so no DOS drive is mapped"));
    return;
  }
  Detail path;
  path.HomeFile(run().home_directory, kDriveTableName);
  const DriveTableText read = ReadDriveTableText(files_);
  if (read.error != 0) {
    Fault(CheckLine()
              .Text("drives: ")
              .Text(kDriveTableUnreadable)
              .Text(": ")
              .Linux(path.view())
              .Text(": ")
              .Text(Reason(read.error)));
    return;
  }
  if (read.too_big) {
    Fault(CheckLine()
              .Text("drives: ")
              .Text(kDriveTableTooBig)
              .Text(": more than ")
              .Number(kMaxDriveTableSize)
              .Text(" bytes"));
    return;
  }

  DriveTable table;
  DriveTableProblem problem =
      ParseDriveTable(read.text, run().home_directory.view(), files_, &table);
  if (problem.kind == DriveTableProblem::kNoDrive) {
    Fault(CheckLine()
              .Text("drives: ")
              .Text(DriveTableMessage(problem))
              .Text(DriveTableDetail(problem)));
  } else if (problem.kind != DriveTableProblem::kNone) {
    CheckLine line;
    line.Text("drives: ").Text(DriveTableMessage(problem));
    if (std::string reason = DriveTableReason(problem); !reason.empty()) {
      line.Text(" (").Text(reason).Text(")");
    }
    Fault(line.Text(", a run stops there; the drives before it follow"));
  }
  for (int drive = 0; drive < DriveTable::kDrives; ++drive) {
    const std::string* root = table.Root(drive);
    if (table.IsDiskImage(drive)) {
      const char letter[] = {static_cast<char>('A' + drive), ':', '\0'};
      Ok(CheckLine().Text("drive ").Text(letter).Text(
          " is a disk image: a name on it is error 15"));
      continue;
    }
    if (root == nullptr) continue;
    const char letter[] = {static_cast<char>('A' + drive), ':', '\0'};
    CheckLine line;
    line.Text("drive ").Text(letter).Text(" ").Linux(*root);
    if (table.current() == drive) line.Text(" (the current drive)");
    FileFacts facts = files_.Inspect(*root);
    if (facts.kind != NodeKind::kDirectory) line.Text(": no such directory");
    Ok(line);
    if (const std::string* overlay = table.Overlay(drive)) {
      CheckLine note;
      note.Text("drive ")
          .Text(letter)
          .Text(" has the overlay ")
          .Linux(*overlay);
      if (files_.Inspect(*overlay).kind != NodeKind::kDirectory) {
        note.Text(": no such directory");
      } else {
        note.Text(": a name on ")
            .Text(letter)
            .Text(" is looked for there first");
      }
      Ok(note);
    }
  }
  if (table.current() >= 0 && table.Root(table.current()) == nullptr) {
    const char letter[] = {static_cast<char>('A' + table.current()), ':', '\0'};
    Warn(CheckLine().Text("drive ").Text(letter).Text(
        " is named the current drive in MASTER.DRV, but nothing "
        "maps it"));
  }
  names_.SetDrives(table);
}

bool SetUpCheck::CheckToolConfig(ShortText* archiver, ShortText* host_config) {
  if (int error = run().text.Open(kToolConfigName).number(); error != 0) {
    Detail path;
    path.HomeFile(run().home_directory, kToolConfigName);
    Fault(CheckLine()
              .Text(kCantFindConfig)
              .Text(": ")
              .Linux(path.view())
              .Text(": ")
              .Text(Reason(error)));
    return false;
  }
  ShortText line;
  int error = 0;
  for (int number = 1; number <= kHostConfigLine && error == 0; ++number) {
    error = run().text.ReadLine(&line).number();
    if (error != 0) {
      Fault(CheckLine()
                .Text("reading line ")
                .Number(static_cast<uint64_t>(number))
                .Text(" of MASTER.CFG failed: ")
                .Text(Reason(error)));
    } else if (number == kArchiverLine) {
      *archiver = line;
    }
  }
  *host_config = line;
  (void)run().text.Close();
  return error == 0;
}

bool SetUpCheck::CheckHostConfig(const ShortText& host_config,
                                 ShortText* conferences) {
  const HostOpen opened = run().text.OpenHost(host_config.view());
  const std::string& tried = opened.linux_path;
  if (int error = opened.status.number(); error != 0) {
    Detail detail;
    detail.NameOnLine("MASTER.CFG", kHostConfigLine, host_config.view(), error);
    if (error == kErrorInvalidDrive) {
      detail = Detail();
      detail.Text("line 3 of MASTER.CFG: ")
          .Shown(FileName(host_config.view()).view())
          .HostReason(files_, host_config.view(), error);
    }
    Fault(CheckLine()
              .Text("host configuration: ")
              .Text(kConfigIncorrect)
              .Text(" ")
              .Linux(detail.view()));
    return false;
  }
  ShortText name;
  for (int line = 1; line <= kConferenceFileLine; ++line) {
    if (int error = run().text.ReadLine(&name).number(); error != 0) {
      Fault(CheckLine()
                .Text("reading line ")
                .Number(static_cast<uint64_t>(line))
                .Text(" of the host configuration file failed: ")
                .Text(Reason(error)));
      (void)run().text.Close();
      return false;
    }
  }
  (void)run().text.Close();
  size_t kept = WithoutTrailingBlanks(name.view()).size();
  name.Erase(kept, name.size() - kept);
  name.Append(kConferenceFileExtension);
  *conferences = name;
  Ok(CheckLine()
         .Text("host configuration ")
         .Linux(FileName(host_config.view()).view())
         .Text(" (line 3 of MASTER.CFG) is ")
         .Linux(Absolute(tried)));
  return true;
}

bool SetUpCheck::CheckConferenceFile(const ShortText& host_config,
                                     const ShortText& conferences,
                                     uint64_t* size) {
  const HostOpen opened = run().conference_file.OpenHost(conferences.view());
  const std::string& tried = opened.linux_path;
  CheckLine line;
  line.Text("conference file ")
      .Host(FileName(conferences.view()).view())
      .Text(" (line 31 of ")
      .Linux(FileName(host_config.view()).view())
      .Text(" plus .@@@)");
  if (int error = opened.status.number(); error != 0) {
    if (!tried.empty()) line.Text(", tried as ").Linux(Absolute(tried));
    Fault(line.Text(": ").Text(HostReason(conferences.view(), error)));
    return false;
  }
  *size = files_.Inspect(tried).size;
  constexpr uint64_t kRecord = kConferenceRecordSize;
  Ok(line.Text(" is ")
         .Linux(Absolute(tried))
         .Text(", ")
         .Number(*size / kRecord)
         .Text(*size / kRecord == 1 ? " record" : " records"));
  return true;
}

void SetUpCheck::CheckSelection(uint64_t conference_file_size) {
  if (int error = run().text.Open(kSelectionName).number(); error != 0) {
    Detail path;
    path.HomeFile(run().home_directory, kSelectionName);
    Fault(CheckLine()
              .Text(kCantFindSelection)
              .Text(": ")
              .Linux(path.view())
              .Text(": ")
              .Text(Reason(error)));
    return;
  }
  // The selection lines are read first, and then each selected
  // conference is looked at, in the order of the lines. The lines past the
  // conference file's last record are counted, not kept, and read as a run
  // reads them: up to the first "1" among them, where a run ends.
  struct Line {
    uint64_t number;
    ShortText text;
  };
  std::vector<Line> lines;
  const uint64_t records = ReadableConferences(conference_file_size);
  uint64_t past = 0;
  uint64_t selected_past = 0;  // the line of the first "1" past them
  ShortText text;
  for (uint64_t line = 1;; ++line) {
    bool at_end = false;
    int error = run().text.AtEnd(&at_end).number();
    if (error == 0 && at_end) break;
    if (error == 0) {
      error = run().text.ReadLine(&text).number();
    }
    if (error != 0) {
      Fault(CheckLine()
                .Text("reading line ")
                .Number(line)
                .Text(" of MASTER.DAT failed: ")
                .Text(Reason(error)));
      break;
    }
    if (line > records) {
      if (text.view() == kSelected) {
        selected_past = line;
        break;
      }
      ++past;
    } else if (text.view() == kSelected || LooksMeantToSelect(text.view())) {
      lines.push_back({line, text});
    }
  }
  (void)run().text.Close();
  for (const Line& line : lines) {
    if (line.text.view() == kSelected) {
      CheckConference(line.number, line.number - 1, conference_file_size);
      continue;
    }
    Warn(CheckLine()
             .Text("MASTER.DAT line ")
             .Number(line.number)
             .Text(": \"")
             .Host(line.text.view())
             .Text("\" does not select conference record ")
             .Number(line.number - 1)
             .Text("; only a line of \"1\" alone does"));
  }
  if (past > 0) {
    CheckLine line;
    line.Text("MASTER.DAT has ")
        .Number(past)
        .Text(past == 1 ? " line" : " lines")
        .Text(" past the conference file's ")
        .Number(records)
        .Text(records == 1 ? " record" : " records");
    if (selected_past != 0) {
      line.Text(" before line ")
          .Number(selected_past)
          .Text(", where a run stops");
    }
    Warn(line);
  }
  if (selected_past != 0) {
    CheckConference(selected_past, selected_past - 1, conference_file_size);
  }
}

void SetUpCheck::CheckConference(uint64_t line, uint64_t index,
                                 uint64_t file_size) {
  constexpr uint64_t kRecord = kConferenceRecordSize;
  // "conference SYSOPS (MASTER.DAT line 1, record 0): area file ..."
  CheckLine at;
  at.Text("MASTER.DAT line ").Number(line).Text(", record ").Number(index);
  if (index >= ReadableConferences(file_size)) {
    Fault(CheckLine()
              .Text("conference (")
              .Text(at.text())
              .Text("): beyond the end of the conference file, which holds ")
              .Number(file_size / kRecord)
              .Text(file_size / kRecord == 1 ? " record" : " records")
              .Text("; a run ends with Runtime error 100"));
    return;
  }
  char name[kConferenceNameSize];
  char path[kAreaFilePathSize];
  int error =
      ReadField(run().conference_file,
                static_cast<int64_t>(index * kRecord) + kConferenceNameOffset,
                name, sizeof(name));
  if (error == 0) {
    error =
        ReadField(run().conference_file,
                  static_cast<int64_t>(index * kRecord) + kAreaFilePathOffset,
                  path, sizeof(path));
  }
  if (error != 0) {
    Fault(CheckLine()
              .Text("conference (")
              .Text(at.text())
              .Text("): reading the record failed: ")
              .Text(Reason(error)));
    return;
  }
  const std::string_view conference_name(name, sizeof(name));
  const std::string_view area_file(path, sizeof(path));
  CheckLine where;
  where.Text("conference ")
      .HostName(conference_name)
      .Text(" (")
      .Text(at.text())
      .Text("): area file ");
  Detail shown;
  shown.Name(area_file);
  if (shown.view().empty()) {
    Fault(where.Text("name is empty: ").Text(kAreaFileNotFound));
    return;
  }
  where.HostName(area_file);
  const HostOpen opened = run().area_file.OpenHost(area_file);
  const std::string& tried = opened.linux_path;
  if (!opened.status) {
    if (!tried.empty()) where.Text(", tried as ").Linux(Absolute(tried));
    Fault(where.Text(": ")
              .Text(HostReason(area_file, opened.status.number()))
              .Text("; a run ends with ")
              .Text(kAreaFileNotFound));
    return;
  }
  Ok(where.Text(" is ").Linux(Absolute(tried)));
  CheckAreas(conference_name);
  (void)run().area_file.Close();
}

void SetUpCheck::CheckAreas(std::string_view conference_name) {
  constexpr uint64_t kRecord = kAreaRecordSize;
  for (uint64_t index = 0;; ++index) {
    char path[kListingPathSize];
    char name[kAreaNameSize];
    const int64_t start = static_cast<int64_t>(index * kRecord);
    bool have_path = ReadField(run().area_file, start + kListingPathOffset,
                               path, sizeof(path)) == 0;
    if (!have_path) break;
    bool have_name = ReadField(run().area_file, start + kAreaNameOffset, name,
                               sizeof(name)) == 0;
    if (!have_name) {
      ++areas_;
      Fault(CheckLine()
                .Text("area record ")
                .Number(index)
                .Text(" of conference ")
                .HostName(conference_name)
                .Text(": ")
                .HostName(std::string_view(path, sizeof(path)))
                .Text(": the record is cut short in its area name, a run "
                      "leaves its line open and adds no listing for it"));
      break;
    }
    CheckListing(conference_name, index, std::string_view(path, sizeof(path)),
                 std::string_view(name, sizeof(name)));
  }
}

void SetUpCheck::CheckListing(std::string_view conference_name,
                              uint64_t area_index, std::string_view listing,
                              std::string_view area_name) {
  ++areas_;
  // "area Uploads (conference SYSOPS, area record 0): C:\PCB\UP.LST is
  // /srv/bbs/c/PCB/UP.LST, 1234 bytes"; what a check adds of how the name
  // was found goes at the end.
  CheckLine line;
  line.Text("area ")
      .HostName(area_name)
      .Text(" (conference ")
      .HostName(conference_name)
      .Text(", area record ")
      .Number(area_index)
      .Text("): ");
  Detail stored;
  stored.Name(listing);
  if (stored.view().empty()) {
    line.Text("a listing of an empty name");
  } else {
    line.HostName(listing);
  }
  FileHandle handle = -1;
  const HostOpen opened = files_.OpenHostFile(listing, &handle);
  const std::string& tried = opened.linux_path;
  if (int error = opened.status.number(); error != 0) {
    ++listings_failed_;
    if (!tried.empty()) line.Text(", tried as ").Linux(Absolute(tried));
    Fault(line.Text(": ")
              .Text(HostReason(listing, error))
              .Text("; a run shows ERROR!"));
    return;
  }
  // Opened for reading and closed at once: nothing is read, so no time
  // of the file changes.
  files_.DropFile(handle);
  ++listings_opened_;
  FileFacts facts = files_.Inspect(tried);
  line.Text(" is ")
      .Linux(Absolute(tried))
      .Text(", ")
      .Number(facts.size)
      .Text(facts.size == 1 ? " byte" : " bytes");
  if (opened.last_resort) {
    // A run copies it, but the emulator's DOS view holds no such name: the
    // host itself would not open it.
    Warn(
        line.Text(", found only by the last-resort lookup: the emulator "
                  "shows no file of that name"));
    return;
  }
  Ok(line);
}

void SetUpCheck::CheckArchiver(const ShortText& archiver) {
  // Tested as stage 2 tests it: the whole line, opened as a text file.
  CheckLine line;
  line.Text("archiver ");
  FileName name(archiver.view(), FileName::kMaxWholeSize);
  if (name.empty()) {
    Fault(line.Text("line 1 of MASTER.CFG is empty: ").Text(kConfigIncorrect));
    return;
  }
  line.Linux(name.view()).Text(" (line 1 of MASTER.CFG)");
  if (int error =
          run().text.Open(archiver.view(), /*whole_name=*/true).number();
      error != 0) {
    Fault(line.Text(": ")
              .Text(Reason(error))
              .Text("; a run ends with ")
              .Text(kConfigIncorrect));
    return;
  }
  (void)run().text.Close();
  FileFacts facts = files_.Inspect(std::string(name.view()));
  if (!facts.regular) {
    Fault(line.Text(": not a regular file, so it cannot be started"));
  } else if (!facts.may_execute) {
    Fault(line.Text(": the running user may not execute it"));
  } else {
    Ok(line.Text(": a regular file the running user may execute"));
  }
}

}  // namespace

CheckLine& CheckLine::Text(std::string_view text) {
  text_ += text;
  return *this;
}

CheckLine& CheckLine::Host(std::string_view bytes) {
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      text_ += c;
    } else {
      text_ += Cp437Glyph(byte);
    }
  }
  return *this;
}

CheckLine& CheckLine::HostName(std::string_view field) {
  size_t end = field.find('\0');
  if (end == std::string_view::npos) end = field.size();
  field = WithoutTrailingBlanks(field.substr(0, end));
  bool quoted = !field.empty() && field.front() == ' ';
  if (quoted) text_ += '"';
  Host(field);
  if (quoted) text_ += '"';
  return *this;
}

CheckLine& CheckLine::Linux(std::string_view text) {
  bool quoted = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  if (quoted) text_ += '"';
  for (char c : text) {
    text_ += IsControl(static_cast<unsigned char>(c)) ? '?' : c;
  }
  if (quoted) text_ += '"';
  return *this;
}

CheckLine& CheckLine::Number(uint64_t number) {
  text_ += std::to_string(number);
  return *this;
}

void CheckReport::Add(CheckMark mark, const CheckLine& line) {
  std::string text;
  switch (mark) {
    case CheckMark::kOk:
      text = "ok      ";
      break;
    case CheckMark::kWarning:
      text = "warning ";
      ++warnings_;
      break;
    case CheckMark::kFault:
      text = "FAULT   ";
      ++faults_;
      break;
  }
  text += line.text();
  text += '\n';
  process_->WriteStandardOutput(text.data(), text.size());
}

int CheckReport::Finish(size_t areas) {
  CheckLine line;
  line.Text("check: ")
      .Number(faults_)
      .Text(faults_ == 1 ? " fault, " : " faults, ")
      .Number(warnings_)
      .Text(warnings_ == 1 ? " warning, " : " warnings, ")
      .Number(areas)
      .Text(areas == 1 ? " area looked at" : " areas looked at");
  if (faults_ == 0) {
    line.Text("; a run would go through");
  }
  // The summing-up is no fault of its own: it is written as one.
  std::string text = faults_ > 0 ? "FAULT   " : "ok      ";
  text += line.text();
  text += '\n';
  process_->WriteStandardOutput(text.data(), text.size());
  return faults_ > 0 ? kCheckFaultStatus : 0;
}

int RunCheck(FileSystem& file_system, Process& process, const HomePath& home,
             bool found_home) {
  SetUpCheck check(file_system, process, home, found_home);
  return check.Run();
}

}  // namespace oqlst
