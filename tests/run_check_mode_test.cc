// OQLST --check on fakes: what each line says of a home, and that it
// writes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "run/check_mode.h"
#include "run/run_sequence.h"
#include "runstate/fatal_exit.h"
#include "support/e2e_support.h"
#include "support/host_fixture.h"
#include "support/whole_run.h"

namespace oqlst {
namespace {

// The keys MASTER.INI takes, as its detail lines name them.
const std::string kKeysTaken =
    "skip, headings, totals, header, footer, conference-heading-template, "
    "area-heading-template, area-footer-template, conference-footer-template, "
    "new-files, new-files-name, web-page";

using Lines = std::vector<std::string>;

// The program checked once on fakes: its own file is /home/OQLST, the
// host below /home; `arm` may then change the host's files.
struct CheckRun {
  // The order of the steps matters: the host's files must exist before arm can delete or re-own
  // them, and the calls are cleared last before the run, so that the list holds only what the
  // check itself did.
  explicit CheckRun(const HostFixture& host,
                    const std::function<void(FakeFileSystem&)>& arm = {},
                    const std::function<void(FakeProcess&)>& prepare = {}) {
    host.WriteTo(file_system, "/home");
    // The file contents carry no execute permission, so it is given here. Only PACK gets it; a
    // case with another archiver has to grant it in its own arm.
    file_system.SetExecutable("/home/PACK");
    if (arm) arm(file_system);
    if (prepare) prepare(process);
    // Without this, set-up work such as a Delete in arm could be taken for a write by the check
    // and fail ExpectNothingWritten.
    file_system.ClearCalls();
    const char* check[] = {"--check"};
    status = RunProgram({&file_system, &console_device, &process}, check);
  }

  // Returns the lines by value, so they can be kept after the CheckRun they came from is gone.
  Lines Output() const { return SplitLog(process.standard_output()); }

  FakeFileSystem file_system;
  FakeConsoleDevice console_device;
  // Takes the address of file_system, so it must stay declared below it: members are made in the
  // order of their declaration.
  FakeProcess process{&file_system};
  // A value that no case expects, so a status that was never set cannot pass for a result.
  int status = -1;
};

// The base that the tests reshape. As its report shows, it has three conference records, of which
// 0 (SYSOPS) and 2 (PROGRAMMING) are selected, and three listings of 32 bytes each, 96 in all.
// PACK is only a file here; CheckRun makes it executable.
HostFixture GoodHost() {
  HostFixture host = TwoConferenceHost("/home/PACK");
  host.File("PACK", "#!/bin/sh\n");
  return host;
}

// The calls of `op` on `path` a run or a check made.
long CallsOf(const FakeFileSystem& files, FileOp op, const std::string& path) {
  const std::vector<FakeFileCall>& calls = files.calls();
  return std::count(calls.begin(), calls.end(), FakeFileCall{op, path});
}

// The faults of a report, its summing-up left out.
Lines Faults(const Lines& lines) {
  Lines faults;
  for (const std::string& line : lines) {
    if (line.starts_with("FAULT   ") && !line.starts_with("FAULT   check:")) {
      faults.push_back(line);
    }
  }
  return faults;
}

// Whatever a check finds, it changes no file and starts no program, and
// the screen is left alone.
void ExpectNothingWritten(const CheckRun& run) {
  // The operations are listed by name, so a new FileOp that changes something has to be added
  // here; otherwise a check that used it would still pass. Taking the lock counts as a write,
  // since a check may not get in the way of a run.
  for (const FakeFileCall& call : run.file_system.calls()) {
    EXPECT_TRUE(call.op != FileOp::kCreate && call.op != FileOp::kWrite &&
                call.op != FileOp::kDelete && call.op != FileOp::kLock &&
                call.op != FileOp::kCopy)
        << "a write-like call on " << call.path;
  }
  EXPECT_TRUE(run.process.runs().empty());
  EXPECT_EQ(run.console_device.terminal(), "");
  EXPECT_EQ(run.console_device.log(), "");
}

TEST(CheckModeTest, AGoodHomeGivesALineForEachThingAndStatusZero) {
  CheckRun run(GoodHost());
  EXPECT_EQ(run.status, 0);
  // Compares the whole report, so a new, missing or moved line shows up here. The table of cases
  // in the next test looks for single lines only.
  EXPECT_EQ(
      run.Output(),
      (Lines{
          "ok      home /home: the running user may create files in it",
          "ok      drives: there is no MASTER.DRV, so no DOS drive is mapped",
          "ok      host configuration host/HOST.CFG (line 3 of MASTER.CFG) "
          "is /home/host/HOST.CFG",
          "ok      conference file host/CONF.@@@ (line 31 of host/HOST.CFG "
          "plus .@@@) is /home/host/CONF.@@@, 3 records",
          "ok      conference SYSOPS (MASTER.DAT line 1, record 0): area "
          "file host/AREAS0 is /home/host/AREAS0",
          "ok      area New uploads (conference SYSOPS, area record 0): "
          "host/UPLOADS.LST is /home/host/UPLOADS.LST, 32 bytes",
          "ok      area Sysop files (conference SYSOPS, area record 1): "
          "host/SYSOP.LST is /home/host/SYSOP.LST, 32 bytes",
          "ok      conference PROGRAMMING (MASTER.DAT line 3, record 2): "
          "area file host/AREAS2 is /home/host/AREAS2",
          "ok      area C and C++ (conference PROGRAMMING, area record 0): "
          "host/CPP.LST is /home/host/CPP.LST, 32 bytes",
          "ok      MASTER.DAT line 1, record 0, conference SYSOPS: selected",
          "ok      MASTER.DAT line 2, record 1, conference SKIPPED: not "
          "selected",
          "ok      MASTER.DAT line 3, record 2, conference PROGRAMMING: "
          "selected",
          "ok      archiver /home/PACK (line 1 of MASTER.CFG): a regular "
          "file the running user may execute",
          "ok      check: 0 faults, 0 warnings, 3 areas looked at; a run "
          "would go through",
      }));
  ExpectNothingWritten(run);
}

// Each case starts from a good home and spoils one thing. The hooks act at different times: shape
// changes the host before its files are written, arm changes the written files, and prepare sets
// the process, all before the check starts. A warning leaves the status at 0; only a fault makes
// it 1.
TEST(CheckModeTest, EachFaultAndWarningHasItsLine) {
  struct Case {
    const char* what;
    // May be empty, like arm and prepare; whoever calls one has to test it first.
    std::function<void(HostFixture&)> shape;
    std::function<void(FakeFileSystem&)> arm;
    std::string line;  // a line the report must hold
    int status;
    // The default lets cases that need nothing from the process leave the member out.
    std::function<void(FakeProcess&)> prepare = {};
  };
  // The closure keeps the bare pointer, not a copy of the text, so the argument must outlive the
  // table; string literals do. The same holds for the helpers below that take a const char*.
  const auto remove = [](const char* path) {
    return [path](FakeFileSystem& fs) { fs.Delete(path); };
  };
  // The text becomes the whole of MASTER.DRV, in either of two forms: plain lines such as "C:
  // /home/host", or an emulator's configuration with an [autoexec] section. Lines in the messages
  // count from the first line of this text.
  const auto drives = [](const char* table) {
    return [table](HostFixture& host) { host.File("MASTER.DRV", table); };
  };
  const auto new_files = [](const char* settings) {
    return [settings](HostFixture& host) { host.File("MASTER.INI", settings); };
  };
  // Puts the line under test second, so it belongs to record 1, a conference that a good home does
  // not select. The "1" on either side keeps records 0 and 2 selected, so the odd line can only
  // cause a warning and the status stays 0.
  const auto selection = [](const char* line) {
    return [line](HostFixture& host) { host.Selection({"1", line, "1"}); };
  };
  // Gives names to the two user numbers, so that messages can say "root" and "bbs". Where no user
  // is added, a message falls back to the number, as "user 1000" in the MASTER.LCK test shows.
  const auto users = [](FakeFileSystem& fs) {
    fs.AddUser("root", "/root", 0);
    fs.AddUser("bbs", "/srv/bbs", kFakeUser);
  };
  // The install's archiver, and zip where PATH may find it.
  const auto oqlst_zip = [](HostFixture& host) {
    host.Config("/home/bin/oqlst-zip", "host/HOST.CFG");
    host.File("bin/oqlst-zip", "#!/bin/sh\n");
    // The literal is split because a hex escape takes every hex digit that follows it: written in
    // one piece, the E would be read as part of the escape.
    host.File("usr/bin/zip",
              "\x7f"
              "ELF");
  };
  // Both files get the permission. The case of a zip that may not be executed grants it to
  // oqlst-zip alone, so that zip is found but passed over.
  const auto executables = [](FakeFileSystem& fs) {
    fs.SetExecutable("/home/bin/oqlst-zip");
    fs.SetExecutable("/home/usr/bin/zip");
  };
  // Sets the PATH that a run would hand on to its archiver. The check searches it from the left,
  // so a directory that does not exist, such as /home/none, is passed over and /home/usr/bin after
  // it still counts.
  const auto path = [](const char* value) {
    return [value](FakeProcess& process) {
      process.set_environment("PATH", value);
    };
  };
  // Replaces the whole of MASTER.INI. The cases end its lines with CR LF or with LF alone, and
  // both must be read; blank and comment lines still count when a message names a line.
  const auto settings = [](const char* text) {
    return [text](HostFixture& host) { host.File("MASTER.INI", text); };
  };
  // Adds a second area to PROGRAMMING, hence "area record 1" in the messages. Its path names the
  // drive D:, so what the check says depends on what MASTER.DRV makes of D:.
  const auto cd_area = [](HostFixture& host) {
    host.Area("host/AREAS2", "D:\\CD\\FILES.LST", "CD-ROM");
  };
  // The initializers must follow the order of the members, so prepare comes last where a case has
  // one. A case's line is the full text of one line of the report, with its padding: the word in
  // front fills eight columns.
  const Case cases[] = {
      {.what = "a listing missing",
       .shape = {},
       .arm = remove("/home/host/UPLOADS.LST"),
       .line =
           "FAULT   area New uploads (conference SYSOPS, area record 0): "
           "host/UPLOADS.LST, tried as /home/host/UPLOADS.LST: no such file; a "
           "run shows ERROR!",
       .status = 1},
      {.what = "a listing on a drive MASTER.DRV does not map",
       .shape =
           [&](HostFixture& host) {
             // The table that follows maps C: but not D:, so the message speaks of a drive not
             // mapped in MASTER.DRV. The next case has no table at all and gets other words for
             // the same area.
             cd_area(host);
             host.File("MASTER.DRV", "C: /home/host\n");
           },
       .arm = {},
       .line = "FAULT   area CD-ROM (conference PROGRAMMING, area record 1): "
               "D:\\CD\\FILES.LST: invalid drive, D: is not mapped in "
               "MASTER.DRV; a "
               "run shows ERROR!",
       .status = 1},
      {.what = "a listing on a drive, no MASTER.DRV",
       .shape = cd_area,
       .arm = {},
       .line =
           "FAULT   area CD-ROM (conference PROGRAMMING, area record 1): "
           "D:\\CD\\FILES.LST: invalid drive, D: is not mapped: there is no "
           "MASTER.DRV; a run shows ERROR!",
       .status = 1},
      {.what = "every listing missing",
       .shape = {},
       .arm =
           [](FakeFileSystem& fs) {
             // These are all the listings of the selected conferences. One missing listing is a
             // fault of its own area; with none left there is also a fault for the run as a whole,
             // which would have nothing to archive.
             for (const char* name : {"UPLOADS", "SYSOP", "CPP"}) {
               fs.Delete(("/home/host/" + std::string(name) + ".LST").c_str());
             }
           },
       .line =
           "FAULT   listings: ERROR: No listing could be added, a run archives "
           "nothing",
       .status = 1},
      {.what = "an area record cut in its name",
       .shape = {},
       .arm =
           [](FakeFileSystem& fs) {
             // AddFile sets the whole contents, so the old ones are read back and put in front.
             // The text host/CUT.LST has 12 characters and 28 zero bytes fill it up to 40, after
             // which the file ends: the path of the new record is whole, and its area name is
             // missing.
             fs.AddFile("/home/host/AREAS2", fs.Contents("/home/host/AREAS2") +
                                                 "host/CUT.LST" +
                                                 std::string(40 - 12, '\0'));
           },
       .line =
           "FAULT   area record 1 of conference PROGRAMMING: host/CUT.LST: the "
           "record is cut short in its area name, a run leaves its line open "
           "and "
           "adds no listing for it",
       .status = 1},
      {.what = "MASTER.CFG missing",
       .shape = {},
       .arm = remove("/home/MASTER.CFG"),
       .line = "FAULT   ERROR: Cant find MASTER.CFG: /home/MASTER.CFG: no such "
               "file",
       .status = 1},
      {.what = "the host configuration missing",
       .shape = {},
       .arm = remove("/home/host/HOST.CFG"),
       .line =
           "FAULT   host configuration: ERROR: MASTER.CFG is incorect please "
           "correct! line 3 of MASTER.CFG: host/HOST.CFG: no such file",
       .status = 1},
      {.what = "the conference file missing",
       .shape = {},
       .arm = remove("/home/host/CONF.@@@"),
       .line =
           "FAULT   conference file host/CONF.@@@ (line 31 of host/HOST.CFG "
           "plus .@@@), tried as /home/host/CONF.@@@: no such file",
       .status = 1},
      {.what = "MASTER.DAT missing",
       .shape = {},
       .arm = remove("/home/MASTER.DAT"),
       .line = "FAULT   ERROR: Cant find MASTER.DAT: /home/MASTER.DAT: no such "
               "file",
       .status = 1},
      {.what = "an area file missing",
       .shape = {},
       .arm = remove("/home/host/AREAS2"),
       .line =
           "FAULT   conference PROGRAMMING (MASTER.DAT line 3, record 2): area "
           "file host/AREAS2, tried as /home/host/AREAS2: no such file; a run "
           "ends with Error File Area file not found",
       .status = 1},
      {.what = "a conference beyond the end of the conference file",
       .shape =
           [](HostFixture& host) {
             host.Selection({"1", "0", "1", "0", "1"});
           },
       .arm = {},
       .line = "FAULT   conference (MASTER.DAT line 5, record 4): beyond the "
               "end of "
               "the conference file, which holds 3 records; a run ends with "
               "Runtime "
               "error 100",
       .status = 1},
      {.what = "the archiver missing",
       .shape = {},
       .arm = remove("/home/PACK"),
       .line = "FAULT   archiver /home/PACK (line 1 of MASTER.CFG): no such "
               "file; a "
               "run ends with ERROR: MASTER.CFG is incorect please correct!",
       .status = 1},
      {.what = "the archiver not executable",
       .shape =
           [](HostFixture& host) {
             // NOTEXEC exists and can be read but gets no execute permission, since CheckRun
             // grants that to PACK only.
             host.Config("/home/NOTEXEC", "host/HOST.CFG");
             host.File("NOTEXEC", "text");
           },
       .arm = {},
       .line =
           "FAULT   archiver /home/NOTEXEC (line 1 of MASTER.CFG): the running "
           "user may not execute it",
       .status = 1},
      {.what = "the archiver a directory",
       .shape =
           [](HostFixture& host) {
             // The directory exists because the host's files lie in it. The fault is therefore
             // worded as permission denied and not as a missing file.
             host.Config("/home/host", "host/HOST.CFG");
           },
       .arm = {},
       .line = "FAULT   archiver /home/host (line 1 of MASTER.CFG): permission "
               "denied; "
               "a run ends with ERROR: MASTER.CFG is incorect please correct!",
       .status = 1},
      {.what = "a blank after the archiver",
       .shape =
           [](HostFixture& host) {
             // The blank belongs to the name, so /home/PACK being there does not help. The message
             // puts this name in quotes, as the blank could not be seen otherwise.
             host.Config("/home/PACK ", "host/HOST.CFG");
           },
       .arm = {},
       .line =
           "FAULT   archiver \"/home/PACK \" (line 1 of MASTER.CFG): no such "
           "file; a run ends with ERROR: MASTER.CFG is incorect please "
           "correct!",
       .status = 1},
      {.what = "a home of root's the user may not write",
       .shape = {},
       .arm =
           [&](FakeFileSystem& fs) {
             // The users come first so that the message can name them. The home then belongs to
             // root and is read-only, which gives the wording that names the owner.
             users(fs);
             fs.SetOwner("/home", 0);
             fs.SetReadOnly("/home");
           },
       .line = "FAULT   home /home: owned by root, and the running user, bbs, "
               "may not create files in it",
       .status = 1},
      {.what = "a home of the user's own it may not write",
       .shape = {},
       .arm =
           [&](FakeFileSystem& fs) {
             // No owner is set here, so the home stays the running user's own and the message has
             // to say that the owner itself may not create files.
             users(fs);
             fs.SetReadOnly("/home");
           },
       .line = "FAULT   home /home: the running user, bbs, owns it but may not "
               "create files in it",
       .status = 1},
      {.what = "MASTER.ZIP left by a run as root",
       .shape = {},
       .arm =
           [&](FakeFileSystem& fs) {
             users(fs);
             // The home itself stays writable. The fault comes from the one file in it that
             // belongs to root and may not be written, which a run would have to replace.
             fs.AddFile("/home/MASTER.ZIP", "PK");
             fs.SetOwner("/home/MASTER.ZIP", 0);
             fs.SetReadOnly("/home/MASTER.ZIP");
           },
       .line = "FAULT   /home/MASTER.ZIP: owned by root, and the running user, "
               "bbs, may not write it",
       .status = 1},
      {.what = "another master list in the home",
       .shape = {},
       .arm = [](FakeFileSystem& fs) { fs.AddFile("/home/MASTER.LST", "old"); },
       .line =
           "FAULT   ERROR: Another master list is in the home directory, "
           "remove "
           "it: MASTER.LST: the archiver could take it for the new master list",
       .status = 1},
      {.what = "a bad line in MASTER.DRV",
       .shape = drives("C: /home/host\nnonsense\n"),
       .arm = {},
       .line =
           "FAULT   drives: ERROR: MASTER.DRV line 2 is not a drive mapping, a "
           "run stops there; the drives before it follow",
       .status = 1},
      {.what = "the drives of MASTER.DRV",
       .shape = drives("C: /home/host\nmount d /cd\nC:\n"),
       .arm = {},
       .line = "ok      drive D: /cd: no such directory",
       .status = 0},
      {.what = "a listing on a disk image of dosbox.conf",
       .shape =
           [&](HostFixture& host) {
             // Here D: does appear in MASTER.DRV, but as a disk image and not as a directory, so
             // the message gives that as the reason instead of calling the drive not mapped.
             cd_area(host);
             host.File("MASTER.DRV",
                       "[sdl]\noutput=surface\n[autoexec]\nmount c /home/host\n"
                       "imgmount d cd.iso -t iso\n");
           },
       .arm = {},
       .line =
           "FAULT   area CD-ROM (conference PROGRAMMING, area record 1): "
           "D:\\CD\\FILES.LST: invalid drive, D: is a disk image; a run shows "
           "ERROR!",
       .status = 1},
      {.what = "an overlay of dosbox.conf",
       .shape = drives("[autoexec]\nmount c /home/host\nmount c /home/ov -t "
                       "overlay\n"),
       .arm = [](FakeFileSystem& fs) { fs.AddDirectory("/home/ov"); },
       .line = "ok      drive C: has the overlay /home/ov: a name on C: is "
               "looked for there first",
       .status = 0},
      {.what = "an overlay that is not there",
       .shape = drives("C: /home/host\nmount c /ov -t overlay\n"),
       .arm = {},
       .line = "ok      drive C: has the overlay /ov: no such directory",
       .status = 0},
      {.what = "a user MASTER.DRV names that is not known",
       .shape = drives("C: /home/host\nmount d ~nobody/d\n"),
       .arm = {},
       .line =
           "FAULT   drives: ERROR: MASTER.DRV line 2 is not a drive mapping "
           "(no user \"nobody\" is known for \"~nobody\"), a run stops "
           "there; the drives before it follow",
       .status = 1},
      {.what = "a dosbox.conf that mounts no directory",
       .shape =
           drives("[sdl]\noutput=surface\n[autoexec]\nimgmount c bbs.img\n"),
       .arm = {},
       .line =
           "FAULT   drives: ERROR: MASTER.DRV maps no drive: its [autoexec] "
           "section mounts no directory",
       .status = 1},
      {.what = "a second emulator line",
       .shape = drives("emulator dosbox\nC: /home/host\nemulator dosemu2\n"),
       .arm = {},
       .line = "FAULT   drives: ERROR: MASTER.DRV line 3 names the emulator "
               "again, a "
               "run stops there; the drives before it follow",
       .status = 1},
      {.what = "dosemu2's code page from MASTER.DRV",
       .shape = drives("emulator dosemu2\ncodepage 858\nC: /home/host\n"),
       .arm = {},
       .line = "ok      dosemu2's names are made in code page 858 (from the "
               "codepage line of MASTER.DRV)",
       .status = 0,
       .prepare =
           [](FakeProcess& process) {
             // The codepage line of MASTER.DRV decides even when the environment names a locale,
             // and the report says where the number came from.
             process.set_environment("LANG", "de_DE.UTF-8");
           }},
      {.what = "a locale that gives dosemu2 another code page",
       .shape = drives("emulator dosemu2\nC: /home/host\n"),
       .arm = {},
       .line = "warning under the locale LANG=pl_PL.UTF-8 dosemu2 runs with "
               "code page 852, not 437, unless its $_internal_char_set names "
               "another; a line \"codepage 852\" in MASTER.DRV makes its "
               "names",
       .status = 0,
       .prepare =
           [](FakeProcess& process) {
             // With no codepage line the names are made in 437, while the emulator under this
             // locale would use 852. The check can only warn and show the line that makes both
             // agree.
             process.set_environment("LANG", "pl_PL.UTF-8");
           }},
      {.what = "a locale that reads no name as UTF-8",
       .shape = drives("emulator dosemu2\nC: /home/host\n"),
       .arm = {},
       .line = "warning under the locale LC_ALL=C dosemu2 reads no name as "
               "UTF-8 and names every entry that is not ASCII \"~00\"",
       .status = 0,
       .prepare =
           [](FakeProcess& process) {
             // LC_ALL outranks LANG, so the C locale counts although LANG names a UTF-8 one, and
             // the message must name the variable that decided.
             process.set_environment("LC_ALL", "C");
             process.set_environment("LANG", "en_US.UTF-8");
           }},
      {.what = "the emulator and its rule, from dosbox.conf's first line",
       .shape = drives("# This is the configuration file for DOSBox Staging "
                       "(0.83.0).\n[autoexec]\nmount c /home/host\n"),
       .arm = {},
       .line = "ok      emulator DOSBox Staging 0.83.0 (from the first line of "
               "MASTER.DRV): DOSBox Staging 0.83's short names",
       .status = 0},
      {.what = "the emulator of a line",
       .shape = drives("C: /home/host\nemulator dosbox-staging\n"),
       .arm = {},
       .line = "ok      emulator DOSBox Staging (from line 2 of MASTER.DRV): "
               "DOSBox Staging 0.84's short names (its current line)",
       .status = 0},
      {.what = "no emulator named",
       .shape = drives("C: /home/host\n"),
       .arm = {},
       .line = "ok      emulator DOSBox (MASTER.DRV names no emulator): DOSBox "
               "0.74's short names",
       .status = 0},
      {.what = "the comment wins over the first line",
       .shape = drives("# This is the configuration file for DOSBox Staging "
                       "(0.84.0-alpha).\n[autoexec]\nmount c /home/host\n"
                       "# oqlst: emulator dosemu2\n"),
       .arm = {},
       .line = "ok      emulator dosemu2 (from the \"# oqlst: emulator\" "
               "comment on line 4 of MASTER.DRV): dosemu2's short names",
       .status = 0},
      {.what = "DOSBox-X and its settings",
       .shape = drives("# This is the configuration file for DOSBox-X "
                       "2024.07.01.\n[dos]\nlfn=true\n[autoexec]\n"
                       "mount c /home/host\n"),
       .arm = {},
       .line = "ok      emulator DOSBox-X 2024.07.01 (from the first line of "
               "MASTER.DRV): DOSBox-X's short names, long names on, code page "
               "437",
       .status = 0},
      {.what = "a DOSBox-X setting DOSBox-X does not know",
       .shape = drives("# This is the configuration file for DOSBox-X "
                       "2024.07.01.\n[dos]\nlfn=maybe\n[autoexec]\n"
                       "mount c /home/host\n"),
       .arm = {},
       .line = "warning MASTER.DRV: [dos] lfn=maybe is no value DOSBox-X "
               "knows: it takes it as auto",
       .status = 0},
      {.what = "a listing found only by the last resort",
       .shape =
           [&](HostFixture& host) {
             // The name has two dots, so it is no DOS name of eight and three characters and the
             // emulator would show no such file. It is found only because the host's file has the
             // same long name in other letter case. The listing is four letters with CR LF, hence
             // 6 bytes.
             host.Area("host/AREAS2", "C:\\LONG.NAME.LST", "Long");
             host.Listing("host/long.name.lst", "long\r\n");
             host.File("MASTER.DRV", "C: /home/host\n");
           },
       .arm = {},
       .line =
           "warning area Long (conference PROGRAMMING, area record 1): "
           "C:\\LONG.NAME.LST is /home/host/long.name.lst, 6 bytes, found only "
           "by the last-resort lookup: the emulator shows no file of that name",
       .status = 0},
      {.what = "a current drive nothing maps",
       .shape = drives("C: /home/host\nE:\n"),
       .arm = {},
       .line = "warning drive E: is named the current drive in MASTER.DRV, but "
               "nothing maps it",
       .status = 0},
      {.what = "\"1 \" in MASTER.DAT",
       .shape = selection("1 "),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \"1 \" does not select conference "
               "record "
               "1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "\" 1\" in MASTER.DAT",
       .shape = selection(" 1"),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \" 1\" does not select conference "
               "record "
               "1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "\"01\" in MASTER.DAT",
       .shape = selection("01"),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \"01\" does not select conference "
               "record "
               "1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "\"Y\" in MASTER.DAT",
       .shape = selection("Y"),
       .arm = {},
       .line =
           "warning MASTER.DAT line 2: \"Y\" does not select conference record "
           "1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "zip on the PATH of oqlst-zip",
       .shape = oqlst_zip,
       .arm = executables,
       .line = "ok      zip (which oqlst-zip runs) is /home/usr/bin/zip",
       .status = 0,
       .prepare = path("/home/none:/home/usr/bin")},
      {.what = "no zip on the PATH of oqlst-zip",
       .shape = oqlst_zip,
       .arm = executables,
       .line = "FAULT   zip (which oqlst-zip runs): no executable zip on the "
               "PATH a run passes on (/home/bin:/home/none); a run ends with "
               "ERROR: Archiver failed, MASTER.LST kept (install zip)",
       .status = 1,
       .prepare = path("/home/bin:/home/none")},
      {.what = "a zip that may not be executed",
       .shape = oqlst_zip,
       .arm =
           [](FakeFileSystem& fs) { fs.SetExecutable("/home/bin/oqlst-zip"); },
       .line = "FAULT   zip (which oqlst-zip runs): no executable zip on the "
               "PATH a run passes on (/home/usr/bin); a run ends with "
               "ERROR: Archiver failed, MASTER.LST kept (install zip)",
       .status = 1,
       .prepare = path("/home/usr/bin")},
      {.what = "short of space for the list and its archive",
       .shape = {},
       .arm = [](FakeFileSystem& fs) { fs.set_free_space(191); },
       .line = "warning home: 191 bytes free on its file system, less than "
               "twice the 96 bytes of the selected listings (master.lst and "
               "MASTER.ZIP beside it); a run may end with Runtime error 101",
       .status = 0},
      {.what = "a check as root in root's home",
       .shape = {},
       .arm =
           [&](FakeFileSystem& fs) {
             // Here root is both the owner of the home and the running user, so a run would be
             // allowed. What remains to be warned of is that its files could not be replaced by
             // another user.
             users(fs);
             fs.SetOwner("/home", 0);
             fs.set_running_user(0);
           },
       .line = "warning the check runs as root: what a run as root makes in "
               "the home is root's, and a run as another user cannot replace "
               "it",
       .status = 0},
      {.what = "a check as root in a home of another user's",
       .shape = {},
       .arm =
           [&](FakeFileSystem& fs) {
             // The home stays bbs's and only the running user changes, so owner and user differ.
             // The status is 0 although a run as root would be refused, because a run as bbs would
             // go through.
             users(fs);
             fs.set_running_user(0);
           },
       .line = "warning the check runs as root in a home of bbs's: a run as "
               "root is refused here (ERROR: OQLST runs as the owner of its "
               "home); run it as bbs",
       .status = 0},
      {.what = "master.lst a symbolic link",
       .shape = {},
       .arm =
           [](FakeFileSystem& fs) {
             // The target is not created. The link itself is the fault, since a run does not
             // follow it to see what lies behind.
             fs.AddSymbolicLink("/home/master.lst", "/tmp/list");
           },
       .line = "FAULT   /home/master.lst: a symbolic link, which a run does "
               "not follow; a run ends with Runtime error 005 at 0001:0020: "
               "creating master.lst in /home failed: permission denied (error "
               "5)",
       .status = 1},
      {.what = "master.lst a FIFO",
       .shape = {},
       .arm =
           [](FakeFileSystem& fs) {
             // The name is taken by something that is not a regular file, so the fault has the
             // same ending as the link above: both stop a run where it creates master.lst.
             fs.AddSpecialFile("/home/master.lst", FakeFileKind::kFifo);
           },
       .line = "FAULT   /home/master.lst: a FIFO, a socket or a device, not a "
               "regular file; a run ends with Runtime error 005 at 0001:0020: "
               "creating master.lst in /home failed: permission denied (error "
               "5)",
       .status = 1},
      {.what = "nothing selected",
       .shape =
           [](HostFixture& host) {
             // One "0" for each of the three records. Every line is there and valid, so this is a
             // warning about an empty choice and not about missing lines, as in the next case.
             host.Selection({"0", "0", "0"});
           },
       .arm = {},
       .line = "warning MASTER.DAT selects no conference: a run archives an "
               "empty list",
       .status = 0},
      {.what = "an empty MASTER.DAT",
       .shape = [](HostFixture& host) { host.Selection({}); },
       .arm = {},
       .line = "warning MASTER.DAT has 0 lines for the conference file's 3 "
               "records: record 0 (SYSOPS) and 2 more records have no line, "
               "so no run selects them",
       .status = 0},
      {.what = "fewer lines than records: the record without one",
       .shape =
           [](HostFixture& host) {
             // Adds record 3 to the conference file and leaves MASTER.DAT at three lines. Its line
             // in the table is therefore numbered 4 and marked as missing, and counts as not
             // selected.
             host.Conference(3, "NEWCONF", "host/AREAS0");
           },
       .arm = {},
       .line = "ok      MASTER.DAT line 4 (missing), record 3, conference "
               "NEWCONF: not selected",
       .status = 0},
      {.what = "fewer lines than records: the warning",
       .shape =
           [](HostFixture& host) {
             // The same home as in the case above. A case holds one expected line, so the warning
             // in the same report needs a case of its own.
             host.Conference(3, "NEWCONF", "host/AREAS0");
           },
       .arm = {},
       .line = "warning MASTER.DAT has 3 lines for the conference file's 4 "
               "records: record 3 (NEWCONF) has no line, so no run selects it",
       .status = 0},
      {.what = "\"yes\" in MASTER.DAT",
       .shape = selection("yes"),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \"yes\" does not select "
               "conference record 1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "\"TRUE\" in MASTER.DAT",
       .shape = selection("TRUE"),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \"TRUE\" does not select "
               "conference record 1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "\"On\" in MASTER.DAT",
       .shape = selection("On"),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \"On\" does not select "
               "conference record 1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "\"X\" in MASTER.DAT",
       .shape = selection("X"),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \"X\" does not select "
               "conference record 1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "\"+\" in MASTER.DAT",
       .shape = selection("+"),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \"+\" does not select "
               "conference record 1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "\"1.\" in MASTER.DAT",
       .shape = selection("1."),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \"1.\" does not select "
               "conference record 1; only a line of \"1\" alone does",
       .status = 0},
      {.what = "a tab after a 1",
       .shape = selection("1\t"),
       .arm = {},
       .line = "warning MASTER.DAT line 2: \"1<tab>\" (<tab> is a tab) does "
               "not select conference record 1; only a line of \"1\" alone "
               "does",
       .status = 0},
      {.what = "a byte-order mark before a 1",
       .shape =
           [](HostFixture& host) {
             host.Selection(
                 {"\xEF\xBB\xBF"
                  "1",
                  "0", "1"});
           },
       .arm = {},
       .line = "warning MASTER.DAT starts with a byte-order mark (EF BB BF), "
               "which a run takes as part of line 1: \"1\" after it does not "
               "select conference record 0; save MASTER.DAT without it",
       .status = 0},
      {.what = "a skip that matches an area",
       .shape = settings("skip = HOST/sysop.lst\r\n"),
       .arm = {},
       .line = "ok      area Sysop files (conference SYSOPS, area record 1): "
               "host/SYSOP.LST left out by MASTER.INI line 1",
       .status = 0},
      {.what = "a skip that matches only an area of a conference not selected",
       .shape = settings("# the CD\r\nskip = host/SKIPPED.LST\r\n"),
       .arm = {},
       .line = "warning MASTER.INI line 2: skip = host/SKIPPED.LST matches no "
               "area of a selected conference",
       .status = 0},
      {.what = "a line of MASTER.INI that is no setting",
       .shape = settings("skip = A.LST\nskip A.LST\n"),
       .arm = {},
       .line = "FAULT   ERROR: MASTER.INI line 2 is not a setting: "
               "/home/MASTER.INI line 2: not \"KEY = VALUE\"; MASTER.INI "
               "takes " +
               kKeysTaken,
       .status = 1},
      {.what = "a MASTER.INI that cannot be read",
       .shape = settings("skip = A.LST\n"),
       .arm =
           [](FakeFileSystem& fs) {
             // The file is there, but reading it fails with EIO. That must not be taken for a home
             // without MASTER.INI, which would drop its settings unnoticed.
             fs.FailCall(FileOp::kRead, "/home/MASTER.INI", 1, EIO);
           },
       .line = "FAULT   ERROR: MASTER.INI cannot be read: /home/MASTER.INI: "
               "read fault",
       .status = 1},
      {.what = "a web page whose directory may be written",
       .shape = settings("web-page = /srv/www/files.html\n"),
       .arm = [](FakeFileSystem& fs) { fs.AddDirectory("/srv/www"); },
       .line = "ok      web page /srv/www/files.html: its directory may be "
               "written",
       .status = 0},
      {.what = "a web page whose directory is missing",
       .shape = settings("web-page = www/files.html\n"),
       .arm = {},
       .line = "FAULT   web page /home/www/files.html: its directory "
               "/home/www: path not found; a run ends with ERROR: the web "
               "page cannot be written",
       .status = 1},
      {.what = "a web page whose directory may not be written",
       .shape = settings("web-page = /srv/www/files.html\n"),
       .arm =
           [](FakeFileSystem& fs) {
             // The directory has to exist first, and being both read-only and root's gives the
             // message that names the owner. The two users are added for their names, as in the
             // cases about the home.
             fs.AddDirectory("/srv/www");
             fs.SetReadOnly("/srv/www");
             fs.SetOwner("/srv/www", 0);
             fs.AddUser("root", "/root", 0);
             fs.AddUser("bbs", "/srv/bbs", kFakeUser);
           },
       .line = "FAULT   web page /srv/www/files.html: its directory /srv/www: "
               "owned by root, and the running user, bbs, may not create "
               "files in it; a run ends with ERROR: the web page cannot be "
               "written",
       .status = 1},
      {.what = "a web page that is a symbolic link",
       .shape = settings("web-page = /srv/www/files.html\n"),
       .arm =
           [](FakeFileSystem& fs) {
             // The directory may be written, so the fault can only come from the page's own name
             // being a link.
             fs.AddDirectory("/srv/www");
             fs.AddSymbolicLink("/srv/www/files.html", "/etc/passwd");
           },
       .line = "FAULT   web page /srv/www/files.html: a symbolic link, which "
               "is not replaced; a run ends with ERROR: the web page cannot "
               "be written",
       .status = 1},
      {.what = "a key of the lists, listed with its line",
       .shape = settings("skip = A.LST\r\n\r\nHeadings = YES\r\n"),
       .arm = {},
       .line = "ok      MASTER.INI line 3: headings = YES",
       .status = 0},
      {.what = "with a key of the lists on, each listing's file lines",
       .shape =
           [](HostFixture& host) {
             // The totals key makes the check count file lines as well as bytes. Only the lines
             // with a name, a size and a date count, so the banner and the indented line do not: 2
             // file lines. The bytes with CR LF are 8 + 20 + 8 + 26 = 62.
             host.File("MASTER.INI", "totals = yes\r\n");
             host.Listing("host/UPLOADS.LST",
                          "BANNER\r\nA.ZIP 1 01-01-94 a\r\n  more\r\n"
                          "B.ZIP 1,024 12-31-1999 b\r\n");
           },
       .arm = {},
       .line = "ok      area New uploads (conference SYSOPS, area record 0): "
               "host/UPLOADS.LST is /home/host/UPLOADS.LST, 62 bytes, 2 file "
               "lines",
       .status = 0},
      {.what = "with new-files, a listing whose dates cannot be read",
       .shape =
           [](HostFixture& host) {
             // The line has the shape of a file line, but its month is 13, so it is not counted
             // and no date can be had from the listing. The text is 28 characters plus CR LF,
             // hence 30 bytes.
             host.File("MASTER.INI", "new-files = 7\r\n");
             host.Listing("host/UPLOADS.LST",
                          "A.ZIP 1 13-01-94 no month 13\r\n");
           },
       .arm = {},
       .line = "warning area New uploads (conference SYSOPS, area record 0): "
               "host/UPLOADS.LST is /home/host/UPLOADS.LST, 30 bytes, 0 file "
               "lines: its dates cannot be read: nothing of it goes into "
               "newfiles.lst",
       .status = 0},
      {.what = "a listing over 1 KiB without a file line",
       .shape =
           [](HostFixture& host) {
             // The filler is 1025 bytes, one more than 1 KiB, and CR LF makes 1027. It holds no
             // name, size or date, so the count is 0, and for a listing of this length that gives
             // a warning.
             host.File("MASTER.INI", "headings = yes\r\n");
             host.Listing("host/UPLOADS.LST",
                          std::string(1025, '\xDB') + "\r\n");
           },
       .arm = {},
       .line = "warning area New uploads (conference SYSOPS, area record 0): "
               "host/UPLOADS.LST is /home/host/UPLOADS.LST, 1027 bytes, 0 "
               "file lines: no line of it is a file line (NAME SIZE MM-DD-YY "
               "...), so the lists' totals count none of its files",
       .status = 0},
      {.what = "a bad value of a key of the lists",
       .shape = settings("totals = maybe\n"),
       .arm = {},
       .line = "FAULT   ERROR: MASTER.INI line 1 is not a setting: "
               "/home/MASTER.INI line 1: totals = \"maybe\"; totals takes "
               "yes or no",
       .status = 1},
      {.what = "a header that is not there",
       .shape = settings("totals = yes\nheader = ART/TOP.ANS\n"),
       .arm = {},
       .line = "FAULT   ERROR: MASTER.INI line 2 is not a setting: "
               "/home/MASTER.INI line 2: header = \"ART/TOP.ANS\": no such "
               "file; header takes a regular file of at most 1048576 bytes, "
               "its path relative to the home",
       .status = 1},
      {.what = "another new-files list in the home",
       .shape = new_files("new-files = 7\n"),
       .arm = [](FakeFileSystem& fs) { fs.AddFile("/home/NewFiles.Lst", "x"); },
       .line = "FAULT   ERROR: Another master list is in the home directory, "
               "remove it: NewFiles.Lst: the archiver could take it for the "
               "new-files list",
       .status = 1},
      {.what = "the new-files list a symbolic link",
       .shape = new_files("new-files = 7\nnew-files-name = NEW7\n"),
       .arm =
           [](FakeFileSystem& fs) {
             // The value NEW7 becomes the file name new7.lst in small letters, so the link has to
             // be put at that name to stand in the way.
             fs.AddSymbolicLink("/home/new7.lst", "/home/MASTER.CFG");
           },
       .line = "FAULT   /home/new7.lst: a symbolic link, which a run does not "
               "follow; a run ends with Runtime error 005 at 0001:0025: "
               "creating the new-files list in /home failed: permission "
               "denied (error 5)",
       .status = 1},
      {.what = "a second name of the new-files list",
       .shape = new_files("new-files = 7\n"),
       .arm =
           [](FakeFileSystem& fs) {
             // The old list is made first, as a hard link needs a file to point to; it then has
             // two names. A run gives its name to a new file, so this stops nothing and is only a
             // warning.
             fs.AddFile("/home/newfiles.lst", "old");
             fs.AddHardLink("/home/kept.lst", "/home/newfiles.lst");
           },
       .line = "warning home: newfiles.lst has 2 names: a run gives the name "
               "newfiles.lst to a new file and leaves the file to its other "
               "names",
       .status = 0},
      {.what = "\"1 yes\" in MASTER.DAT",
       .shape = selection("1 yes"),
       .arm = {},
       .line =
           "warning MASTER.DAT line 2: \"1 yes\" does not select conference "
           "record 1; only a line of \"1\" alone does",
       .status = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so the changes of one case cannot reach the next.
    HostFixture host = GoodHost();
    // Calling an empty std::function throws, and many cases leave shape empty.
    if (c.shape) c.shape(host);
    CheckRun run(host, c.arm, c.prepare);
    EXPECT_EQ(run.status, c.status);
    const Lines lines = run.Output();
    // The line must match from end to end but may stand anywhere, and other lines are not looked
    // at. A case therefore proves that its line is there, not that it is the only fault or
    // warning.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
        << run.process.standard_output();
    // Stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    // The summing-up is the last line. A good one must say 0 faults but may count warnings; of a
    // bad one only the beginning is compared, since one spoiled thing can cause more than one
    // fault.
    EXPECT_TRUE(lines.back().starts_with(
        c.status == 0 ? "ok      check: 0 faults, " : "FAULT   check: "))
        << lines.back();
    ExpectNothingWritten(run);
  }
}

// Past a thousand records the table shows the first thousand and sums
// the rest, those selected among them too.
TEST(CheckModeTest, TheTableOfConferencesSumsTheRecordsPastAThousand) {
  HostFixture host = GoodHost();
  // Writing record 1001 lengthens the file to 1002 records. Those between record 2 and this one
  // were given no contents; the row expected for record 999 below shows how such a name is
  // printed.
  host.Conference(1001, "LAST", "host/AREAS2");
  // One line for each of the records 0 to 1001. Only the first and the last are set to "1", so one
  // selected record falls among the rows shown and one among those summed up. Record 2, selected
  // in a good home, is not selected here.
  std::vector<std::string> selection(1002, "0");
  selection[0] = "1";
  selection[1001] = "1";
  host.Selection(selection);
  CheckRun run(host);
  EXPECT_EQ(run.status, 0);
  const Lines lines = run.Output();
  // The line that sums up the rest begins with "ok      records", so it is not counted as a row.
  const long rows =
      std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("ok      MASTER.DAT line ");
      });
  EXPECT_EQ(rows, 1000);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "ok      MASTER.DAT line 1000, record 999, conference "
                      "~~~~~~~~~~~~~: not selected"),
            lines.end())
      << run.process.standard_output();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "ok      records 1000 to 1001: 2 more, 1 of them "
                      "selected"),
            lines.end());
}

// What a run cut short leaves: its archiver still running as the lock's
// record names it stops the next run, a fault; the adapter's directory and
// a master.lst with a second name stop none, warnings.
TEST(CheckModeTest, WhatARunCutShortLeftIsAFaultOnlyWhenItStopsARun) {
  // Two lines as a run leaves them: the run's process, 4711, and below it the archiver's, 4712,
  // with two more values that tell this process from a later one of the same number.
  const std::string record =
      "4711 2026-01-01 23:00:00\n4712 2026-01-01 23:01:10 5550 0f1e-boot\n";
  // The name holds the archiver's number from the record above.
  const std::string directory = "/home/.oqlst-zip.4712.Ab12Cd";
  struct Case {
    const char* what;
    // What the fake says of process 4712 now. If it equals the record, 5550 and 0f1e-boot, the
    // archiver still runs. With 5551 the number has gone to another process, so the record stops
    // nobody.
    ProcessStamp stamp;  // of process 4712
    bool with_directory;
    int status;
    std::vector<std::string> faults;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {.what = "the archiver still runs",
       .stamp = {5550, "0f1e-boot"},
       .with_directory = false,
       .status = 1,
       .faults =
           {"FAULT   lock: the archiver of a run before still runs (process "
            "4712, since 2026-01-01 23:01:10): a run is refused until it "
            "ends"},
       .warnings = {}},
      {.what = "the archiver is gone, its directory left",
       .stamp = {5551, "0f1e-boot"},
       .with_directory = true,
       .status = 0,
       .faults = {},
       .warnings =
           {"warning home: .oqlst-zip.4712.Ab12Cd: the archiver adapter's "
            "directory, left by a run cut short; oqlst-zip removes it at its "
            "next start only when it holds nothing but its own files",
            "warning home: master.lst has 2 names: a run gives the name "
            "master.lst to a new file and leaves the file to its other "
            "names"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckRun run(
        GoodHost(),
        [&](FakeFileSystem& files) {
          // Both cases have the same lock file; only the stamp decides whether it is a fault.
          files.AddFile("/home/MASTER.LCK", record);
          if (!c.with_directory) return;
          files.AddFile("/home/master.lst", "half a list");
          // The link puts a file into the adapter's directory and at the same time gives
          // master.lst its second name, so this one call is behind both warnings.
          files.AddHardLink(directory + "/MASTER.LST", "/home/master.lst");
        },
        [&](FakeProcess& process) { process.set_stamp(4712, c.stamp); });
    EXPECT_EQ(run.status, c.status);
    const Lines lines = run.Output();
    // Faults and warnings are looked for in the same way, as whole lines anywhere in the report.
    for (const auto& expected : {c.faults, c.warnings}) {
      for (const std::string& line : expected) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
            << run.process.standard_output();
      }
    }
    // Finding the expected lines does not rule out others, so the faults are counted too, the
    // summing-up left out. Warnings are not counted: one more of them would pass.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                              return line.starts_with("FAULT   ") &&
                                     !line.starts_with("FAULT   check:");
                            }),
              static_cast<long>(c.faults.size()))
        << run.process.standard_output();
    ExpectNothingWritten(run);
  }
}

// MASTER.LCK is looked at as a run's lock takes it, and its record read as
// the lock reads it, by its first 255 bytes: each home is checked and then
// run, and the check's one fault is the run's end, in the run's own words.
TEST(CheckModeTest, SeesMasterLckAsTheRunsLockTakesIt) {
  constexpr char kLock[] = "/home/MASTER.LCK";
  const std::string lock_fault = "FAULT   /home/MASTER.LCK: ";
  // The end that the faults about the file itself share. Its error 005 and address 0001:0018 are
  // what the real run must print further down, so the two have to change together.
  const std::string runs_end =
      "; a run ends with Runtime error 005 at 0001:0018: locking MASTER.LCK "
      "failed: permission denied (error 5)";
  // Names process 4712 with the same two values that archiver_lives gives the fake below. If they
  // differed, the archiver would count as gone and the last case would find no fault.
  const std::string live_archiver = "4712 2026-01-01 23:01:10 5550 0f1e-boot\n";
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> arm;
    std::string fault;  // the check's one fault; empty for none
    // 5 where the lock cannot be taken, 0 where the run goes through, and kHandledFailureStatus
    // where the run refuses to start beside a living archiver.
    int run_status;
  };
  const Case cases[] = {
      {.what = "a FIFO",
       .arm =
           [&](FakeFileSystem& fs) {
             fs.AddSpecialFile(kLock, FakeFileKind::kFifo);
           },
       .fault = lock_fault + "a FIFO, not a regular file" + runs_end,
       .run_status = 5},
      {.what = "a directory",
       .arm = [&](FakeFileSystem& fs) { fs.AddDirectory(kLock); },
       .fault = lock_fault + "a directory, not a regular file" + runs_end,
       .run_status = 5},
      {.what = "a link to a file the user may write",
       .arm =
           [&](FakeFileSystem& fs) {
             // The target exists and may be written, so nothing but the link itself can be the
             // reason for the fault.
             fs.AddFile("/home/lock.txt", "");
             fs.AddSymbolicLink(kLock, "/home/lock.txt");
           },
       .fault = lock_fault + "a symbolic link, which the lock does not follow" +
                runs_end,
       .run_status = 5},
      {.what = "a file with a second name",
       .arm =
           [&](FakeFileSystem& fs) {
             // The file is made under the other name first, and MASTER.LCK becomes its second
             // name. The lock would find a proper regular file, and only the count of names speaks
             // against it.
             fs.AddFile("/home/old.lck", "4711 2026-01-01 23:00:00\n");
             fs.AddHardLink(kLock, "/home/old.lck");
           },
       .fault = lock_fault +
                "has 2 names, and the lock takes a file of one name only" +
                runs_end,
       .run_status = 5},
      {.what = "a file left by another user",
       .arm =
           [&](FakeFileSystem& fs) {
             // The file is read-only, and no owner is set, so the message counts the running user
             // as its owner. No user was added either, which is why it says "user 1000" and not a
             // name.
             fs.AddFile(kLock, "4711 2026-01-01 23:00:00\n");
             fs.SetReadOnly(kLock);
           },
       .fault = lock_fault +
                "the running user, user 1000, owns it but may not write it" +
                runs_end,
       .run_status = 5},
      {.what = "a live archiver named past the first 255 bytes",
       .arm =
           [&](FakeFileSystem& fs) {
             // The filler and its line end take 301 bytes, so the archiver's line starts after the
             // 255 that are read. The process is alive, but neither the check nor the run sees its
             // record, and both go on.
             fs.AddFile(kLock, std::string(300, '7') + "\n" + live_archiver);
           },
       .fault = "",
       .run_status = 0},
      {.what = "a live archiver named in them",
       .arm =
           [&](FakeFileSystem& fs) {
             // The first line takes 25 bytes and the archiver's 40, together 65, so the record
             // lies wholly within the 255 bytes read.
             fs.AddFile(kLock, "4711 2026-01-01 23:00:00\n" + live_archiver);
           },
       .fault =
           "FAULT   lock: the archiver of a run before still runs (process "
           "4712, since 2026-01-01 23:01:10): a run is refused until it "
           "ends",
       .run_status = kHandledFailureStatus},
  };
  // Used in every case, so the process lives throughout. Between the last two cases only the place
  // of its record in the file differs.
  const auto archiver_lives = [](FakeProcess& process) {
    process.set_stamp(4712, {5550, "0f1e-boot"});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckRun check(GoodHost(), c.arm, archiver_lives);
    // Compares the complete list of faults, so an extra one fails as well as a missing one.
    EXPECT_EQ(Faults(check.Output()),
              c.fault.empty() ? Lines{} : Lines{c.fault})
        << check.process.standard_output();
    EXPECT_EQ(check.status, c.fault.empty() ? 0 : 1);
    ExpectNothingWritten(check);

    // A second home, shaped in the same way but on fakes of its own, so the run meets the state
    // that the check saw and not one that the check has been at.
    WholeRun run(GoodHost(), c.arm, /*has_terminal=*/false,
                 /*has_timer=*/false, archiver_lives);
    EXPECT_EQ(run.status, c.run_status) << run.console_device.log();
    // Only this status comes with the runtime error's line. Its number and address must be those
    // that the check foretold in runs_end.
    if (c.run_status == 5) {
      EXPECT_EQ(run.process.standard_output(),
                "Runtime error 005 at 0001:0018.\r\n");
    }
  }
}

// MASTER.DAT is read as far as a run reads it: the lines past the conference
// file's last record are summed in one warning, and the first "1" among
// them, where a run ends, is the one fault.
TEST(CheckModeTest, SumsTheLinesPastTheConferenceFileAndFaultsTheFirstOne) {
  // Repeats the whole group of lines, not each line by itself: 500 times a group of four gives the
  // 2000 lines that the first case's warning counts.
  const auto repeated = [](size_t count, std::vector<std::string> lines) {
    std::vector<std::string> all;
    for (size_t i = 0; i < count; ++i) {
      all.insert(all.end(), lines.begin(), lines.end());
    }
    return all;
  };
  // The record is one less than the line, as records count from 0: beyond(14) speaks of record 13.
  const auto beyond = [](int line) {
    return "FAULT   conference (MASTER.DAT line " + std::to_string(line) +
           ", record " + std::to_string(line - 1) +
           "): beyond the end of the conference file, which holds 3 records; "
           "a run ends with Runtime error 100";
  };
  struct Case {
    const char* what;
    std::vector<std::string> past;  // after the three records' lines
    Lines added;                    // the report's lines beside a good home's
    int status;
  };
  std::vector<std::string> stopped = repeated(10, {"0"});
  stopped.push_back("1");
  for (const std::string& line : repeated(1000, {"1", "01"})) {
    stopped.push_back(line);
  }
  const Case cases[] = {
      {.what = "lines that select nothing, some looking meant to",
       .past = repeated(500, {"0", "01", "1 ", "Y"}),
       .added = {"warning MASTER.DAT has 2000 lines past the conference "
                 "file's 3 records"},
       .status = 0},
      {.what = "one line that selects nothing",
       .past = {""},
       .added = {"warning MASTER.DAT has 1 line past the conference file's 3 "
                 "records"},
       .status = 0},
      {.what = "a \"1\" after ten lines, and many after it",
       .past = stopped,
       .added = {"warning MASTER.DAT has 10 lines past the conference file's "
                 "3 records before line 14, where a run stops",
                 beyond(14)},
       .status = 1},
      {.what = "a \"1\" on the first line past them",
       .past = repeated(1000, {"1"}),
       .added = {beyond(4)},
       .status = 1},
  };
  // The report to compare with. A line that also stands here is not news, so each case has to list
  // only what its extra lines add.
  const Lines good = CheckRun(GoodHost()).Output();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostFixture host = GoodHost();
    // The first three lines choose as a good home does, so their rows in the table are the same as
    // in the report above and drop out of the comparison.
    std::vector<std::string> selection = {"1", "0", "1"};
    selection.insert(selection.end(), c.past.begin(), c.past.end());
    host.Selection(selection);
    CheckRun check(host);
    EXPECT_EQ(check.status, c.status);
    Lines lines = check.Output();
    ASSERT_FALSE(lines.empty());
    // It counts faults and warnings and so can differ from the good home's. It is dropped here,
    // after the ASSERT has made sure that there is a line to drop.
    lines.pop_back();  // the summing-up
    Lines added;
    for (const std::string& line : lines) {
      // Finds lines that were added, in the order of the report. A line of the good home's that
      // had gone missing would not be noticed here.
      if (std::find(good.begin(), good.end(), line) == good.end()) {
        added.push_back(line);
      }
    }
    // The order counts: the warning about the lines passed over comes before the fault that ends
    // the run. Where the first line past the records is already a "1", nothing was passed over and
    // the fault stands alone.
    EXPECT_EQ(added, c.added) << check.process.standard_output();
    ExpectNothingWritten(check);

    // Read no further than the run reads.
    WholeRun run(host);
    // 100 is the runtime error that the fault foretells. Lines past the end that do not ask for a
    // record leave the run at 0.
    EXPECT_EQ(run.status, c.status == 0 ? 0 : 100);
    const long run_reads =
        CallsOf(run.file_system, FileOp::kRead, "/home/MASTER.DAT");
    // Guards the comparison below: with a wrong path both counts would be 0 and would agree
    // without proving anything.
    EXPECT_GT(run_reads, 0);
    // The same number of reads shows that the check stops in MASTER.DAT where the run does, even
    // when thousands of lines follow.
    EXPECT_EQ(CallsOf(check.file_system, FileOp::kRead, "/home/MASTER.DAT"),
              run_reads);
  }
}

}  // namespace
}  // namespace oqlst
