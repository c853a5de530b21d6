#ifndef OQLST_TESTS_SUPPORT_TMUX_SESSION_H_
#define OQLST_TESTS_SUPPORT_TMUX_SESSION_H_

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_system.h"

namespace oqlst {

// One character cell of a captured screen and the colours it is drawn in,
// as SGR numbers: 30-37 or 90-97 for the foreground, 40-47 or 100-107 for
// the background, -1 for the terminal's default (a 256-colour palette
// entry n of 16 or more is 1000 + n, a direct colour -2).
struct StyledCell {
  std::string glyph;  // the character, UTF-8
  int foreground = -1;
  int background = -1;
  bool bold = false;
};

// Splits the text of `capture-pane -p -e` into rows of cells. The SGR
// state carries over from one row to the next, as tmux writes it.
std::vector<std::vector<StyledCell>> ParseStyledCapture(std::string_view text);

// A program run in a real terminal: a detached tmux server of its own (own
// socket, no user configuration) with one pane of the given size. Works
// without a terminal of the test's own and as root. The server is killed
// when the session goes.
class TmuxSession {
 public:
  explicit TmuxSession(int columns = 80, int rows = 25);
  ~TmuxSession();

  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts `argv` (argv[0] a path) in `directory` as the pane's program,
  // its standard output sent to a file of the session's own so that the
  // screen and the output can be read apart. `then` is a shell command
  // line run in the same pane once the program has ended (empty: none).
  // False when tmux could not be started.
  bool Start(const std::vector<std::string>& argv, const std::string& directory,
             const std::string& then = "");
  // Waits until the pane's commands have all ended; false when `limit`
  // ran out first.
  bool WaitForEnd(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits until some row of the screen holds `text`; false when `limit`
  // ran out first.
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));

  // The program's exit status, -1 while it has not ended.
  int exit_status() const;
  std::string standard_output() const;
  // The screen's rows as plain text with trailing blanks trimmed (tmux's
  // `capture-pane -p`); always exactly `rows` entries.
  std::vector<std::string> Rows() const;
  // The screen as cells with their colours (from `capture-pane -p -e -N`,
  // trailing blanks kept); exactly `rows` rows, each as long as tmux gives.
  std::vector<std::vector<StyledCell>> StyledRows() const;

  // A tmux format of the pane (`display-message -p`), e.g.
  // "#{scroll_region_upper}", without its line end.
  std::string Format(const std::string& format) const;

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  // Runs one tmux client command on the session's socket; its output.
  std::string Tmux(const std::vector<std::string>& args,
                   bool* ok = nullptr) const;

  int columns_;
  int rows_;
  ScratchDirectory directory_;  // socket, configuration, status and output
  bool started_ = false;
};

}  // namespace oqlst

#endif  // OQLST_TESTS_SUPPORT_TMUX_SESSION_H_
