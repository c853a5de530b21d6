/*
 * Runs the whole program on one fuzz case and returns an empty string, or a sentence on the first
 * thing found wrong. RunAndCheck lays the case out on fakes, runs the program behind a bound on
 * the bytes written, and first checks what holds whatever faults fired: the form of the ending and
 * of the output. If no unpredictable fault fired, it goes on to compare the status, messages,
 * master list, archiver start and area lines with what PredictRun foretold. CheckAgreesWithRun
 * instead runs one home twice, with --check and without, and holds the two results against each
 * other. Both read area lines into lists of AreaEnding, so that lists from different texts can be
 * compared.
 */
#include "fuzz/run_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "fakes/fake_console_device.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_process.h"
#include "fuzz/run_model.h"
#include "run/check_mode.h"
#include "run/lost_listings.h"
#include "run/run_sequence.h"
#include "runstate/fatal_exit.h"

namespace oqlst {
namespace {

// Saves the cursor, sets the scrolling margins back to the whole screen, restores the cursor,
// which setting the margins moves, and resets the colours. An octal escape takes at most three
// digits, so "\0337" is ESC and then "7". Terminal output has to end with exactly these bytes.
constexpr char kReset[] = "\0337\033[r\0338\033[0m";

// Thrown out of the run when it writes far more than it should.
struct Runaway {};

// The fake file system behind a bound on the bytes written.
class BoundedFileSystem : public FileSystem {
 public:
  // Does not own `inner`, which has to outlive this object. The limit is for the bytes of all
  // files together over the whole run.
  BoundedFileSystem(FakeFileSystem* inner, size_t limit)
      : inner_(inner), limit_(limit) {}

  using FileSystem::OpenForReading;
  // The using declaration keeps the base's overloads of this name visible, which the override
  // alone would hide; the same goes for CreateForWriting.
  int OpenForReading(const char* name, FileHandle* handle,
                     uint64_t* size) override {
    return inner_->OpenForReading(name, handle, size);
  }
  using FileSystem::CreateForWriting;
  int CreateForWriting(const char* name, FileHandle* handle,
                       uint64_t* replaced_names) override {
    return inner_->CreateForWriting(name, handle, replaced_names);
  }
  int Read(FileHandle handle, void* buffer, size_t size,
           size_t* count) override {
    return inner_->Read(handle, buffer, size, count);
  }
  int Write(FileHandle handle, const void* buffer, size_t size,
            size_t* count) override {
    // Counts the bytes asked for, before the write, so a run that repeats a failing write for ever
    // is stopped as well.
    written_ += size;
    if (written_ > limit_) throw Runaway{};
    return inner_->Write(handle, buffer, size, count);
  }
  int Seek(FileHandle handle, int64_t position) override {
    return inner_->Seek(handle, position);
  }
  int Close(FileHandle handle) override { return inner_->Close(handle); }
  int Delete(const char* name) override { return inner_->Delete(name); }
  int ChangeDirectory(const char* path) override {
    return inner_->ChangeDirectory(path);
  }
  // A copy asks for a whole chunk; what it moved is what counts.
  int CopyRange(FileHandle from, FileHandle to, size_t size,
                size_t* count) override {
    // The count is known only after the copy, so the run is stopped with the bytes beyond the
    // limit already moved.
    int error = inner_->CopyRange(from, to, size, count);
    written_ += *count;
    if (written_ > limit_) throw Runaway{};
    return error;
  }
  int LockFile(const char* name, char* holder, size_t holder_size) override {
    return inner_->LockFile(name, holder, holder_size);
  }
  int WriteLockRecord(const char* record, size_t size) override {
    return inner_->WriteLockRecord(record, size);
  }
  int InspectLockFile(const char* name, LockFileEntry* entry, char* holder,
                      size_t holder_size) override {
    return inner_->InspectLockFile(name, entry, holder, holder_size);
  }
  int CountLinks(const char* name, uint64_t* links) override {
    return inner_->CountLinks(name, links);
  }
  int ListDirectory(
      const char* path,
      const std::function<bool(std::string_view name)>& visit) override {
    return inner_->ListDirectory(path, visit);
  }
  NodeKind Probe(const char* name) override { return inner_->Probe(name); }
  FileFacts Inspect(const char* name) override { return inner_->Inspect(name); }
  int RealPath(const char* path, std::string* real) override {
    return inner_->RealPath(path, real);
  }
  std::string UserHomeDirectory() override {
    return inner_->UserHomeDirectory();
  }
  bool HomeOfUser(const char* user, std::string* home) override {
    return inner_->HomeOfUser(user, home);
  }
  bool LinkTarget(const char* name, std::string* target) override {
    return inner_->LinkTarget(name, target);
  }
  bool UserName(uint32_t id, std::string* name) override {
    return inner_->UserName(id, name);
  }
  uint32_t RunningUser() override { return inner_->RunningUser(); }
  int FreeSpace(const char* path, uint64_t* bytes) override {
    return inner_->FreeSpace(path, bytes);
  }

 private:
  FakeFileSystem* inner_;
  size_t limit_;
  size_t written_ = 0;
};

// Decodes one UTF-8 character at `text[*i]`; -1 when it is not valid.
int32_t NextCodePoint(std::string_view text, size_t* i) {
  unsigned char lead = static_cast<unsigned char>(text[*i]);
  // The lead byte gives the length. 0x80 to 0xBF only continue a character, so they get 0 and are
  // refused here, as is a character that the end of the text cuts off.
  size_t length = lead < 0x80    ? 1
                  : lead >= 0xF0 ? 4
                  : lead >= 0xE0 ? 3
                  : lead >= 0xC0 ? 2
                                 : 0;
  if (length == 0 || *i + length > text.size()) return -1;
  // The shift leaves the lead byte's own bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  // E2 82 AC starts with 2, becomes 0x82 with the second byte and 0x20AC with the third.
  int32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[*i + k]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
  }
  // The smallest code for each length, indexed by the length. It refuses characters written longer
  // than needed: C0 80 decodes to 0, below the 0x80 that two bytes start at.
  static constexpr int32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  // A refusal leaves *i at the lead byte, so a caller has to stop on -1 or it would meet the same
  // byte again.
  if (code < kShortest[length]) return -1;
  *i += length;
  return code;
}

// A character a glyph may be: no C0 or C1 control and no DEL.
bool IsGlyph(int32_t code) {
  return code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0);
}

// Gives the place and at most 16 bytes from there in hex, so that raw controls do not get into the
// failure message.
std::string Describe(std::string_view what, std::string_view bytes, size_t at) {
  std::ostringstream out;
  out << what << " at byte " << at << " of " << bytes.size() << ":";
  for (size_t i = at; i < std::min(bytes.size(), at + 16); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof(hex), " %02X",
                  static_cast<unsigned char>(bytes[i]));
    out << hex;
  }
  return out.str();
}

// Turns a row into code points, each counted as one cell by the callers. It stops at the first
// invalid byte and keeps what came before; RunAndCheck has put the log through CheckLogStream by
// then.
std::vector<int32_t> CodePoints(std::string_view row) {
  std::vector<int32_t> codes;
  for (size_t i = 0; i < row.size();) {
    int32_t code = NextCodePoint(row, &i);
    if (code < 0) break;
    codes.push_back(code);
  }
  return codes;
}

// Compares one byte of `text` with one code point, so `text` has to be ASCII. A row that ends too
// early does not match.
bool Matches(const std::vector<int32_t>& codes, size_t start,
             std::string_view text) {
  if (codes.size() < start + text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (codes[start + i] != static_cast<unsigned char>(text[i])) return false;
  }
  return true;
}

// The endings of the area lines of a log whose fields hold no controls:
// each area line is one row, "   Adding: ", 30 + 3 + 25 cells, then the
// ending in cells 70 to 75.
bool AreaEndingsOfLog(std::string_view log, std::vector<AreaEnding>* endings,
                      std::string* why) {
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string_view::npos) end = log.size();
    std::vector<int32_t> codes = CodePoints(log.substr(start, end - start));
    // Steps over the line feed; after a last line without one this is past the end, and the loop
    // stops.
    start = end + 1;
    if (!Matches(codes, 0, "   Adding: ")) continue;
    // The 11 cells of "   Adding: " and the 58 of the fields make 69, so a row no longer than that
    // got no ending. Both endings have 6 characters, which makes 75 cells; any other length is an
    // error and not a guess.
    if (codes.size() <= 69) {
      endings->push_back(AreaEnding::kOpen);
    } else if (codes.size() == 75 && Matches(codes, 69, " done.")) {
      endings->push_back(AreaEnding::kDone);
    } else if (codes.size() == 75 && Matches(codes, 69, "ERROR!")) {
      endings->push_back(AreaEnding::kError);
    } else {
      *why = "an area row of " + std::to_string(codes.size()) +
             " cells with no known ending";
      return false;
    }
  }
  return true;
}

std::string Name(AreaEnding ending) {
  switch (ending) {
    case AreaEnding::kDone:
      return "done";
    case AreaEnding::kError:
      return "ERROR!";
    default:
      return "open";
  }
}

std::string Names(const std::vector<AreaEnding>& endings) {
  std::string text;
  // The blank after each name also parts the list from the words that follow it in the messages.
  for (AreaEnding ending : endings) text += Name(ending) + " ";
  return text;
}

// The report's form: "Runtime error NNN at SSSS:OOOO." CR LF, NNN at least
// three digits.
bool ParseReport(const std::string& text, int* number) {
  unsigned segment = 0, offset = 0;
  int consumed = 0;
  // sscanf alone would let too much through: fewer digits, lower-case hex, other text after the
  // dot. So the numbers are printed again in the exact form and compared with the whole text.
  // "Runtime error 5 at 1:2." gives three numbers but is printed as "Runtime error 005 at
  // 0001:0002." and refused. %n does not count in the result, hence 3.
  if (std::sscanf(text.c_str(), "Runtime error %d at %4X:%4X.%n", number,
                  &segment, &offset, &consumed) != 3) {
    return false;
  }
  char expected[64];
  std::snprintf(expected, sizeof(expected),
                "Runtime error %03d at %04X:%04X.\r\n", *number, segment,
                offset);
  return text == expected;
}

// Tells from the record of calls whether the fault's turn came: it counts the calls of the same
// operation and, if the fault names a path, on that path. With nth 3 it has fired once three of
// them are on record.
bool Fired(const FuzzFault& fault, const FakeFileSystem& files) {
  int calls = 0;
  for (const FakeFileCall& call : files.calls()) {
    if (call.op == fault.op && (fault.path.empty() || fault.path == call.path))
      ++calls;
  }
  return calls >= fault.nth;
}

ProgramOutcome OutcomeOf(ArchiverEnd end) {
  switch (end) {
    case ArchiverEnd::kNotStarted:
      return {.started = false, .exited = false, .exit_status = 0, .signal = 0};
    case ArchiverEnd::kExitsNonZero:
      return {.started = true, .exited = true, .exit_status = 1, .signal = 0};
    case ArchiverEnd::kKilled:
      return {.started = true, .exited = false, .exit_status = 0, .signal = 2};
    default:
      return {.started = true, .exited = true, .exit_status = 0, .signal = 0};
  }
}

// Whether the run waits after its message, which it does for each message but this one.
// RunAndCheck then expects a single sleep of 100, and otherwise none.
bool Paused(const std::string& message) {
  return !message.empty() && message != "Error File Area file not found";
}

// The length of the console's own escape sequence at the start of `text`,
// 0 when it is none of them: save and restore the cursor, index, reverse
// index, next line; and control sequences in the exact forms the console
// writes them: colours always from a reset ("0;..."), a cursor position as
// row;column, the scrolling margins as top;bottom, the whole screen
// cleared, a line erased, and cursor moves by a count.
size_t ConsoleSequenceLength(std::string_view text) {
  // The caller has already seen the ESC at text[0]; it is not tested again here.
  if (text.size() < 2) return 0;
  if (std::string_view("78DME").find(text[1]) != std::string_view::npos) {
    return 2;
  }
  if (text[1] != '[') return 0;
  size_t end = 2;
  // Only digits and semicolons count as parameters. In "\033[?25l" the "?" is therefore taken for
  // the final byte, which the switch does not know, and the sequence is refused.
  while (end < text.size() &&
         ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
    ++end;
  }
  // The text ended before a final byte, so the sequence is cut off.
  if (end == text.size()) return 0;
  const std::string_view parameters = text.substr(2, end - 2);
  const size_t separators = static_cast<size_t>(
      std::count(parameters.begin(), parameters.end(), ';'));
  bool valid = false;
  switch (text[end]) {
    case 'm':
      // "0" and "0;1;33" pass; "1;33" and no parameter at all do not, since they would not start
      // from a written reset.
      valid = parameters == "0" || parameters.starts_with("0;");
      break;
    case 'H':
    case 'r':
      // Either nothing or two numbers: "5;10" passes, while "5", ";10" and "5;" do not.
      valid =
          parameters.empty() || (separators == 1 && parameters.front() != ';' &&
                                 parameters.back() != ';');
      break;
    case 'J':
      valid = parameters == "2";
      break;
    case 'K':
      // Nothing or a single digit.
      valid = parameters.size() <= 1 && separators == 0;
      break;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'G':
    case 'd':
      valid = separators == 0;
      break;
    default:
      break;
  }
  return valid ? end + 1 : 0;
}

// The case's home on `files`, and the faults it arms.
void LayOut(const FuzzCase& c, FakeFileSystem& files) {
  for (const std::string& directory : c.directories) {
    files.AddDirectory(directory);
  }
  for (const auto& [path, bytes] : c.files) {
    // `files` holds the hard links too, with the same bytes. Added here they would become files of
    // their own, so they are left for the next loop, when the files they name exist.
    if (c.hard_links.count(path) == 0) files.AddFile(path, bytes);
  }
  for (const auto& [path, existing] : c.hard_links) {
    files.AddHardLink(path, existing);
  }
  for (const auto& [path, kind] : c.special_files) {
    files.AddSpecialFile(path, kind);
  }
  for (const auto& [path, target] : c.symbolic_links) {
    files.AddSymbolicLink(path, target);
  }
  for (const FuzzFault& fault : c.faults) {
    files.FailCall(fault.op, fault.path, fault.nth, fault.error);
  }
}

}  // namespace

// Goes through the bytes as a terminal would. An ESC has to begin one of the console's own
// sequences, bell, CR and LF may stand alone, and everything else has to be a glyph in valid
// UTF-8. The result is empty or describes the first offence.
std::string CheckTerminalStream(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B) {
      size_t length = ConsoleSequenceLength(bytes.substr(i));
      if (length == 0) {
        return Describe("an escape sequence the console does not send", bytes,
                        i);
      }
      i += length;
      continue;
    }
    if (c == '\a' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // NextCodePoint moves `i` past a valid character, so its start is kept for the message about a
    // control.
    size_t at = i;
    int32_t code = NextCodePoint(bytes, &i);
    if (code < 0) return Describe("bytes that are not UTF-8", bytes, at);
    if (!IsGlyph(code)) return Describe("a raw control", bytes, at);
  }
  return "";
}

// Stricter than the terminal's check: LF is the only control allowed, so an ESC, a CR or a bell is
// an error here.
std::string CheckLogStream(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\n') {
      ++i;
      continue;
    }
    size_t at = i;
    int32_t code = NextCodePoint(bytes, &i);
    if (code < 0) return Describe("bytes that are not UTF-8", bytes, at);
    if (!IsGlyph(code)) return Describe("a raw control", bytes, at);
  }
  return "";
}

// The order of the checks matters: those that need the prediction come after the test for
// unpredictable faults. An empty result can also mean that the case was left aside.
std::string RunAndCheck(const FuzzCase& c) {
  const Prediction want = PredictRun(c);
  // A case that the model calls too big is not run at all.
  if (want.too_big) return "";
  const std::string master_list = std::string(kHome) + "/master.lst";

  FakeFileSystem files;
  LayOut(c, files);
  if (c.master_list_limit >= 0) {
    files.LimitFileSize(master_list, static_cast<size_t>(c.master_list_limit));
  }
  if (c.open_handle_limit >= 0) files.LimitOpenHandles(c.open_handle_limit);
  if (c.copy_range) files.AllowCopyRange();

  FakeConsoleDevice console;
  console.set_has_terminal(c.has_terminal);
  console.set_size(c.terminal_size);
  console.set_has_timer(c.timer);
  // Lives outside the observer, which captures it by reference and counts in it over the whole
  // run.
  int file_calls = 0;
  if (c.timer && c.timer_every > 0) {
    // As the timer's thread would, while the run waits in a call that may
    // block (seeks and closes are not such calls).
    files.SetCallObserver([&](const FakeFileCall& call) {
      if (call.op == FileOp::kSeek || call.op == FileOp::kClose) return;
      // Counts only the calls that get this far: with timer_every 3 the timer fires at the third,
      // the sixth and so on, however many seeks and closes lie between.
      if (++file_calls % c.timer_every == 0) console.FireTimer();
    });
  }

  FakeProcess process(&files);
  process.set_outcome(OutcomeOf(c.archiver_end));
  std::string archived_list;
  process.set_program([&](const FakeProgramRun&) {
    // The list is copied when the archiver starts, before it may be deleted, because the
    // prediction has one list for this moment and another for the end of the run.
    archived_list = files.Contents(master_list);
    if (c.archiver_removes_list) files.Delete(master_list.c_str());
  });

  // A run may write the master list and a little more; far more means it
  // would never end.
  const size_t longest = std::max(want.list.size(), want.archived_list.size());
  // Twice the longer of the two predicted lists and 1,048,576 bytes more, so even a run with an
  // empty list has room for its other writes.
  BoundedFileSystem bounded(&files, 2 * longest + (1 << 20));
  int status = -1;
  try {
    status = RunProgram({&bounded, &console, &process});
  } catch (const Runaway&) {
    return "the run wrote far more than its master list: it would not end";
  }

  // The three endings.
  const std::string& out = process.standard_output();
  // Without a report the status may be 0, that of a handled failure, or 23 for lost listings. Any
  // other status has to come with a report.
  if (out.empty()) {
    if (status != 0 && status != kHandledFailureStatus && status != 23)
      return "status " + std::to_string(status) + " without a report";
  } else {
    int number = -1;
    if (!ParseReport(out, &number))
      return "standard output is no report: " + out;
    // The exit status keeps the low eight bits of the number: 161 stays 161, while 300 would
    // become 44.
    if ((number & 0xFF) != status) {
      return "report " + out + " with status " + std::to_string(status);
    }
  }

  // Nothing raw on the terminal or in the log.
  if (c.has_terminal) {
    if (!console.log().empty()) return "a log beside the terminal";
    std::string why = CheckTerminalStream(console.terminal());
    if (!why.empty()) return "terminal: " + why;
    const std::string& t = console.terminal();
    // sizeof counts the closing zero byte, hence the - 1. The length is tested first because the
    // subtraction would wrap on a shorter stream and compare would throw.
    if (t.size() < sizeof(kReset) - 1 ||
        t.compare(t.size() - (sizeof(kReset) - 1), std::string::npos, kReset) !=
            0) {
      return "the terminal is not reset at the end";
    }
  } else {
    if (!console.terminal().empty())
      return "terminal output without a terminal";
    std::string why = CheckLogStream(console.log());
    if (!why.empty()) return "log: " + why;
  }

  // A fault beyond the model fired: only the checks above hold.
  for (const FuzzFault& fault : c.faults) {
    // A fault that was armed but whose call never came has changed nothing, so the case still goes
    // on to the comparison.
    if (!fault.predictable && Fired(fault, files)) return "";
  }

  if (status != want.exit_status) {
    return "status " + std::to_string(status) + ", expected " +
           std::to_string(want.exit_status) + " (report '" + want.report +
           "', message '" + want.message + "')";
  }
  if (out != want.report)
    return "report '" + out + "', expected '" + want.report + "'";
  if (!want.message.empty()) {
    // On a terminal of fewer than 80 columns the message may not stand in one piece, so it is
    // looked for only in the log or on a wide screen.
    bool wide = !c.has_terminal || c.terminal_size.columns >= 80;
    const std::string& shown =
        c.has_terminal ? console.terminal() : console.log();
    if (wide && shown.find(want.message) == std::string::npos) {
      return "the message '" + want.message + "' is not shown";
    }
  }
  std::vector<int> pauses;
  if (Paused(want.message)) pauses.push_back(100);
  // The whole list of waits is compared, so an extra wait or one of another length fails just as a
  // missing one does.
  if (console.sleeps() != pauses)
    return "the pauses differ for '" + want.message + "'";

  if (files.Exists(master_list) != want.list_exists) {
    return want.list_exists ? "master.lst is gone" : "master.lst is left";
  }
  if (files.Contents(master_list) != want.list) {
    return "master.lst holds " +
           std::to_string(files.Contents(master_list).size()) +
           " bytes, expected " + std::to_string(want.list.size());
  }

  if (process.runs().size() != (want.archiver_started ? 1u : 0u)) {
    return "the archiver ran " + std::to_string(process.runs().size()) +
           " times";
  }
  if (want.archiver_started) {
    const FakeProgramRun& run = process.runs()[0];
    // argv starts with the program's own path. The archive and the list are named without a
    // directory, which is why the directory the archiver was started in is checked along with
    // them.
    std::vector<std::string> argv = {want.archiver_path, "MASTER.ZIP",
                                     "MASTER.LST", "-EX"};
    if (run.path != want.archiver_path || run.argv != argv ||
        run.directory != kHome) {
      return "the archiver was started as " + run.path + " in " + run.directory;
    }
    // This is the copy taken at the archiver's start; the file as the run left it has been
    // compared above.
    if (archived_list != want.archived_list) {
      return "the archiver found a master list of " +
             std::to_string(archived_list.size()) + " bytes, expected " +
             std::to_string(want.archived_list.size());
    }
  }

  // Needs fields without controls, since a control could break an area line into more than one
  // row. Terminal output is left out because it is no plain list of rows.
  if (!c.has_terminal && c.plain_fields) {
    std::vector<AreaEnding> shown;
    std::string why;
    if (!AreaEndingsOfLog(console.log(), &shown, &why)) return why;
    if (shown != want.areas) {
      return "area lines ended " + Names(shown) + ", expected " +
             Names(want.areas);
    }
  }
  return "";
}

// Turns the check's report into the endings a run should show, in the order of the report, so that
// the result can be held against that of AreaEndingsOfLog.
std::vector<AreaEnding> AreaEndingsOfCheck(std::string_view report) {
  constexpr std::string_view kRunShowsError = "; a run shows ERROR!";
  constexpr std::string_view kCutShort = "adds no listing for it";
  std::vector<AreaEnding> endings;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string_view::npos) end = report.size();
    const std::string_view line = report.substr(start, end - start);
    start = end + 1;
    // A line is a mark of 8 characters and then its text. The length is tested first because
    // substr throws when it starts past the end; a line of exactly 8 gives an empty piece and is
    // skipped.
    if (line.size() < 8 || line.substr(8, 5) != "area ") continue;
    const std::string_view mark = line.substr(0, 8);
    if (mark == "FAULT   " && line.ends_with(kRunShowsError)) {
      endings.push_back(AreaEnding::kError);
    } else if (mark == "FAULT   " && line.ends_with(kCutShort)) {
      // An area without a listing has a row with no ending in the run. A FAULT line for an area
      // that closes in neither of the two ways adds nothing to the list.
      endings.push_back(AreaEnding::kOpen);
    } else if (mark == "ok      " || mark == "warning ") {
      // A warning does not change what the run shows, so it counts as done, like "ok".
      endings.push_back(AreaEnding::kDone);
    }
  }
  return endings;
}

std::string CheckVerdictAgrees(int check_status, std::string_view report,
                               int run_status, std::string_view log,
                               bool plain_fields) {
  // Works in one direction only: a check without faults demands status 0 from the run, while a
  // check with faults does not by itself demand a failing run.
  if (check_status == 0 && run_status != 0) {
    return "the check found no fault, the run ended with status " +
           std::to_string(run_status);
  }
  // Only a run that walked every area (its status 0, or 23 for listings
  // lost) showed all of them.
  if (run_status != 0 && run_status != kLostListingsStatus) return "";
  const std::vector<AreaEnding> checked = AreaEndingsOfCheck(report);
  const auto errors = [](const std::vector<AreaEnding>& endings) {
    return static_cast<uint64_t>(
        std::count(endings.begin(), endings.end(), AreaEnding::kError));
  };
  // "OQLST 1.0 ended with status 23: 4 areas added, 2 showed ERROR!, ...",
  // or "...: no conference selected, ..." when MASTER.DAT selects none.
  const size_t closing = log.rfind("OQLST 1.0 ended with status ");
  if (closing == std::string_view::npos) {
    return "the run's log has no closing line";
  }
  if (log.find(": no conference selected, ", closing) !=
      std::string_view::npos) {
    // Without a selected conference there is no count to read, so the check may not have marked a
    // single listing as an error.
    if (errors(checked) != 0) {
      return "the check marks " + std::to_string(errors(checked)) +
             " listings \"a run shows ERROR!\", the run selected no "
             "conference";
    }
    return "";
  }
  const size_t count_at = log.find(" added, ", closing);
  if (count_at == std::string_view::npos) {
    return "the run's closing line has no count of areas";
  }
  // " added, " has 8 characters, so the number begins right after it, and strtoull stops at the
  // blank behind it: "4 areas added, 2 showed ERROR!" gives 2. The copy into a std::string
  // supplies the closing zero byte that strtoull needs.
  const uint64_t shown =
      std::strtoull(std::string(log.substr(count_at + 8)).c_str(), nullptr, 10);
  if (errors(checked) != shown) {
    return "the check marks " + std::to_string(errors(checked)) +
           " listings \"a run shows ERROR!\", the run showed " +
           std::to_string(shown);
  }
  if (!plain_fields) return "";
  std::vector<AreaEnding> ran;
  std::string why;
  if (!AreaEndingsOfLog(log, &ran, &why)) return why;
  // The numbers of errors agree by now; this compares their order as well, and the rows that are
  // done or open.
  if (checked != ran) {
    return "the check's areas " + Names(checked) + "against the run's " +
           Names(ran);
  }
  return "";
}

std::string CheckAgreesWithRun(const FuzzCase& c) {
  if (!HasNoOutsideFault(c) || PredictRun(c).too_big) return "";
  // Left aside: a home that holds a regular master.lst before the run. The
  // run refuses to read the one it writes as a listing or an area file
  // (ERROR!, or the area file not found), where the check finds the old
  // file. A master.lst that is a link or a special file the check faults
  // as the run does.
  const std::string master_list = std::string(kHome) + "/master.lst";
  if (c.files.count(master_list) != 0) return "";
  int statuses[2] = {-1, -1};
  std::string outputs[2];
  std::string report;
  // The first round is the check, the second the run. Each gets a home and fakes of its own, so
  // that the master list and other changes of one are not there for the other.
  for (int run = 0; run < 2; ++run) {
    FakeFileSystem files;
    LayOut(c, files);
    // An archiver that works: the programs of the home may be executed.
    for (const auto& [path, bytes] : c.files) {
      if (bytes.starts_with("#!")) files.SetExecutable(path);
    }
    FakeConsoleDevice console;
    // Without a terminal the run writes to the log, where the area rows and the closing line are
    // looked for.
    console.set_has_terminal(false);
    FakeProcess process(&files);
    const char* check[] = {"--check"};
    statuses[run] = run == 0 ? RunProgram({&files, &console, &process}, check)
                             : RunProgram({&files, &console, &process});
    // The check's report is on its standard output, the run's lines are in the console's log. What
    // the run puts on standard output serves only the message below.
    outputs[run] = run == 0 ? process.standard_output() : console.log();
    if (run == 1) report = process.standard_output();
  }
  std::string why = CheckVerdictAgrees(statuses[0], outputs[0], statuses[1],
                                       outputs[1], c.plain_fields);
  if (why.empty()) return "";
  return why + "\nthe check:\n" + outputs[0] + "the run: " + report + "\n" +
         outputs[1];
}

}  // namespace oqlst
