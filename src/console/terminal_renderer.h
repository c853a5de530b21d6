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

// Draws the screen model on an ECMA-48 terminal. Every cell is written as
// its code page 437 glyph in UTF-8 after an explicit cursor position
// wherever the terminal's cursor is not known to be, so no byte of data
// reaches the terminal as it is and the terminal never wraps or scrolls on
// its own. Colours are sent as a full SGR when the attribute changes.
class TerminalRenderer : public ScreenRenderer {
 public:
  TerminalRenderer(ConsoleDevice* device, const ScreenModel* screen)
      : screen_(screen), output_(device, HeldOutput::Sink::kTerminal) {}

  void CellChanged(int column, int row) override;
  void CellsChanged(int first, int last, int row) override;
  // Only after another program ran: the line end is sent as CR LF.
  void LeavingRow(int) override;
  // A window as wide as the model scrolls by the terminal's scrolling
  // margins; a narrower one is drawn again from the model.
  void Scrolled(const Window& window, uint8_t attribute) override;
  void Cleared(const Window& window, uint8_t attribute) override;
  void WindowChanged(const Window&) override;
  void Bell() override;

  // Leaves the terminal's cursor at the model's cursor and sends what is
  // held.
  void Flush() override;
  bool HasHeld() const override { return output_.held() > 0; }
  // Flushes, then resets margins and colours; the cursor stays where the
  // model has it and the screen keeps what it shows.
  void Finish() override;
  // From now on, until the window is set or cleared, output goes where the
  // other program left the terminal's cursor: cells follow one another
  // without cursor positions and line ends are CR LF, which the terminal
  // scrolls within the margins itself.
  void ResumeAfterProgram() override;

 private:
  void DrawCell(int column, int row);
  // Draws cells first to last of `row`, all in one attribute.
  void DrawCells(int first, int last, int row);
  // The glyphs of cells first to last of `row`, in one piece.
  void AppendGlyphs(int first, int last, int row);
  void DrawWindow(const Window& window);
  void MoveTo(int column, int row);
  void SetAttribute(uint8_t attribute);
  void SetMargins(int top, int bottom);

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
};

}  // namespace oqlst

#endif  // OQLST_CONSOLE_TERMINAL_RENDERER_H_
