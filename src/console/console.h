#ifndef OQLST_CONSOLE_CONSOLE_H_
#define OQLST_CONSOLE_CONSOLE_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "console/log_renderer.h"
#include "console/screen_model.h"
#include "console/screen_renderer.h"
#include "console/terminal_renderer.h"
#include "platform/blocking_call_hook.h"
#include "platform/console_device.h"

namespace oqlst {

// The run's text screen: a banner row, a scrolling window below it,
// colours and line output. The model is 80 columns wide on a terminal of
// at least 80 (the terminal's own width otherwise) and as tall as the
// terminal; without a terminal it is 80 by 25 and each row goes to the log
// as a plain text line.
//
// Output is held. Where the device has a timer, what is
// held is sent by the timer's thread 10 ms after it was held, or as soon
// after as the run is in a blocking call (the run's thread keeps the
// console from its first operation to its next blocking call), and at once
// at Flush, Pause, HandOverTerminal, Finish and a break (the screen also
// before a clear of the window); without a timer it is sent before every
// blocking call.
class Console : public BlockingCallHook {
 public:
  explicit Console(ConsoleDevice* device);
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
  // far; nothing on a terminal.
  void WriteLogNote(std::string_view text);
  // Shows what is held, then waits `milliseconds`.
  void Pause(int milliseconds);
  // From now on Ctrl-C ends the run at once with exit status 255, leaving
  // the terminal usable.
  void BreakOff();

  // Sends what is held to the device.
  void Flush();
  // Before another program (the archiver) takes the terminal: flushes and
  // stops the timer for good, so no output of this run reaches the device
  // while it runs; from now on output is sent before every blocking call.
  void HandOverTerminal();
  // At every ending: flushes, writes the last log row, and resets the
  // terminal's scrolling margins and colours, the cursor left after the
  // last output. The screen is not cleared.
  void Finish();

  // Another program (the archiver) has written to the terminal: output
  // from now on continues where it left the cursor.
  void ResumeAfterProgram();

  void BeforeBlockingCall() override;

  const ScreenModel& screen() const { return screen_; }
  bool has_terminal() const { return device_->HasTerminal(); }

 private:
  // Holds the console for one operation of the run's thread.
  class Operation;

  // With the console held: has the timer send what the renderer holds.
  void ArmIfHeld();
  // Lets the timer's thread take the console.
  void ReleaseLock();
  void StopTimer();
  // The timer's call, on its own thread.
  static void TimerDue(void* console);
  // With the console held: after a stop and continue, the whole screen is
  // drawn again.
  void DrawAgainIfResumed();
  // The handler's call at an ending: waits at most 100 ms for a send of
  // the timer's thread (false when it has not ended: nothing more may be
  // written), then, when `write_held`, writes what is held as a flush
  // would.
  static bool WriteHeldOnBreak(void* console, bool write_held);

  ConsoleDevice* device_;
  ScreenModel screen_;
  TerminalRenderer terminal_renderer_;
  LogRenderer log_renderer_;
  // The one of the two that draws this run's screen.
  ScreenRenderer* renderer_;

  // Held by the run's thread from an operation to the next blocking call,
  // and by the timer's call.
  std::mutex mutex_;
  bool run_holds_lock_ = false;
  bool timer_ = false;
  bool timer_started_ = false;
  bool armed_ = false;
  // The run's thread is inside an operation (read by the break handler on
  // that same thread).
  std::atomic<bool> in_operation_{false};
  // The timer's thread is sending output; a break waits for it to end.
  std::atomic<bool> timer_sending_{false};
  // A break is writing what is held: the timer sends nothing more.
  std::atomic<bool> breaking_{false};
};

}  // namespace oqlst

#endif  // OQLST_CONSOLE_CONSOLE_H_
