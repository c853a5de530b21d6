#include "run/run_sequence.h"

#include <string_view>

#include "archive/archive_stage.h"
#include "config/drive_config.h"
#include "config/tool_config.h"
#include "console/console.h"
#include "console/cp437.h"
#include "fileio/dos_name_resolver.h"
#include "fileio/file_layer.h"
#include "fileio/place_codes.h"
#include "fileio/run_time_error.h"
#include "host/host_records.h"
#include "masterlist/conference_walk.h"
#include "run/fatal_exit.h"
#include "run/home_directory.h"
#include "run/run_state.h"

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

void EnterHomeDirectory(RunState& run) {
  char own_path[1024];
  run.process->OwnPath(own_path, sizeof(own_path));
  run.home_directory = HomeDirectoryFromPath(own_path);
  run.files->ChangeDirectory(run.home_directory.view());
  CheckIo(*run.files, kPlaceChangeToHome);
}

// The run, step by step, from the banner to the archiver, which ends it.
[[noreturn]] void RunSequence(RunState& run) {
  Console& console = *run.console;
  console.BreakOff();
  DrawBanner(console);
  EnterHomeDirectory(run);

  run.master_list.Create(kMasterListName);
  CheckIo(*run.files, kPlaceCreateMasterList);
  ReadDriveTable(run);

  // Stage 1: configuration, then the walk.
  ReadHostConfigPath(run);
  LocateConferenceFile(run);
  console.SetWindow(1, 2, 80, 25);
  console.EndLine();
  console.WriteText("Stage 1 - Reading ");
  console.WriteText(run.working_line.view());
  console.EndLine();
  OpenConferenceFile(run);
  OpenSelection(run);
  WalkConferences(run);
  CloseConferenceFile(run);
  CloseSelection(run);
  run.master_list.Close();
  CheckIo(*run.files, kPlaceCloseMasterList);

  // Stage 2.
  console.ClearWindow();
  console.EndLine();
  console.WriteText("Stage 2 - Compres Master List");
  console.EndLine();
  RunArchiveStage(run);
}

}  // namespace

int RunProgram(const Platform& platform) {
  FileLayer files(platform.file_system, nullptr);
  Console console(platform.console_device, &files.error());
  files.set_hook(&console);
  DosNameResolver host_names(platform.file_system, &Cp437Glyph);
  files.set_resolver(&host_names);
  RunState run(&files, &console, platform.process);
  try {
    RunSequence(run);
  } catch (const RunEnd& end) {
    console.Finish();
    return end.exit_status;
  } catch (const RunTimeError& error) {
    console.Finish();
    char report[kReportSize];
    size_t size = FormatRunTimeErrorReport(error.number, error.place, report);
    platform.process->WriteStandardOutput(report, size);
    return error.number & 0xFF;
  }
}

}  // namespace oqlst
