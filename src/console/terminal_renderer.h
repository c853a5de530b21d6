#ifndef OQLST_CONSOLE_TERMINAL_RENDERER_H_
#define OQLST_CONSOLE_TERMINAL_RENDERER_H_

#include <cstdint>

#include "console/held_output.h"
#include "console/screen_model.h"
#include "console/screen_renderer.h"
#include "platform/console_device.h"

namespace oqlst {

// Written at every ending and by the break handler: saves the cursor,
// resets the scrolling margins (which homes the cursor), restores the
// cursor and resets the colours.
inline constexpr char kTerminalReset[] = "\0337\033[r\0338\033[0m";

// Draws the screen model on an ECMA-48 terminal in frames: the model's
// changes are noted as they come, and Flush sends what the terminal lacks
// of the model as it now stands, in one write. Rows that scrolled through
// the window since the last frame are not drawn; scrolls of a window as
// wide as the screen are sent as scrolls (IND within the margins), so the
// rows that stay are not drawn again. Every cell is written as its code
// page 437 glyph in UTF-8 after an explicit cursor position wherever the
// terminal's cursor is not known to be, so no byte of data reaches the
// terminal as it is and the terminal never wraps or scrolls on its own.
// Colours are sent as a full SGR when the attribute changes.
class TerminalRenderer : public ScreenRenderer {
 public:
  TerminalRenderer(ConsoleDevice* device, const ScreenModel* screen);

  void CellChanged(int column, int row) override;
  void CellsChanged(int first, int last, int row) override;
  // Only after another program ran: the line end is sent as CR LF.
  void LeavingRow(int) override;
  // A window as wide as the model scrolls by the terminal's scrolling
  // margins; a narrower one is drawn again from the model.
  void Scrolled(const Window& window, uint8_t attribute) override;
  // What the screen shows before a clear is sent first, to be seen if only
  // briefly.
  void ClearingWindow(const Window&) override;
  void Cleared(const Window& window, uint8_t attribute) override;
  void WindowChanged(const Window&) override;
  void Bell() override;

  // Sends the frame: afterwards the terminal shows the model exactly, its
  // cursor at the model's cursor.
  void Flush() override;
  bool HasHeld() const override;
  // Flushes, then resets margins and colours; the cursor stays where the
  // model has it and the screen keeps what it shows.
  void Finish() override;
  // From now on, until the window is set or cleared, output goes where the
  // other program left the terminal's cursor, as it is made: cells follow
  // one another without cursor positions and line ends are CR LF, which
  // the terminal scrolls within the margins itself.
  void ResumeAfterProgram() override;
  // The screen is cleared and every cell drawn again, the cursor put where
  // the model has it. Nothing once another program has drawn: the model no
  // longer holds all that the screen shows.
  void DrawAgain() override;

 private:
  // Notes cells first to last of `row` as not yet on the terminal.
  void MarkChanged(int first, int last, int row);
  // Sends the clear and the scrolls noted since the last frame.
  void SendClearAndScrolls();
  // Draws the noted cells of `row`.
  void DrawChanged(int row);
  // Draws cells first to last of `row`, all in one attribute.
  void DrawCells(int first, int last, int row);
  // The glyphs of cells first to last of `row`, in one piece.
  void AppendGlyphs(int first, int last, int row);
  void MoveTo(int column, int row);
  void SetAttribute(uint8_t attribute);
  void SetMargins(int top, int bottom);

  ConsoleDevice* device_;
  const ScreenModel* screen_;
  HeldOutput output_;
  // The attribute of the last SGR sent; -1 when not known.
  int sent_attribute_ = -1;
  // Where the terminal's cursor is, when that is known.
  bool cursor_known_ = false;
  int cursor_column_ = 0;
  int cursor_row_ = 0;
  // The scrolling margins last sent; 0 when not known.
  int margin_top_ = 0;
  int margin_bottom_ = 0;
  // True after another program ran, while the cursor is where it left it.
  bool following_ = false;

  // What the next frame sends, in this order: a clear of the whole screen,
  // scrolls of one full-width window, then the changed cells.
  bool clear_noted_ = false;
  uint8_t clear_attribute_ = 0;
  int scrolls_ = 0;  // at most the window's height: more change nothing
  int scroll_top_ = 0;
  int scroll_bottom_ = 0;
  uint8_t scroll_attribute_ = 0;
  bool cells_noted_ = false;
  // Per row (index row - 1): the changed columns, first > last when none.
  uint8_t first_changed_[ScreenModel::kMaxRows];
  uint8_t last_changed_[ScreenModel::kMaxRows];
};

}  // namespace oqlst

#endif  // OQLST_CONSOLE_TERMINAL_RENDERER_H_
