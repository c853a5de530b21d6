#ifndef OQLST_CONSOLE_LOG_RENDERER_H_
#define OQLST_CONSOLE_LOG_RENDERER_H_

#include <cstdint>
#include <string_view>

#include "console/held_output.h"
#include "console/screen_model.h"
#include "console/screen_renderer.h"
#include "platform/console_device.h"

namespace oqlst {

// Writes the screen model to the log when there is no terminal: each row
// as one plain UTF-8 text line (code page 437 glyphs, trailing blanks
// trimmed, no control sequences), written when the cursor leaves the row
// downward. A row the text wraps out of is no line of its own: the rows
// it goes on in complete the line, blanks between them kept, so that a
// line of the program is one line of the log however long. A
// row already written and not changed since is not written again, so the log
// reads like the screen: a row that the cursor returns to and leaves once more
// gives one line, and a blank row that a scroll or a clear brings in counts as
// new.
class LogRenderer : public ScreenRenderer {
 public:
  LogRenderer(ConsoleDevice* device, const ScreenModel* screen)
      : screen_(screen), output_(device, HeldOutput::Sink::kLog) {}

  void CellChanged(int column, int row) override;
  void CellsChanged(int, int, int row) override { CellChanged(0, row); }
  void LeavingRow(int row) override;
  void Wrapping(int) override { wrapping_ = true; }
  void Scrolled(const Window& window, uint8_t attribute) override;
  // Writes the rows of the window that hold text the log does not have.
  void ClearingWindow(const Window& window) override;
  void Cleared(const Window& window, uint8_t attribute) override;
  // Writes a row the cursor has changed and now left for the new window.
  void WindowChanged(const Window& window) override;
  void Bell() override {}

  // Holds `text` and a line end as one line of the log, after the rows
  // written so far; the rows do not change.
  void WriteNote(std::string_view text);

  void Flush() override { output_.Flush(); }
  bool HasHeld() const override { return output_.held() > 0; }
  // Also writes what the cursor's row holds that is not yet in the log.
  void Finish() override;

 private:
  bool RowIsBlank(int row) const;
  // Writes `row` if it was written to and holds text the log lacks.
  void WriteIfUnlogged(int row);
  // With `wraps`, the row's every cell and no line end.
  void WriteRow(int row, bool wraps = false);
  // Ends a line the log holds the start of.
  void EndOpenLine();

  const ScreenModel* screen_;
  HeldOutput output_;
  struct RowState {
    // Written to the log and not changed since.
    bool logged = false;
    // Cells written there that the log does not have yet.
    bool written = false;
  };
  // Per row (index row - 1).
  RowState rows_[ScreenModel::kMaxRows] = {};
  // The cursor is leaving its row by a wrap.
  bool wrapping_ = false;
  // The log's last line wraps: more of it follows, after the blanks that
  // ended the rows it filled so far (written only if more text follows).
  bool line_open_ = false;
  int open_blanks_ = 0;
};

}  // namespace oqlst

#endif  // OQLST_CONSOLE_LOG_RENDERER_H_
