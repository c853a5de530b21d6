#ifndef OQLST_TESTS_SUPPORT_WHOLE_RUN_H_
#define OQLST_TESTS_SUPPORT_WHOLE_RUN_H_

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "run/run_sequence.h"
#include "support/host_fixture.h"

namespace oqlst {

// The whole program run once on fakes: its own file is /home/OQLST, the
// host is laid out below /home, `arm` may then set faults, and the
// archiver succeeds, noting the master list it was given and what the
// console had sent by then. Without a terminal the log shows the screen row
// by row. With `has_timer` the console device has a timer that never fires,
// so output is held until the run sends it itself. `arm_process` may
// script the process (ids, stamps) before the run.
struct WholeRun {
  explicit WholeRun(const HostFixture& host,
                    const std::function<void(FakeFileSystem&)>& arm = {},
                    bool has_terminal = false, bool has_timer = false,
                    const std::function<void(FakeProcess&)>& arm_process = {}) {
    console_device.set_has_terminal(has_terminal);
    console_device.set_has_timer(has_timer);
    host.WriteTo(file_system, "/home");
    if (arm) arm(file_system);
    if (arm_process) arm_process(process);
    process.set_program([this](const FakeProgramRun& run) {
      lock_at_archiver = file_system.Contents("/home/MASTER.LCK");
      // The master list as the first archiver, MASTER.ZIP's, found it.
      if (!archived) archived_list = file_system.Contents("/home/master.lst");
      archived = true;
      if (run.argv.size() > 2) {
        std::string file = "/home/";
        for (char c : run.argv[2]) file += static_cast<char>(std::tolower(c));
        archived_lists[run.argv[2]] = file_system.Contents(file);
      }
      log_at_archiver = console_device.log();
      timer_at_archiver = console_device.HasTimer();
    });
    status = RunProgram({&file_system, &console_device, &process});
  }

  // The screen's rows in the log, between the line that opens the log and
  // the one that closes it with the run's status (both must be there).
  std::vector<std::string> LogRows() const {
    std::vector<std::string> rows = SplitLog(console_device.log());
    std::string closing =
        "OQLST 1.0 ended with status " + std::to_string(status) + ": ";
    if (rows.size() < 2 || !rows.front().starts_with("OQLST 1.0 started ") ||
        !rows.back().starts_with(closing)) {
      ADD_FAILURE() << "the log lacks its opening or closing line:\n"
                    << console_device.log();
      return rows;
    }
    return std::vector<std::string>(rows.begin() + 1, rows.end() - 1);
  }
  bool ListExists() const { return file_system.Exists("/home/master.lst"); }
  std::string List() const { return file_system.Contents("/home/master.lst"); }

  FakeFileSystem file_system;
  FakeConsoleDevice console_device;
  FakeProcess process{&file_system};
  bool archived = false;
  std::string archived_list;
  // Each list an archiver was given (its argument, "NEWFILES.LST"), as the
  // file of its name in the home held then.
  std::map<std::string, std::string> archived_lists;
  std::string log_at_archiver;
  bool timer_at_archiver = false;
  std::string lock_at_archiver;
  int status = -1;
};

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_WHOLE_RUN_H_
