/*
 * Runs a program in a detached tmux pane of fixed size and reads back what its screen shows. Start
 * writes the configuration and a shell script into the session's own directory and launches the
 * server; later calls go through Tmux, which runs one client command on that directory's socket.
 * The script leaves the program's output and exit status in files there, while Rows and StyledRows
 * capture the pane, the latter decoding colours through ParseStyledCapture. A session starts at
 * most once, and the destructor ends the server.
 */
#include "support/tmux_session.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <thread>

#include "support/test_system.h"

namespace oqlst {
namespace {

constexpr char kTmux[] = "/usr/bin/tmux";
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The server's whole configuration: no user file is read. The pane stays
// after its commands end, and tmux writes nothing into it then (a "Pane is
// dead" line would scroll the screen). No status line, so the pane is the
// whole window.
constexpr char kConfiguration[] =
    "set -g remain-on-exit on\n"
    "set -g remain-on-exit-format ''\n"
    "set -g status off\n"
    "set -g default-shell /bin/sh\n"
    "set -g history-limit 0\n";

std::vector<std::string> SplitLines(const std::string& text, size_t count) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size() && lines.size() < count) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Pads with empty lines, so a caller can index any screen row even when the capture is shorter.
  lines.resize(count);
  return lines;
}

// Takes the length from the lead byte alone; a stray continuation byte (0x80 to 0xBF) counts as
// one character.
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Colours are kept as foreground SGR codes or background ones, with -1 for the terminal's default.
struct SgrState {
  int foreground = -1;
  int background = -1;
  bool bold = false;
};

void ApplySgr(std::string_view parameters, SgrState* state) {
  std::vector<int> numbers;
  size_t start = 0;
  // The <= lets an empty parameter count as 0, so a bare ESC[m resets the state as ESC[0m does;
  // "1;31" gives 1 and 31.
  while (start <= parameters.size()) {
    size_t end = parameters.find_first_of(";:", start);
    if (end == std::string_view::npos) end = parameters.size();
    int value = 0;
    for (char c : parameters.substr(start, end - start)) {
      if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    }
    numbers.push_back(value);
    start = end + 1;
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    int n = numbers[i];
    if (n == 0) {
      *state = SgrState();
    } else if (n == 1) {
      state->bold = true;
    } else if (n == 22) {
      state->bold = false;
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      state->foreground = n;
    } else if (n == 39) {
      state->foreground = -1;
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      state->background = n;
    } else if (n == 49) {
      state->background = -1;
    } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
      // Extended colours: 5;n (palette) or 2;r;g;b (direct, kept as -2).
      int colour = -2;
      if (numbers[i + 1] == 5 && i + 2 < numbers.size()) {
        int index = numbers[i + 2];
        // The first 16 palette entries become the plain codes, so both spellings of a colour
        // compare equal: index 1 gives 31 and index 9 gives 91. Higher ones move past the SGR
        // codes: 200 gives 1200.
        colour = index < 8    ? 30 + index
                 : index < 16 ? 90 + index - 8
                              : 1000 + index;
        i += 2;
      } else if (numbers[i + 1] == 2) {
        // Skips the 2 and the three components, with the loop's own ++i moving past the last;
        // otherwise they would be read as SGR codes.
        i += 4;
      }
      if (n == 38) {
        state->foreground = colour;
      } else {
        // Plain background codes lie 10 above the foreground ones, so 31 becomes 41 and 91 becomes
        // 101; -2 and the values from 1000 up are the same for both.
        state->background = colour < 0 || colour >= 1000 ? colour : colour + 10;
      }
    }
  }
}

}  // namespace

std::vector<std::vector<StyledCell>> ParseStyledCapture(std::string_view text) {
  std::vector<std::vector<StyledCell>> rows(1);
  // One state serves the whole capture: a newline starts a row but does not reset the colours.
  SgrState state;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      // A control sequence ends at its first byte from 0x40 to 0x7E. Only those ending in 'm'
      // change the style; others are dropped without making a cell.
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) {
        ++end;
      }
      if (end < text.size() && text[end] == 'm') {
        ApplySgr(text.substr(i + 2, end - i - 2), &state);
      }
      i = end + 1;
    } else {
      size_t length = Utf8Length(c);
      StyledCell cell;
      cell.glyph = std::string(text.substr(i, length));
      cell.foreground = state.foreground;
      cell.background = state.background;
      cell.bold = state.bold;
      rows.back().push_back(cell);
      i += length;
    }
  }
  // A final newline has opened a row that holds nothing; "ab\n" is one row, not two.
  if (rows.back().empty() && !text.empty() && text.back() == '\n') {
    rows.pop_back();
  }
  return rows;
}

TmuxSession::TmuxSession(int columns, int rows)
    : columns_(columns), rows_(rows), directory_("oqlst-tmux") {}

TmuxSession::~TmuxSession() {
  if (started_) {
    // Whatever still runs in the pane (a test that stopped half-way) goes
    // first: a program that ignores the hang-up tmux sends would otherwise
    // keep the server alive.
    bool ok = false;
    std::string pane =
        Tmux({"display-message", "-p", "#{pane_dead} #{pane_pid}"}, &ok);
    // These defaults mean there is nothing to kill, should the reply not parse. The pid > 1 test
    // matters because kill(-1) would signal every process it may, and kill(0) the test's own
    // group.
    int dead = 1;
    int pid = 0;
    if (ok && sscanf(pane.c_str(), "%d %d", &dead, &pid) == 2 && dead == 0 &&
        pid > 1) {
      kill(-pid, SIGKILL);
    }
    Tmux({"kill-server"});
  }
}

std::string TmuxSession::Format(const std::string& format) const {
  std::string text = Tmux({"display-message", "-p", format});
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args,
                              bool* ok) const {
  // The private socket and configuration keep the session apart from any tmux the user runs; -u
  // makes the client use UTF-8.
  std::vector<std::string> argv = {
      kTmux, "-u", "-S", directory_ / "socket", "-f", directory_ / "tmux.conf"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildResult result = RunChild(argv, "/", false, std::chrono::seconds(10));
  if (ok != nullptr) *ok = result.ended && result.exit_status == 0;
  return result.standard_output;
}

bool TmuxSession::Start(const std::vector<std::string>& argv,
                        const std::string& directory, const std::string& then) {
  if (directory_.path().empty() || started_ || argv.empty()) return false;
  WriteFile(directory_ / "tmux.conf", kConfiguration);

  // The pane runs this script: the program with its output to a file,
  // then its exit status to another, then the follow-up command.
  std::string script;
  // Each word is quoted, so the shell passes it on unchanged, whereas `then` goes in as shell
  // code. Only standard output is redirected; standard error still shows in the pane.
  for (const std::string& word : argv) script += ShellQuoted(word) + " ";
  script += "> " + ShellQuoted(directory_ / "stdout") + "\n";
  // The status is written under another name and then renamed, so a reader finds either no status
  // file or a complete one. The echo must directly follow the program, or $? would belong to
  // another command.
  script += "echo $? > " + ShellQuoted(directory_ / "status.part") + "\n";
  script += "mv " + ShellQuoted(directory_ / "status.part") + " " +
            ShellQuoted(directory_ / "status") + "\n";
  script += then + "\n";
  WriteFile(directory_ / "run.sh", script);

  bool ok = false;
  Tmux({"new-session", "-d", "-x", std::to_string(columns_), "-y",
        std::to_string(rows_), "-c", directory, "/bin/sh",
        directory_ / "run.sh"},
       &ok);
  started_ = ok;
  return ok;
}

// Waits for the whole script, follow-up command included, not just the program. It relies on
// remain-on-exit, which keeps the pane there to be asked.
bool TmuxSession::WaitForEnd(std::chrono::milliseconds limit) {
  if (!started_) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    bool ok = false;
    std::string dead = Tmux({"display-message", "-p", "#{pane_dead}"}, &ok);
    // A server that is gone has nothing left running.
    if (!ok || dead.rfind("1", 0) == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::WaitForText(std::string_view text,
                              std::chrono::milliseconds limit) {
  if (!started_) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Each row is searched alone, so text that wraps onto a second row is not found.
    for (const std::string& row : Rows()) {
      if (row.find(text) != std::string::npos) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

int TmuxSession::exit_status() const {
  std::string status = ReadFile(directory_ / "status");
  // The file appears only after the program has ended, so -1 also means that it is still running.
  if (status.empty()) return -1;
  return atoi(status.c_str());
}

std::string TmuxSession::standard_output() const {
  return ReadFile(directory_ / "stdout");
}

std::vector<std::string> TmuxSession::Rows() const {
  return SplitLines(Tmux({"capture-pane", "-p"}), static_cast<size_t>(rows_));
}

std::vector<std::vector<StyledCell>> TmuxSession::StyledRows() const {
  std::vector<std::vector<StyledCell>> rows =
      ParseStyledCapture(Tmux({"capture-pane", "-p", "-e", "-N"}));
  rows.resize(static_cast<size_t>(rows_));
  return rows;
}

}  // namespace oqlst
