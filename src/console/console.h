#ifndef OQLST_CONSOLE_CONSOLE_H_
#define OQLST_CONSOLE_CONSOLE_H_

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "console/log_renderer.h"
#include "console/screen_model.h"
#include "console/screen_renderer.h"
#include "console/terminal_renderer.h"
#include "platform/blocking_call_hook.h"
#include "platform/console_device.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace oqlst {

// The run's text screen: a banner row, a scrolling window below it,
// colours and line output. The model is 80 columns wide on a terminal of
// at least 80 (the terminal's own width otherwise) and as tall as the
// terminal; without a terminal it is 80 by 25 and each row goes to the log
// as a plain text line.
//
// Output is held. Where the device has a timer, what is held is sent by
// the timer's thread 10 ms after it was held, between two calls of the
// run's thread (each call holds the console for its own length), and at
// once at Flush, Pause, HandOverTerminal, Finish and a break (the screen
// also before a clear of the window); without a timer it is sent before
// every blocking call.
class Console : public BlockingCallHook {
 public:
  explicit Console(ConsoleDevice* device);
  ~Console() override;

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void SetTextColour(int colour) EXCLUDES(mutex_);
  void SetBackgroundColour(int colour) EXCLUDES(mutex_);
  void ClearWindow() EXCLUDES(mutex_);
  // Refused calls change nothing (see ScreenModel::SetWindow).
  void SetWindow(int x1, int y1, int x2, int y2) EXCLUDES(mutex_);
  void WriteText(std::string_view text) EXCLUDES(mutex_);
  // The parts one after the other, as that many WriteText calls would
  // write them, in one call.
  void WriteText(std::initializer_list<std::string_view> parts)
      EXCLUDES(mutex_);
  // One raw byte as a character: 7, 8, 10 and 13 act as controls; every
  // other code is drawn as its glyph.
  void WriteByte(uint8_t byte) EXCLUDES(mutex_);
  // Every byte of `text` drawn as its glyph: no code acts as a control.
  void WriteGlyphs(std::string_view text) EXCLUDES(mutex_);
  // CR then LF.
  void EndLine() EXCLUDES(mutex_);
  // WriteText(text) then EndLine(), in one call.
  void WriteLine(std::string_view text) EXCLUDES(mutex_);
  // Without a terminal, one line of the log that is not a screen row (the
  // lines that open and close a run's log), after the rows written so
  // far; nothing on a terminal.
  void WriteLogNote(std::string_view text) EXCLUDES(mutex_);
  // Shows what is held, then waits `milliseconds`.
  void Pause(int milliseconds) EXCLUDES(mutex_);
  // From now on Ctrl-C ends the run at once with exit status 255, leaving
  // the terminal usable.
  void EndRunOnBreak() EXCLUDES(mutex_);

  // Sends what is held to the device.
  void Flush() EXCLUDES(mutex_);
  // Before another program (the archiver) takes the terminal: flushes and
  // stops the timer for good, so no output of this run reaches the device
  // while it runs; from now on output is sent before every blocking call.
  void HandOverTerminal() EXCLUDES(mutex_);
  // At every ending: flushes, writes the last log row, and resets the
  // terminal's scrolling margins and colours, the cursor left after the
  // last output. The screen is not cleared.
  void Finish() EXCLUDES(mutex_);

  // Another program (the archiver) has written to the terminal: output
  // from now on continues where it left the cursor.
  void ResumeAfterProgram() EXCLUDES(mutex_);

  void BeforeBlockingCall() EXCLUDES(mutex_) override;

  // The model as the run's thread left it. Only that thread changes it,
  // so its own reads need no lock.
  const ScreenModel& screen() const NO_THREAD_SAFETY_ANALYSIS {
    return screen_;
  }
  bool has_terminal() const { return device_->HasTerminal(); }

 private:
  // Holds the console for one call: takes the lock, marks the calling
  // thread's flag that the break path reads, and on leaving has the timer
  // send what is then held before it lets the lock go. Every call of the
  // console holds it, and nothing else takes the lock.
  class Hold;

  // Sends what is held, after a stop and continue the whole screen.
  void FlushHeld() REQUIRES(mutex_);
  // Has the timer send what the renderer holds.
  void ArmIfHeld() REQUIRES(mutex_);
  void StopTimer() EXCLUDES(mutex_);
  // Sets hook_idle_ from what the console now holds.
  void NoteHookIdle() REQUIRES(mutex_);
  // The timer's call, on its own thread.
  static void TimerDue(void* console);
  // After a stop and continue, the whole screen is drawn again.
  void DrawAgainIfResumed() REQUIRES(mutex_);
  // The handler's call at an ending: waits at most 100 ms for a send of
  // the timer's thread (false when it has not ended: nothing more may be
  // written), then, when `write_held`, writes what is held as a flush
  // would.
  static bool WriteHeldOnBreak(void* console, bool write_held);

  // Its own calls are safe on any thread; the console calls it with the
  // lock held, except for the calls that do not touch the screen's output.
  ConsoleDevice* const device_;

  // Taken by every call of the console, on the run's thread and the
  // timer's, for that call alone (see Hold): twice a row, and met by the
  // timer's thread about once every 10 ms.
  LightMutex mutex_;
  ScreenModel screen_ GUARDED_BY(mutex_);
  TerminalRenderer terminal_renderer_ GUARDED_BY(mutex_);
  LogRenderer log_renderer_ GUARDED_BY(mutex_);
  // The one of the two that draws this run's screen.
  ScreenRenderer* const renderer_ PT_GUARDED_BY(mutex_);
  // The log renderer draws this run's screen.
  const bool logs_;
  // True while the device's timer may be armed.
  bool timer_ GUARDED_BY(mutex_) = false;
  bool timer_started_ GUARDED_BY(mutex_) = false;
  bool armed_ GUARDED_BY(mutex_) = false;

  // The timer is in use and is armed or nothing is held: a blocking call's
  // hook has nothing to do, unless a stop and continue has left the
  // terminal's screen to be drawn again. Set at the end of
  // every call that holds the console; the timer's thread only ever sets
  // it, by sending what is held.
  std::atomic<bool> hook_idle_{false};

  // Read by the break path, which runs in a signal handler on the run's
  // thread and cannot take the lock:
  // The run's thread is inside a call of the console.
  std::atomic<bool> in_operation_{false};
  // The timer's thread is inside its call; a break waits for it to end.
  std::atomic<bool> timer_sending_{false};
  // A break is writing what is held: the timer's thread touches nothing
  // more.
  std::atomic<bool> breaking_{false};
};

}  // namespace oqlst

#endif  // OQLST_CONSOLE_CONSOLE_H_
