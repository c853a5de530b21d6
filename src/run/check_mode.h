#ifndef OQLST_RUN_CHECK_MODE_H_
#define OQLST_RUN_CHECK_MODE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "host/conference_table.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "runstate/home_directory.h"

namespace oqlst {

// What a line of the check says of the thing it names.
enum class CheckMark {
  kOk,       // a run takes it as it should
  kWarning,  // a run accepts it, but it is almost always a mistake
  kFault,    // a run would fail on it or lose a listing
};

// One line of the check's report, built piece by piece: names the host
// stored are shown as their code page 437 glyphs, Linux names with '?' for
// a control byte, so that nothing in a name acts on the terminal.
class CheckLine {
 public:
  CheckLine& Text(std::string_view text);
  // Bytes from a host record or line, each as its glyph.
  CheckLine& Host(std::string_view bytes);
  // A host field: up to its first NUL, trailing blanks dropped, in double
  // quotes when a blank starts it.
  CheckLine& HostName(std::string_view field);
  // A Linux name or text: control bytes as '?', in double quotes when a
  // blank starts or ends it.
  CheckLine& Linux(std::string_view text);
  CheckLine& Number(uint64_t number);

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The report on standard output: one line per thing looked at,
// "ok      ", "warning " or "FAULT   " and what it says, then a line that
// sums up. Checks add their lines in the order they look.
class CheckReport {
 public:
  explicit CheckReport(Process* process) : process_(process) {}

  void Add(CheckMark mark, const CheckLine& line);
  // Writes the summing-up, "FAULT   check: 2 faults, 1 warning, 14 areas
  // looked at", and returns the exit status: 0 without a fault, 1 with.
  int Finish(size_t areas);

  size_t faults() const { return faults_; }
  size_t warnings() const { return warnings_; }

 private:
  Process* process_;
  size_t faults_ = 0;
  size_t warnings_ = 0;
};

// A row of the table of conferences, as the check and oqlst-setup show it:
// "MASTER.DAT line 1, record 0, conference SYSOPS: selected"; a record
// without its line: "MASTER.DAT line 4 (missing), record 3, conference
// NEWCONF: not selected".
CheckLine ConferenceTableLine(const ConferenceTableRow& row);
// The line that sums the records past the rows shown, or an empty line
// when there are none: "records 1000 to 4999: 4000 more, 12 of them
// selected".
CheckLine ConferenceTableRest(const ConferenceTable& table);

// The exit status of a check that found a fault.
inline constexpr int kCheckFaultStatus = 1;

// OQLST --check: reads everything a run reads, as a run reads it and no
// further (MASTER.LCK by the bytes the lock reads, MASTER.DAT up to where a
// run stops), and writes nothing anywhere: no lock, no master.lst, no
// archiver started, no file's time changed (every file is opened for
// reading only, and a listing is closed again unread). Reports on standard
// output, in this order: the home and its files (MASTER.LCK as the lock
// takes it), each drive of MASTER.DRV, MASTER.CFG and the host's
// configuration and conference files, then what the run's walk of
// MASTER.DAT yields, in its order: each selected conference and each of
// its areas, each line that looks meant to select but does not, and the
// sum of the lines past the conference file's last record; the archiver,
// and the summing-up. `home` is the program's directory, `found_home` whether
// the program found its own path. Returns 0 when nothing would fail, 1 when
// something would.
int RunCheck(FileSystem& file_system, Process& process, const HomePath& home,
             bool found_home);

}  // namespace oqlst

#endif  // OQLST_RUN_CHECK_MODE_H_
