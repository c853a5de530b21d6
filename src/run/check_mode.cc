#include "run/check_mode.h"

#include <optional>
#include <set>
#include <string>

#include "config/config_places.h"
#include "config/drive_config.h"
#include "config/settings.h"
#include "config/tool_config.h"
#include "encoding/code_page.h"
#include "fileio/ascii_text.h"
#include "fileio/byte_file.h"
#include "fileio/dos_name_resolver.h"
#include "fileio/dosemu2_code_pages.h"
#include "fileio/file_layer.h"
#include "fileio/file_name.h"
#include "fileio/run_time_error.h"
#include "fileio/short_text.h"
#include "fileio/text_reader.h"
#include "host/host_places.h"
#include "host/host_records.h"
#include "masterlist/conference_walk.h"
#include "masterlist/listing_copier.h"
#include "platform/error_numbers.h"
#include "run/home_lock.h"
#include "run/home_owner.h"
#include "run/run_places.h"
#include "runstate/fatal_exit.h"
#include "runstate/leftovers.h"
#include "runstate/list_names.h"
#include "runstate/lock_record.h"
#include "runstate/master_list_name.h"
#include "webpage/page_file.h"

namespace oqlst {
namespace {

constexpr char kArchiveName[] = "MASTER.ZIP";

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A selection line that selects nothing although it looks meant to: "1"
// with blanks around it, "01", "1" followed by anything, or a word for yes
// in any case ("Y", "yes", "on", "x", "+", "true").
bool LooksMeantToSelect(std::string_view line) {
  if (Selects(line)) return false;
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  for (std::string_view yes : {"y", "yes", "on", "x", "+", "true"}) {
    if (EqualsIgnoringAsciiCase(line, yes)) return true;
  }
  while (line.size() > 1 && line.front() == '0') line.remove_prefix(1);
  return !line.empty() && line.front() == '1';
}

// A line of MASTER.DAT as the warnings show it, in double quotes, each tab
// named: "\"1<tab>\" (<tab> is a tab)".
CheckLine& QuotedSelectionLine(CheckLine& line, std::string_view text) {
  line.Text("\"");
  bool tab = false;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\t', start);
    if (end == std::string_view::npos) end = text.size();
    line.Host(text.substr(start, end - start));
    if (end == text.size()) break;
    line.Text("<tab>");
    tab = true;
    start = end + 1;
  }
  line.Text("\"");
  if (tab) line.Text(" (<tab> is a tab)");
  return line;
}

// How a run ends on `error`, in the run's own report and words: "Runtime
// error 005 at 0001:0018: locking MASTER.LCK failed: permission denied
// (error 5)".
std::string RunEndsWith(const RunTimeError& error) {
  std::string words = RunTimeErrorWords(error);
  constexpr std::string_view kProgram = "OQLST: ";
  if (words.starts_with(kProgram)) words.erase(0, kProgram.size());
  if (words.ends_with('\n')) words.pop_back();
  return RunTimeErrorShown(error.number, error.place) + ": " + words;
}

// "record" or "records" after a count.
std::string_view Records(uint64_t count) {
  return count == 1 ? " record" : " records";
}

// Everything the check works with: the file layer and the lookup of host
// names as a run has them, and files of its own to read the host's through
// the run's readers and walk. There is no console: nothing goes to the
// screen. The check is the walk's consumer that reports what it reads.
class SetUpCheck : private WalkConsumer {
 public:
  SetUpCheck(FileSystem& file_system, Process& process, const HomePath& home,
             bool found_home)
      : found_home_(found_home),
        home_(home),
        process_(process),
        names_(&file_system),
        files_(&file_system, nullptr, &names_),
        report_(&process) {}

  int Run();

 private:
  // The words of error `error`, and of one opening a host name, as the
  // detail lines have them.
  std::string Reason(int error) {
    return std::string(Detail().Reason(error).view().substr(2));
  }
  std::string HostReason(std::string_view stored, int error) {
    return std::string(
        Detail().HostReason(files_, stored, error).view().substr(2));
  }
  // "reading line 2 of MASTER.CFG failed: read fault": what the run's
  // words say the check at `place` was doing, and the reason.
  std::string ReadFailed(Place place, uint64_t line, int error) {
    return RunTimeErrorDoing(
               RunTimeError{error, place, static_cast<int64_t>(line)}) +
           " failed: " + Reason(error);
  }
  // A Linux path as the report shows it: absolute.
  std::string Absolute(std::string_view path) {
    return std::string(Detail().LinuxFile(home_, path).view());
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
  // the running user may not write it, naming its owner.
  void CheckWritable(std::string_view name);
  // What stands at the name of a list (master.lst, the new-files list),
  // looked at without opening it: a symbolic link, a directory or a
  // special file is a fault in the words of the run, which cannot create
  // the list there (`create` the place of that create).
  void CheckListName(std::string_view list, const Place& create);
  // The new-files list when MASTER.INI asks for one: its name as master.lst's
  // is checked, another file of it in some case, a second name of it, and
  // its archive.
  void CheckNewFilesList();
  // A check as root: what a run as root would leave, or that it is
  // refused in a home of another user's (`home` is the home's facts).
  void CheckRoot(const FileFacts& home);
  // For the archiver oqlst-zip: an executable zip on the PATH that a run
  // passes on to it. Nothing is started.
  void CheckZipOnPath();
  // The selected listings against the free space of the home's file
  // system: master.lst and the archive of it beside it.
  void CheckFreeSpace();
  // "owned by root, and the running user, bbs, may not write it"; for a
  // file of the running user's own: "the running user, bbs, owns it but
  // may not write it". `what`: "write it", "create files in it".
  std::string MayNot(uint32_t owner, std::string_view what) {
    const std::string running = UserWords(files_, files_.RunningUser());
    if (owner == files_.RunningUser()) {
      return "the running user, " + running + ", owns it but may not " +
             std::string(what);
    }
    return "owned by " + UserWords(files_, owner) + ", and the running user, " +
           running + ", may not " + std::string(what);
  }
  // What else a run cut short may leave that stops the next one: the
  // adapter's directory, a second name of master.lst.
  void CheckLeftovers();
  void CheckDrives();
  // dosemu2's code page, and what the locale would give it.
  void CheckDosemu2CodePage(const DriveTable& table);
  // MASTER.INI as a run reads it, into settings_; a fault in the run's
  // words for what ends a run, and the check goes on without it.
  void CheckSettings();
  // The web page's directory may be written, and no link stands at its
  // name.
  void CheckWebPage();
  // A "skip" that left no area out of the walk.
  void UnmatchedSkips();
  // MASTER.CFG's lines 1 and 3 as a run reads them; false when MASTER.CFG
  // cannot be read.
  bool CheckToolConfig(ToolConfigLines* lines);
  // The conference file's name from line 31; false when the host
  // configuration file cannot be read.
  bool CheckHostConfig(const ShortText& host_config, ShortText* conferences);
  // Opens the conference file; false when it cannot be opened.
  bool CheckConferenceFile(const ShortText& host_config,
                           const ShortText& conferences);
  // MASTER.DAT and the walk of the conferences it selects.
  void CheckSelection();
  // Every record of the conference file with its line of MASTER.DAT as the
  // walk read it, and the records without one.
  void ShowConferenceTable();
  void CheckArchiver(const ShortText& archiver);

  // The walk's consumer: a line for each thing it reads.
  void Selection(const SelectionRead& line) override;
  bool Conference(const WalkedConference& conference,
                  ConferenceStep step) override;
  void Area(const WalkedConference& conference,
            const WalkedArea& area) override;
  void Listing(const WalkedConference& conference, const WalkedArea& area,
               ByteFile& listing, const HostOpen& opened) override;
  void AreaLeftOut(const WalkedConference& conference,
                   const WalkedArea& area) override;
  void AreaFileClosed(const WalkedConference&, FileStatus) override {}
  // A conference record that could not be read with `status`.
  void ConferenceNotRead(const WalkedConference& conference, FileStatus status);
  // The sum of the lines of MASTER.DAT past the conference file's last
  // record, once they are all read or a run stops at one of them.
  void PastLines();

  bool found_home_;
  const HomePath& home_;
  Process& process_;
  DosNameResolver names_;
  FileLayer files_;
  CheckReport report_;
  TextReader text_{&files_};
  ByteFile conference_file_{&files_};
  std::string conference_file_path_;
  uint64_t conference_file_size_ = 0;
  uint8_t area_block_[kAreaFileBlock];
  ByteFile area_file_{&files_, area_block_, sizeof(area_block_)};
  size_t areas_ = 0;
  size_t listings_opened_ = 0;
  size_t listings_failed_ = 0;
  uint64_t listing_bytes_ = 0;  // the sizes of the listings opened
  // The lines of MASTER.DAT past the conference file's last record read so
  // far, and the first of them that selects, where a run stops (0: none).
  uint64_t past_ = 0;
  uint64_t selected_past_ = 0;
  Settings settings_;
  // The conferences the walk took up, and whether it read MASTER.DAT to
  // its end.
  uint64_t conferences_walked_ = 0;
  std::optional<ConferenceTable> table_;
  bool selection_at_end_ = false;
  // The lines of MASTER.INI whose "skip" left an area out.
  std::set<int> skips_matched_;
};

int SetUpCheck::Run() {
  if (CheckHome()) {
    CheckDrives();
    CheckSettings();
    CheckNewFilesList();
    ToolConfigLines tool_config;
    if (CheckToolConfig(&tool_config)) {
      ShortText conferences;
      if (CheckHostConfig(tool_config.host_config, &conferences) &&
          CheckConferenceFile(tool_config.host_config, conferences)) {
        CheckSelection();
        UnmatchedSkips();
        (void)conference_file_.Close();
      }
      if (listings_failed_ > 0 && listings_opened_ == 0) {
        Fault(CheckLine()
                  .Text("listings: ")
                  .Text(kNoListingAdded)
                  .Text(", a run archives nothing"));
      }
      CheckFreeSpace();
      CheckArchiver(tool_config.archiver);
    }
  }
  return report_.Finish(areas_);
}

bool SetUpCheck::CheckHome() {
  std::string_view home = home_.view();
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
    Fault(line.Text(": ").Text(MayNot(facts.owner, "create files in it")));
  } else {
    Ok(line.Text(": the running user may create files in it"));
  }
  CheckRoot(facts);
  CheckLock();
  CheckListName(kMasterListName, kPlaceCreateMasterList);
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
    path.HomeFile(home_, kLockFileName);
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
          line.Text(MayNot(files_.Inspect(kLockFileName).owner, "write it"));
          break;
        }
        [[fallthrough]];
      default:
        line.Text(Reason(error));
        break;
    }
    Fault(line.Text("; a run ends with ")
              .Text(RunEndsWith(RunTimeError{error, kPlaceLockHome})));
    return;
  }
  LockRecordArchiver archiver = FindLiveArchiver(record.view(), process_);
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
  if (ListHasSecondName(files_, kMasterListName, &links, &error)) {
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
  path.HomeFile(home_, name);
  Fault(CheckLine()
            .Linux(path.view())
            .Text(": ")
            .Text(MayNot(facts.owner, "write it")));
}

void SetUpCheck::CheckListName(std::string_view list, const Place& create) {
  // The run creates a list without following a link, and only as a
  // regular file.
  std::string target;
  const bool link = files_.LinkTarget(list, &target);
  const FileFacts facts = files_.Inspect(std::string(list));
  CheckLine what;
  if (link) {
    what.Text("a symbolic link, which a run does not follow");
  } else if (facts.kind == NodeKind::kDirectory) {
    what.Text("a directory, not a regular file");
  } else if (facts.kind == NodeKind::kFile && !facts.regular) {
    what.Text("a FIFO, a socket or a device, not a regular file");
  } else {
    CheckWritable(list);
    return;
  }
  Detail path;
  path.HomeFile(home_, list);
  RunTimeError error{kErrorAccessDenied, create};
  error.about = " in " + std::string(home_.view());
  Fault(CheckLine()
            .Linux(path.view())
            .Text(": ")
            .Text(what.text())
            .Text("; a run ends with ")
            .Text(RunEndsWith(error)));
}

void SetUpCheck::CheckNewFilesList() {
  if (settings_.new_files_days <= 0) return;
  const ListNames names = ListNamesOf(settings_.new_files_name);
  const std::string_view list = names.file.view();
  CheckListName(list, kPlaceCreateNewFilesList);
  CheckWritable(names.archive.view());
  ShortText other;
  if (int error = files_.FindOtherCaseName(list, &other).number(); error != 0) {
    Fault(CheckLine().Text("home: cannot be listed: ").Text(Reason(error)));
  } else if (!other.empty()) {
    Fault(CheckLine()
              .Text(kOtherMasterList)
              .Linux(other.view())
              .Text(": the archiver could take it for the new-files list"));
  }
  uint64_t links = 0;
  int error = 0;
  if (ListHasSecondName(files_, list, &links, &error)) {
    Warn(CheckLine()
             .Text("home: ")
             .Linux(list)
             .Text(" has ")
             .Number(links)
             .Text(" names: a run gives the name ")
             .Linux(list)
             .Text(" to a new file and leaves the file to its other names"));
  }
}

void SetUpCheck::CheckRoot(const FileFacts& home) {
  constexpr uint32_t kRoot = 0;
  if (files_.RunningUser() != kRoot) return;
  if (home.kind == NodeKind::kDirectory && home.owner != kRoot) {
    const std::string owner = UserWords(files_, home.owner);
    Warn(CheckLine()
             .Text("the check runs as root in a home of ")
             .Text(owner)
             .Text("'s: a run as root is refused here (")
             .Text(kRunsAsOwner)
             .Text("); run it as ")
             .Text(owner));
    return;
  }
  Warn(CheckLine().Text(
      "the check runs as root: what a run as root makes in the home is "
      "root's, and a run as another user cannot replace it"));
}

void SetUpCheck::CheckDrives() {
  if (!files_.Exists(kDriveTableName)) {
    Ok(CheckLine().Text(
        "drives: there is no MASTER.DRV, so no DOS drive is mapped"));
    return;
  }
  Detail path;
  path.HomeFile(home_, kDriveTableName);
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
      ParseDriveTable(read.text, home_.view(), files_, &table);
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
  if (problem.kind == DriveTableProblem::kNone) {
    CheckLine emulator;
    emulator.Text("emulator ").Text(EmulatorWords(table));
    Ok(emulator);
    const std::string& note = table.emulator_source().settings_note;
    if (!note.empty()) Warn(CheckLine().Text("MASTER.DRV: ").Text(note));
  }
  for (int drive = 0; drive < DriveTable::kDrives; ++drive) {
    const std::string* root = table.Root(drive);
    if (table.IsDiskImage(drive)) {
      const char letter[] = {static_cast<char>('A' + drive), ':', '\0'};
      Ok(CheckLine()
             .Text("drive ")
             .Text(letter)
             .Text(" is a disk image: a name on it is error ")
             .Number(kErrorInvalidDrive));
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
  if (table.emulator() == DriveTable::Emulator::kDosemu2) {
    CheckDosemu2CodePage(table);
  }
  names_.SetDrives(table);
}

void SetUpCheck::CheckDosemu2CodePage(const DriveTable& table) {
  const int page = table.code_page();
  CheckLine line;
  line.Text("dosemu2's names are made in code page ")
      .Number(static_cast<uint64_t>(page));
  Ok(page == 437 ? line.Text(" (the default; MASTER.DRV names no other page)")
                 : line.Text(" (from the codepage line of MASTER.DRV)"));
  std::string locale;
  const char* locale_name = "LANG";
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (process_.EnvironmentValue(name, &locale) && !locale.empty()) {
      locale_name = name;
      break;
    }
  }
  if (!IsUtf8Locale(locale)) {
    CheckLine note;
    if (locale.empty()) {
      note.Text("with no locale set (LC_ALL, LC_CTYPE, LANG)");
    } else {
      note.Text("under the locale ").Text(locale_name).Text("=").Text(locale);
    }
    Warn(
        note.Text(" dosemu2 reads no name as UTF-8 and names every entry "
                  "that is not ASCII \"~00\""));
  }
  std::string lang;
  if (!process_.EnvironmentValue("LANG", &lang) || lang.size() < 2) return;
  const int from_locale = Dosemu2CodePageOfLanguage(lang);
  if (from_locale == page) return;
  Warn(CheckLine()
           .Text("under the locale LANG=")
           .Text(lang)
           .Text(" dosemu2 runs with code page ")
           .Number(static_cast<uint64_t>(from_locale))
           .Text(", not ")
           .Number(static_cast<uint64_t>(page))
           .Text(", unless its $_internal_char_set names another; a line "
                 "\"codepage ")
           .Number(static_cast<uint64_t>(from_locale))
           .Text("\" in MASTER.DRV makes its names"));
}

void SetUpCheck::CheckSettings() {
  if (!files_.Exists(kSettingsName)) return;
  Detail path;
  path.HomeFile(home_, kSettingsName);
  const SettingsText read = ReadSettingsText(files_);
  CheckLine line;
  if (read.too_big) {
    Fault(line.Text(kSettingsUnreadable)
              .Text(": ")
              .Linux(path.view())
              .Text(SettingsTooBigDetail()));
    return;
  }
  if (read.error != 0) {
    Fault(line.Text(kSettingsUnreadable)
              .Text(": ")
              .Linux(path.view())
              .Text(": ")
              .Text(Reason(read.error)));
    return;
  }
  SettingsProblem problem = ParseSettings(read.text, &settings_);
  if (problem.kind == SettingsProblem::kNone) {
    problem = ReadSettingFiles(files_, &settings_);
  }
  if (problem.kind != SettingsProblem::kNone) {
    settings_ = Settings();
    Fault(line.Text(SettingsMessage(problem))
              .Text(": ")
              .Linux(path.view())
              .Text(SettingsDetail(problem)));
    return;
  }
  const uint64_t skips = settings_.skips.size();
  Ok(line.Text("settings ")
         .Linux(path.view())
         .Text(": ")
         .Number(skips)
         .Text(skips == 1 ? " skip line" : " skip lines"));
  // The keys of the lists, each with its line: "MASTER.INI line 3: headings
  // = yes".
  for (const SettingRead& setting : settings_.read) {
    if (setting.key == "skip") continue;
    CheckLine each;
    each.Text("MASTER.INI line ")
        .Number(static_cast<uint64_t>(setting.line))
        .Text(": ")
        .Text(setting.key)
        .Text(" = ")
        .Host(setting.value);
    Ok(each);
  }
  if (!settings_.web_page.empty()) CheckWebPage();
}

void SetUpCheck::CheckWebPage() {
  Detail shown;
  shown.LinuxFile(home_, settings_.web_page);
  const std::string page(shown.view());
  const size_t slash = page.rfind('/');
  const std::string directory = slash == 0 ? "/" : page.substr(0, slash);
  CheckLine line;
  line.Text("web page ").Linux(page);
  const FileFacts facts = files_.Inspect(directory);
  uint32_t owner = 0;
  if (facts.kind != NodeKind::kDirectory) {
    line.Text(": its directory ")
        .Linux(directory)
        .Text(": ")
        .Text(Reason(facts.kind == NodeKind::kMissing ? kErrorPathNotFound
                                                      : kErrorAccessDenied));
  } else if (!facts.may_write || !facts.may_execute) {
    line.Text(": its directory ")
        .Linux(directory)
        .Text(": ")
        .Text(MayNot(facts.owner, "create files in it"));
  } else if (files_.LookAtEntry(page, &owner) == EntryKind::kSymbolicLink) {
    line.Text(": ").Text(kPageIsALink);
  } else {
    Ok(line.Text(": its directory may be written"));
    return;
  }
  Fault(line.Text("; a run ends with ").Text(kWebPageNotWritten));
}

void SetUpCheck::UnmatchedSkips() {
  for (const AreaSkip& skip : settings_.skips) {
    if (skips_matched_.contains(skip.line)) continue;
    Warn(CheckLine()
             .Text("MASTER.INI line ")
             .Number(static_cast<uint64_t>(skip.line))
             .Text(": skip = ")
             .Host(skip.listing)
             .Text(" matches no area of a selected conference"));
  }
}

bool SetUpCheck::CheckToolConfig(ToolConfigLines* lines) {
  *lines = ReadToolConfigLines(text_, kHostConfigLine);
  if (int error = lines->opened.number(); error != 0) {
    Fault(CheckLine()
              .Text(kCantFindConfig)
              .Text(": ")
              .Linux(HomeFileNotOpened(home_, kToolConfigName, error).view()));
    return false;
  }
  if (int error = lines->read.number(); error != 0) {
    Fault(CheckLine().Text(ReadFailed(kPlaceReadHostConfigLine,
                                      static_cast<uint64_t>(lines->failed_line),
                                      error)));
    return false;
  }
  return true;
}

bool SetUpCheck::CheckHostConfig(const ShortText& host_config,
                                 ShortText* conferences) {
  const HostConfigRead read = ReadHostConfig(text_, host_config.view());
  if (int error = read.opened.status.number(); error != 0) {
    Fault(
        CheckLine()
            .Text("host configuration: ")
            .Text(kConfigIncorrect)
            .Text(" ")
            .Linux(
                HostConfigNotOpened(files_, host_config.view(), error).view()));
    return false;
  }
  if (int error = read.read.number(); error != 0) {
    Fault(CheckLine().Text(ReadFailed(kPlaceReadConferenceLine,
                                      static_cast<uint64_t>(read.failed_line),
                                      error)));
    return false;
  }
  *conferences = read.conference_file;
  Ok(CheckLine()
         .Text("host configuration ")
         .Linux(FileName(host_config.view()).view())
         .Text(" (line ")
         .Number(kHostConfigLine)
         .Text(" of ")
         .Text(kToolConfigName)
         .Text(") is ")
         .Linux(Absolute(read.opened.linux_path)));
  return true;
}

bool SetUpCheck::CheckConferenceFile(const ShortText& host_config,
                                     const ShortText& conferences) {
  HostOpen opened = conference_file_.OpenHost(conferences.view());
  const std::string& tried = opened.linux_path;
  CheckLine line;
  line.Text("conference file ")
      .Host(FileName(conferences.view()).view())
      .Text(" (")
      .Text(ConferenceFileOrigin(
          CheckLine().Linux(FileName(host_config.view()).view()).text()))
      .Text(")");
  if (int error = opened.status.number(); error != 0) {
    if (!tried.empty()) line.Text(", tried as ").Linux(Absolute(tried));
    Fault(line.Text(": ").Text(HostReason(conferences.view(), error)));
    return false;
  }
  conference_file_size_ = files_.Inspect(tried).size;
  const uint64_t records = ConferenceRecords(conference_file_size_);
  Ok(line.Text(" is ")
         .Linux(Absolute(tried))
         .Text(", ")
         .Number(records)
         .Text(Records(records)));
  conference_file_path_ = std::move(opened.linux_path);
  return true;
}

void SetUpCheck::CheckSelection() {
  if (int error = text_.Open(kSelectionName).number(); error != 0) {
    Fault(CheckLine()
              .Text(kCantFindSelection)
              .Text(": ")
              .Linux(HomeFileNotOpened(home_, kSelectionName, error).view()));
    return;
  }
  // MASTER.DAT is read as a run reads it: up to its end, or to the first
  // line past the conference file's last record that selects, where a run
  // ends.
  const WalkFiles walk{
      files_, text_,
      ConferenceSource{files_, conference_file_, conference_file_path_, home_},
      area_file_, &settings_};
  WalkConferences(walk, *this);
  (void)text_.Close();
  if (table_) ShowConferenceTable();
  if (selection_at_end_ && conferences_walked_ == 0) {
    Warn(CheckLine().Text(
        "MASTER.DAT selects no conference: a run archives an empty list"));
  }
}

void SetUpCheck::ShowConferenceTable() {
  ConferenceTable& table = *table_;
  ReadConferenceNames(&table, conference_file_);
  for (const ConferenceTableRow& row : table.rows) Ok(ConferenceTableLine(row));
  if (CheckLine rest = ConferenceTableRest(table); !rest.text().empty()) {
    Ok(rest);
  }
  // A failed read is the walk's to report.
  if (!table.selection_read || table.lines >= table.records) return;
  const uint64_t missing = table.records - table.lines;
  CheckLine line;
  line.Text("MASTER.DAT has ")
      .Number(table.lines)
      .Text(table.lines == 1 ? " line" : " lines")
      .Text(" for the conference file's ")
      .Number(table.records)
      .Text(Records(table.records))
      .Text(": record ")
      .Number(table.lines);
  if (table.lines < table.rows.size()) {
    line.Text(" (")
        .HostName(table.rows[table.lines].name.bytes.view())
        .Text(")");
  }
  line.Text(missing == 1 ? " has no line" : " and ")
      .Text(missing == 1 ? "" : std::to_string(missing - 1))
      .Text(missing == 1 ? ""
                         : (missing == 2 ? " more record have no line"
                                         : " more records have no line"))
      .Text(", so no run selects ")
      .Text(missing == 1 ? "it" : "them");
  Warn(line);
}

void SetUpCheck::Selection(const SelectionRead& line) {
  if (!table_) table_.emplace(conference_file_size_);
  NoteSelectionLine(&*table_, line);
  if (int error = line.status.number(); error != 0) {
    // The test for the end reads the line as much as the read does.
    Fault(CheckLine().Text(
        ReadFailed(kPlaceReadSelectionLine, line.line, error)));
    PastLines();
    return;
  }
  if (line.at_end) {
    selection_at_end_ = true;
    PastLines();
    return;
  }
  if (line.line > ReadableConferenceRecords(conference_file_size_)) {
    if (line.selects) {
      selected_past_ = line.line;
      PastLines();
    } else {
      ++past_;
    }
    return;
  }
  std::string_view text = line.text.view();
  if (line.line == 1 && text.starts_with(kByteOrderMark)) {
    // An editor's mark, which a run takes as part of the line.
    text.remove_prefix(kByteOrderMark.size());
    CheckLine warning;
    warning.Text(
        "MASTER.DAT starts with a byte-order mark (EF BB BF), which a run "
        "takes as part of line 1");
    if (Selects(text) || LooksMeantToSelect(text)) {
      warning.Text(": ");
      QuotedSelectionLine(warning, text)
          .Text(" after it does not select conference record 0");
    }
    Warn(warning.Text("; save MASTER.DAT without it"));
    return;
  }
  if (LooksMeantToSelect(text)) {
    CheckLine warning;
    warning.Text("MASTER.DAT line ").Number(line.line).Text(": ");
    QuotedSelectionLine(warning, text)
        .Text(" does not select conference record ")
        .Number(line.line - 1)
        .Text("; only a line of \"1\" alone does");
    Warn(warning);
  }
}

void SetUpCheck::PastLines() {
  if (past_ == 0) return;
  const uint64_t records = ReadableConferenceRecords(conference_file_size_);
  CheckLine line;
  line.Text("MASTER.DAT has ")
      .Number(past_)
      .Text(past_ == 1 ? " line" : " lines")
      .Text(" past the conference file's ")
      .Number(records)
      .Text(Records(records));
  if (selected_past_ != 0) {
    line.Text(" before line ")
        .Number(selected_past_)
        .Text(", where a run stops");
  }
  Warn(line);
  past_ = 0;
}

// "conference (MASTER.DAT line 1, record 0): ..."
CheckLine ConferenceAt(const WalkedConference& conference) {
  CheckLine at;
  at.Text("MASTER.DAT line ")
      .Number(conference.line)
      .Text(", record ")
      .Number(conference.index);
  return at;
}

void SetUpCheck::ConferenceNotRead(const WalkedConference& conference,
                                   FileStatus status) {
  CheckLine line;
  line.Text("conference (").Text(ConferenceAt(conference).text()).Text("): ");
  if (status.number() == kErrorEndOfFile) {
    const uint64_t records = ConferenceRecords(conference_file_size_);
    Fault(line.Text("beyond the end of the conference file, which holds ")
              .Number(records)
              .Text(Records(records))
              .Text("; a run ends with ")
              .Text(RunTimeErrorHeading(status.number())));
  } else {
    Fault(
        line.Text("reading the record failed: ").Text(Reason(status.number())));
  }
}

bool SetUpCheck::Conference(const WalkedConference& conference,
                            ConferenceStep step) {
  FileStatus read;
  switch (step) {
    case ConferenceStep::kSought:
      ++conferences_walked_;
      read = conference.sought;
      break;
    case ConferenceStep::kNamed:
      read = conference.name.status;
      break;
    case ConferenceStep::kAreaFileOpened:
      read = conference.area_file_path.status;
      break;
  }
  if (!read) {
    ConferenceNotRead(conference, read);
    // A run ends at the record; past the conference file's records the
    // check does too, and reads MASTER.DAT no further.
    return conference.line <= ReadableConferenceRecords(conference_file_size_);
  }
  if (step != ConferenceStep::kAreaFileOpened) return true;

  // "conference SYSOPS (MASTER.DAT line 1, record 0): area file ..."
  const std::string_view area_file = conference.area_file_path.bytes.view();
  CheckLine where;
  where.Text("conference ")
      .HostName(conference.name.bytes.view())
      .Text(" (")
      .Text(ConferenceAt(conference).text())
      .Text("): area file ");
  Detail shown;
  shown.Name(area_file);
  if (shown.view().empty()) {
    Fault(where.Text("name is empty: ").Text(kAreaFileNotFound));
    return true;
  }
  where.HostName(area_file);
  const std::string& tried = conference.area_file.linux_path;
  if (int error = conference.area_file.status.number(); error != 0) {
    if (!tried.empty()) where.Text(", tried as ").Linux(Absolute(tried));
    Fault(where.Text(": ")
              .Text(HostReason(area_file, error))
              .Text("; a run ends with ")
              .Text(kAreaFileNotFound));
    return true;
  }
  Ok(where.Text(" is ").Linux(Absolute(tried)));
  return true;
}

void SetUpCheck::Area(const WalkedConference& conference,
                      const WalkedArea& area) {
  if (area.area_name.whole) return;
  ++areas_;
  Fault(CheckLine()
            .Text("area record ")
            .Number(area.index)
            .Text(" of conference ")
            .HostName(conference.name.bytes.view())
            .Text(": ")
            .HostName(area.listing_path.bytes.view())
            .Text(": the record is cut short in its area name, a run "
                  "leaves its line open and adds no listing for it"));
}

void SetUpCheck::AreaLeftOut(const WalkedConference& conference,
                             const WalkedArea& area) {
  skips_matched_.insert(area.left_out_by);
  Ok(CheckLine()
         .Text("area ")
         .HostName(area.area_name.bytes.view())
         .Text(" (conference ")
         .HostName(conference.name.bytes.view())
         .Text(", area record ")
         .Number(area.index)
         .Text("): ")
         .HostName(area.listing_path.bytes.view())
         .Text(" left out by MASTER.INI line ")
         .Number(static_cast<uint64_t>(area.left_out_by)));
}

void SetUpCheck::Listing(const WalkedConference& conference,
                         const WalkedArea& area, ByteFile& listing_file,
                         const HostOpen& opened) {
  ++areas_;
  // "area Uploads (conference SYSOPS, area record 0): C:\PCB\UP.LST is
  // /srv/bbs/c/PCB/UP.LST, 1234 bytes"; what a check adds of how the name
  // was found goes at the end. The listing is closed again unread, so no
  // time of the file changes, unless a key of the lists is on: a run then
  // reads its lines, and so does the check (", 4 file lines").
  const std::string_view listing = area.listing_path.bytes.view();
  CheckLine line;
  line.Text("area ")
      .HostName(area.area_name.bytes.view())
      .Text(" (conference ")
      .HostName(conference.name.bytes.view())
      .Text(", area record ")
      .Number(area.index)
      .Text("): ");
  Detail stored;
  stored.Name(listing);
  if (stored.view().empty()) {
    line.Text("a listing of an empty name");
  } else {
    line.HostName(listing);
  }
  const std::string& tried = opened.linux_path;
  if (int error = opened.status.number(); error != 0) {
    ++listings_failed_;
    if (!tried.empty()) line.Text(", tried as ").Linux(Absolute(tried));
    Fault(line.Text(": ")
              .Text(HostReason(listing, error))
              .Text("; a run shows ")
              .Text(kListingNotOpened));
    return;
  }
  ++listings_opened_;
  FileFacts facts = files_.Inspect(tried);
  listing_bytes_ += facts.size;
  line.Text(" is ")
      .Linux(Absolute(tried))
      .Text(", ")
      .Number(facts.size)
      .Text(facts.size == 1 ? " byte" : " bytes");
  // With the lists' keys on, a run reads each listing's lines: the check
  // counts its file lines as the run's parser finds them.
  bool no_file_line = false;
  bool no_dates = false;
  if (settings_.AnyListSetting()) {
    const ListingLineCount count = CountFileLines(listing_file);
    if (count.error != 0) {
      Fault(line.Text(": ")
                .Text(Reason(count.error))
                .Text(" in a read of it; a run stops there"));
      return;
    }
    line.Text(", ")
        .Number(count.file_lines)
        .Text(count.file_lines == 1 ? " file line" : " file lines");
    no_file_line = count.file_lines == 0 && facts.size > kNoFileLineWarnSize;
    // A run finds no date in it to take a new file by.
    no_dates =
        settings_.new_files_days > 0 && count.file_lines == 0 && facts.size > 0;
  }
  if (opened.last_resort) {
    // A run copies it, but the emulator's DOS view holds no such name: the
    // host itself would not open it.
    Warn(
        line.Text(", found only by the last-resort lookup: the emulator "
                  "shows no file of that name"));
    return;
  }
  if (no_file_line || no_dates) {
    if (no_file_line) {
      line.Text(
          ": no line of it is a file line (NAME SIZE MM-DD-YY ...), so the "
          "lists' totals count none of its files");
    }
    if (no_dates) {
      line.Text(no_file_line ? "; " : ": ")
          .Text("its dates cannot be read: nothing of it goes into ")
          .Text(ListNamesOf(settings_.new_files_name).file.view());
    }
    Warn(line);
    return;
  }
  Ok(line);
}

void SetUpCheck::CheckArchiver(const ShortText& archiver) {
  // Tested as stage 2 tests it: the whole line, opened as a text file.
  CheckLine line;
  line.Text("archiver ");
  FileName name(archiver.view(), FileName::kMaxWholeSize);
  CheckLine origin;
  origin.Text("line ").Number(kArchiverLine).Text(" of ").Text(kToolConfigName);
  if (name.empty()) {
    Fault(line.Text(origin.text()).Text(" is empty: ").Text(kConfigIncorrect));
    return;
  }
  line.Linux(name.view()).Text(" (").Text(origin.text()).Text(")");
  if (int error = text_.Open(archiver.view(), /*whole_name=*/true).number();
      error != 0) {
    Fault(line.Text(": ")
              .Text(Reason(error))
              .Text("; a run ends with ")
              .Text(kConfigIncorrect));
    return;
  }
  (void)text_.Close();
  FileFacts facts = files_.Inspect(std::string(name.view()));
  if (!facts.regular) {
    Fault(line.Text(": not a regular file, so it cannot be started"));
  } else if (!facts.may_execute) {
    Fault(line.Text(": the running user may not execute it"));
  } else {
    Ok(line.Text(": a regular file the running user may execute"));
  }
  // The archiver the install gives packs with Info-ZIP's zip, which it
  // finds on the PATH.
  const std::string_view path = name.view();
  const size_t slash = path.rfind('/');
  if (path.substr(slash == std::string_view::npos ? 0 : slash + 1) ==
      "oqlst-zip") {
    CheckZipOnPath();
  }
}

void SetUpCheck::CheckZipOnPath() {
  std::string path;
  CheckLine line;
  line.Text("zip (which oqlst-zip runs)");
  if (!process_.EnvironmentValue("PATH", &path)) {
    // What the shell of oqlst-zip (Debian's dash) searches without one.
    path = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
    line.Text(" (no PATH is set: ").Text(path).Text(")");
  }
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string directory = path.substr(start, end - start);
    // An empty entry is the working directory, the home.
    if (directory.empty()) directory = ".";
    const std::string candidate = directory + "/zip";
    const FileFacts facts = files_.Inspect(candidate);
    if (facts.regular && facts.may_execute) {
      Ok(line.Text(" is ").Linux(Absolute(candidate)));
      return;
    }
    start = end + 1;
  }
  Fault(line.Text(": no executable zip on the PATH a run passes on (")
            .Linux(path)
            .Text("); a run ends with ")
            .Text(kArchiverFailed)
            .Text(" (install zip)"));
}

void SetUpCheck::CheckFreeSpace() {
  uint64_t free_bytes = 0;
  if (!files_.FreeSpace(".", &free_bytes)) return;
  // master.lst, and the archive of it beside it, which is at most about as
  // big.
  const uint64_t needed = listing_bytes_ * 2;
  if (free_bytes >= needed) return;
  Warn(CheckLine()
           .Text("home: ")
           .Number(free_bytes)
           .Text(" bytes free on its file system, less than twice the ")
           .Number(listing_bytes_)
           .Text(" bytes of the selected listings (master.lst and ")
           .Text(kArchiveName)
           .Text(" beside it); a run may end with ")
           .Text(RunTimeErrorHeading(kErrorShortWrite)));
}

}  // namespace

CheckLine ConferenceTableLine(const ConferenceTableRow& row) {
  CheckLine line;
  line.Text("MASTER.DAT line ").Number(row.record + 1);
  if (!row.has_line) line.Text(" (missing)");
  line.Text(", record ").Number(row.record).Text(", conference ");
  if (row.name.whole) {
    line.HostName(row.name.bytes.view());
  } else {
    line.Text("(its name not read: ")
        .Text(Detail().Reason(row.name.status.number()).view().substr(2))
        .Text(")");
  }
  return line.Text(row.selected ? ": selected" : ": not selected");
}

CheckLine ConferenceTableRest(const ConferenceTable& table) {
  CheckLine line;
  if (table.records <= kConferenceTableRows) return line;
  const uint64_t more = table.records - kConferenceTableRows;
  return line.Text("records ")
      .Number(kConferenceTableRows)
      .Text(" to ")
      .Number(table.records - 1)
      .Text(": ")
      .Number(more)
      .Text(" more, ")
      .Number(table.more_selected)
      .Text(" of them selected");
}

// Adds the text unchanged, so it is meant for the program's own words; bytes out of files go
// through Host, HostName or Linux. Each of these returns the line itself, which lets the calls be
// chained.
CheckLine& CheckLine::Text(std::string_view text) {
  text_ += text;
  return *this;
}

// Printable ASCII is added as it is. The blank, the control bytes, 0x7F and everything above go
// through Cp437Glyph, so no raw control byte is copied from the input.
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
  field = StoredField(field);
  bool quoted = !field.empty() && field.front() == ' ';
  if (quoted) text_ += '"';
  Host(field);
  if (quoted) text_ += '"';
  return *this;
}

// Each control byte becomes '?', so a newline in a path cannot split a finding over two lines.
// Quotes make a blank at either end visible.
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
  // The marks are all padded to eight characters so that the texts line up. Warnings and faults
  // are counted for Finish, ok lines are not.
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
  // Each finding goes out as soon as it is made; only the two counts are kept.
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
  // Warnings do not take this promise away, because only faults are held to stop or spoil a run.
  if (faults_ == 0) {
    line.Text("; a run would go through");
  }
  // The summing-up is no fault of its own: it is written as one.
  std::string text = faults_ > 0 ? "FAULT   " : "ok      ";
  text += line.text();
  text += '\n';
  process_->WriteStandardOutput(text.data(), text.size());
  // No faults and three warnings still give 0; a single fault gives kCheckFaultStatus.
  return faults_ > 0 ? kCheckFaultStatus : 0;
}

int RunCheck(FileSystem& file_system, Process& process, const HomePath& home,
             bool found_home) {
  // One object serves one check, as its counts start at 0 and are never set back. The file system
  // and the process are only referred to and must outlive the call.
  SetUpCheck check(file_system, process, home, found_home);
  return check.Run();
}

}  // namespace oqlst
