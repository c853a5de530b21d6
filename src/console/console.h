#ifndef OQLST_CONSOLE_CONSOLE_H_
#define OQLST_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <string_view>

#include "console/log_renderer.h"
#include "console/screen_model.h"
#include "console/screen_renderer.h"
#include "console/terminal_renderer.h"
#include "fileio/blocking_call_hook.h"
#include "fileio/pending_error.h"
#include "platform/console_device.h"

namespace oqlst {

// The run's text screen: a banner row, a scrolling window below it,
// colours and line output. The model is 80 columns wide on a terminal of
// at least 80 (the terminal's own width otherwise) and as tall as the
// terminal; without a terminal it is 80 by 25 and each row goes to the log
// as a plain text line.
//
// While the pending error is set, WriteText, WriteByte and EndLine do
// nothing at all. Output is held and reaches the device at the latest at
// the next blocking call (Flush).
class Console : public BlockingCallHook {
 public:
  Console(ConsoleDevice* device, const PendingError* error);
  ~Console() override;

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void SetTextColour(int colour);
  void SetBackgroundColour(int colour);
  void ClearWindow();
  // Refused calls change nothing (see ScreenModel::SetWindow).
  void SetWindow(int x1, int y1, int x2, int y2);
  void WriteText(std::string_view text);
  // One raw byte as a character: 7, 8, 10 and 13 act as controls; every
  // other code is drawn as its glyph.
  void WriteByte(uint8_t byte);
  // Every byte of `text` drawn as its glyph: no code acts as a control.
  void WriteGlyphs(std::string_view text);
  // CR then LF.
  void EndLine();
  // Without a terminal, one line of the log that is not a screen row (the
  // lines that open and close a run's log), after the rows written so
  // far; nothing on a terminal. Not silenced by a pending error.
  void WriteLogNote(std::string_view text);
  // Shows what is held, then waits `milliseconds`.
  void Pause(int milliseconds);
  // From now on Ctrl-C ends the run at once with exit status 255, leaving
  // the terminal usable.
  void BreakOff();

  // Sends what is held to the device.
  void Flush();
  // At every ending: flushes, writes the last log row, and resets the
  // terminal's scrolling margins and colours, the cursor left after the
  // last output. The screen is not cleared.
  void Finish();

  // Another program (the archiver) has written to the terminal: output
  // from now on continues where it left the cursor.
  void ResumeAfterProgram();

  void BeforeBlockingCall() override { Flush(); }

  const ScreenModel& screen() const { return screen_; }
  bool has_terminal() const { return device_->HasTerminal(); }

 private:
  // Writes do nothing while a file failure is pending.
  bool Silenced() const { return error_ != nullptr && error_->IsSet(); }

  ConsoleDevice* device_;
  const PendingError* error_;
  ScreenModel screen_;
  TerminalRenderer terminal_renderer_;
  LogRenderer log_renderer_;
  // The one of the two that draws this run's screen.
  ScreenRenderer* renderer_;
};

}  // namespace oqlst

#endif  // OQLST_CONSOLE_CONSOLE_H_
