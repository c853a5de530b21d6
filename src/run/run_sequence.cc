#include "run/run_sequence.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_stage.h"
#include "config/drive_config.h"
#include "config/settings.h"
#include "config/tool_config.h"
#include "console/console.h"
#include "fileio/dos_name_resolver.h"
#include "fileio/file_layer.h"
#include "fileio/run_time_error.h"
#include "host/host_records.h"
#include "masterlist/master_list_places.h"
#include "masterlist/master_list_walk.h"
#include "platform/error_numbers.h"
#include "run/arguments.h"
#include "run/check_mode.h"
#include "run/home_lock.h"
#include "run/home_owner.h"
#include "run/lost_listings.h"
#include "run/master_list_check.h"
#include "run/run_log.h"
#include "run/run_places.h"
#include "run/run_state.h"
#include "runstate/fatal_exit.h"
#include "runstate/home_directory.h"
#include "webpage/page_file.h"
#include "webpage/web_page.h"

namespace oqlst {
namespace {

// The title row: exactly one screen row wide, so that the cursor wraps to
// row 2 after it and the line end leaves row 2 empty.
constexpr std::string_view kBanner =
    "  OQLST 1.0  -  Master List builder for the file areas of your BBS    "
    "          ";
static_assert(kBanner.size() == 80);

constexpr int kLightGrey = 7;
constexpr int kBlack = 0;
constexpr int kBrightWhite = 15;
constexpr int kBlue = 1;

void DrawBanner(Console& console) {
  console.SetTextColour(kLightGrey);
  console.SetBackgroundColour(kBlack);
  console.ClearWindow();
  console.SetTextColour(kBrightWhite);
  console.SetBackgroundColour(kBlue);
  console.WriteText(kBanner);
  console.EndLine();
  console.SetTextColour(kLightGrey);
  console.SetBackgroundColour(kBlack);
}

// The program's own path cut at the home tag. Without its own path (no
// /proc, or one longer than a path can be) the run has no home: `found` is
// then false, and the run must not fall back on the current directory.
// `path` (when given) gets the own path.
HomePath FindHomeDirectory(Process& process, bool* found,
                           std::string* path = nullptr) {
  char own_path[HomePath::kMaxSize + 1];
  *found = process.OwnPath(own_path, sizeof(own_path));
  if (!*found) return HomePath();
  if (path != nullptr) *path = own_path;
  return HomeDirectoryFromPath(own_path);
}

// A failure's words name the path tried, and when it is no directory
// (what a program file of another name leaves) the home rule; or they say
// that the program has no path of its own.
void EnterHomeDirectory(RunState& run, bool found, std::string_view rule) {
  if (!found) {
    RunTimeError error{kErrorPathNotFound, kPlaceChangeToHome};
    error.note = "the system gave no path of the program file";
    throw error;
  }
  if (int number =
          run.files->ChangeDirectory(run.home_directory.view()).number();
      number != 0) {
    RunTimeError error{number, kPlaceChangeToHome};
    error.path = run.home_directory.view();
    if (number == kErrorPathNotFound) error.note = rule;
    throw error;
  }
}

// The screen the program expects is 25 rows tall; on a shorter terminal
// the window ends at its last row, so that the banner stays.
constexpr int kScreenRows = 25;
int WindowBottom(const Console& console) {
  return std::min(kScreenRows, console.screen().rows());
}

// Ends the run with "ERROR: the web page cannot be written" and a detail
// line naming the page and the reason.
[[noreturn]] void PageNotWritten(Console& console, const HomePath& home,
                                 const PageFile& page,
                                 const PageFileFailure& failure) {
  Detail detail;
  detail.LinuxFile(home, page.path());
  if (failure.number != 0) {
    detail.Reason(failure.number);
  } else {
    detail.Text(": ").Text(failure.words);
  }
  FatalExit(console, kWebPageNotWritten, detail, /*pause=*/false);
}

// The page's "made" line: "2026-12-30 23:15".
std::string MadeAt(const LocalTime& now) {
  char text[32];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d", now.year,
                now.month, now.day, now.hour, now.minute);
  return text;
}

// Creates the list `name` in the home, empty (see ByteFile::Create). A
// second name (a run killed while its archiver worked leaves one) stops
// no run: the name goes to a new file, and the log says so.
void CreateList(RunState& run, ByteFile& list, std::string_view name,
                const Place& place) {
  uint64_t replaced_names = 0;
  if (FileStatus created = list.Create(name, &replaced_names); !created) {
    RunTimeError error{created.number(), place};
    error.about = " in " + std::string(run.home_directory.view());
    if (error.number == kErrorAccessDenied) error.note = HomeOwnerNote(run);
    throw error;
  }
  if (replaced_names > 1) LogListRenamed(run, name, replaced_names);
}

// The run, step by step, from the banner to the archiver. Returns at the
// normal end; every other ending is thrown. `found_home` tells whether the
// program found its own path, `own_path`.
void RunSequence(RunState& run, bool found_home, std::string_view own_path) {
  Console& console = *run.console;
  LogRunStart(run);
  DrawBanner(console);
  const std::string home_rule = HomeRuleWords(own_path, run.home_directory);
  EnterHomeDirectory(run, found_home, home_rule);
  RequireToolConfig(*run.files, console, run.home_directory, home_rule);
  RefuseRootInOthersHome(run);
  LockHome(run);
  RefuseOtherCaseList(run, kMasterListName);
  CreateList(run, run.master_list, kMasterListName, kPlaceCreateMasterList);
  ReadDriveTable(*run.files, console, run.home_directory);
  const Settings settings =
      ReadSettings(*run.files, console, run.home_directory);
  if (settings.new_files_days > 0) {
    // Created, refused and named as master.lst is.
    run.new_files_names = ListNamesOf(settings.new_files_name);
    const std::string_view name = run.new_files_names.file.view();
    RefuseOtherCaseList(run, name);
    CreateList(run, run.new_files_list, name, kPlaceCreateNewFilesList);
  }

  // Stage 1: configuration, then the walk.
  const ShortText host_config_path =
      ReadHostConfigPath(run.text, console, run.home_directory);
  const ShortText conference_file =
      LocateConferenceFile(run.text, *run.files, console, run.home_directory,
                           host_config_path.view());
  console.SetWindow(1, 2, 80, WindowBottom(console));
  console.EndLine();
  console.WriteText("Stage 1 - Reading ");
  console.WriteText(conference_file.view());
  console.EndLine();
  run.conference_file_path =
      OpenConferenceFile(run.conference_file, *run.files, run.home_directory,
                         conference_file.view(), host_config_path.view());
  OpenSelection(run.text, console, run.home_directory);
  const WalkFiles walk{
      *run.files, run.text,
      ConferenceSource{*run.files, run.conference_file,
                       run.conference_file_path, run.home_directory},
      run.area_file, &settings};
  // The web page is written beside the master list as the walk goes, and
  // published only once MASTER.ZIP is made; a run that ends before leaves
  // the old page (the page file's destructor removes the new one).
  std::optional<PageFile> page_file;
  std::optional<WebPage> page;
  const LocalTime now = run.process->Now();
  if (!settings.web_page.empty()) {
    page_file.emplace(*run.files, *run.process, settings.web_page);
    if (PageFileFailure failure = page_file->Open(); failure.failed()) {
      PageNotWritten(console, run.home_directory, *page_file, failure);
    }
    page.emplace(
        [&page_file](std::string_view bytes) {
          return page_file->Write(bytes);
        },
        PageOptions{MadeAt(now), settings.new_files_days > 0});
  }
  BuildMasterList(walk, run.master_list, console, run.listings, now,
                  run.new_files_list.is_open() ? &run.new_files_list : nullptr,
                  page ? &*page : nullptr);
  CloseConferenceFile(run.conference_file);
  CloseSelection(run.text);
  CheckIo(run.master_list.Close(), kPlaceCloseMasterList);
  if (run.new_files_list.is_open()) {
    CheckIo(run.new_files_list.Close(), kPlaceCloseNewFilesList);
  }
  CheckListingsAdded(run.listings, *run.files, console);

  // Stage 2.
  console.ClearWindow();
  console.EndLine();
  console.WriteText("Stage 2 - Compres Master List");
  console.EndLine();
  RunArchiveStage(
      run.text, *run.files, console, *run.process, run.lock_record.view(),
      run.new_files_names.file.empty() ? nullptr : &run.new_files_names);
  ShowLostListings(run);
  if (page) {
    const bool written = page->Finish();
    PageFileFailure failure = page_file->Publish();
    if (!written && !failure.failed()) failure.number = kErrorShortWrite;
    if (failure.failed()) {
      PageNotWritten(console, run.home_directory, *page_file, failure);
    }
  }
}

// A full disk (error 101, a file-size limit too) in a write of a list
// leaves no part of one, which would keep the disk full: master.lst and
// the new-files list, which the walk writes together, are closed and
// deleted, each only while its name still names the file the run created
// (see FileSystem::Delete), and the words say so.
bool IsPlace(const Place& place, const Place& other) {
  return place.segment == other.segment && place.offset == other.offset;
}
void DeletePartialLists(RunState& run, RunTimeError& error) {
  // Only the copy and the closes of the lists write them.
  if (error.number != kErrorShortWrite ||
      !(IsPlace(error.place, kPlaceCopyListing) ||
        IsPlace(error.place, kPlaceCloseMasterList) ||
        IsPlace(error.place, kPlaceCloseNewFilesList))) {
    return;
  }
  if (run.master_list.is_open()) (void)run.master_list.Close();
  if (run.new_files_list.is_open()) (void)run.new_files_list.Close();
  bool deleted = run.files->DeleteFile(kMasterListName).ok();
  if (!run.new_files_names.file.empty() &&
      run.files->DeleteFile(run.new_files_names.file.view()).ok()) {
    error.note =
        deleted
            ? "the partial master.lst and " +
                  std::string(run.new_files_names.file.view()) + " are deleted"
            : "the partial " + std::string(run.new_files_names.file.view()) +
                  " is deleted";
    return;
  }
  if (deleted) error.note = "the partial master.lst is deleted";
}

// The report on standard output, then the same in words on standard
// error.
void ReportRunTimeError(const RunTimeError& error, const Console& console,
                        Process& process) {
  char report[kReportSize];
  size_t size = FormatRunTimeErrorReport(error.number, error.place, report);
  process.WriteStandardOutput(report, size);
  // On a terminal, standard error is most likely the same screen: the
  // words start a line of their own.
  const ScreenModel& screen = console.screen();
  if (console.has_terminal() &&
      screen.cursor_column() != screen.window().left) {
    process.WriteStandardError("\n", 1);
  }
  std::string words = RunTimeErrorWords(error);
  process.WriteStandardError(words.data(), words.size());
}

}  // namespace

int RunProgram(const Platform& platform,
               std::span<const char* const> arguments) {
  ArgumentRequest request = ReadArguments(arguments);
  if (request == ArgumentRequest::kCheck) {
    bool found_home = false;
    HomePath home = FindHomeDirectory(*platform.process, &found_home);
    return RunCheck(*platform.file_system, *platform.process, home, found_home);
  }
  if (request != ArgumentRequest::kRun) {
    char own_path[HomePath::kMaxSize + 1];
    platform.process->OwnPath(own_path, sizeof(own_path));
    return AnswerArguments(request, arguments, own_path, *platform.process);
  }

  // The console is the file layer's hook.
  Console console(platform.console_device);
  DosNameResolver host_names(platform.file_system);
  FileLayer files(platform.file_system, &console, &host_names);
  console.EndRunOnBreak();
  bool found_home = false;
  std::string own_path;
  RunState run(&files, &console, platform.process,
               FindHomeDirectory(*platform.process, &found_home, &own_path));
  try {
    RunSequence(run, found_home, own_path);
    console.Finish();
    // The archive is made; a night that lost listings says so.
    int status = run.listings.failed > 0 ? kLostListingsStatus : 0;
    LogRunOutcome(run, status);
    return status;
  } catch (const RunEnd& end) {
    console.Finish();
    LogRunOutcome(run, end.exit_status);
    return end.exit_status;
  } catch (RunTimeError& error) {
    DeletePartialLists(run, error);
    console.Finish();
    ReportRunTimeError(error, console, *platform.process);
    int status = error.number & 0xFF;
    LogRunOutcome(run, status);
    return status;
  }
}

}  // namespace oqlst
