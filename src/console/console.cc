#include "console/console.h"

#include <algorithm>

namespace oqlst {

namespace {

// The model is 80 columns wide on a terminal of at least 80 and as tall as
// the terminal; without a terminal it is 80 by 25.
TerminalSize ModelSize(const ConsoleDevice& device) {
  if (!device.HasTerminal()) return TerminalSize{80, 25};
  TerminalSize size = device.Size();
  return TerminalSize{std::min(size.columns, 80),
                      std::min(size.rows, ScreenModel::kMaxRows)};
}

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

}  // namespace

// The run's thread keeps the console's lock from its first operation to
// its next blocking call, so that the timer's thread flushes only while the
// run waits in a call (or between operations of a run that makes none),
// and a run of operations between two calls takes the lock once.
class Console::Operation {
 public:
  explicit Operation(Console* console) : console_(console) {
    if (!console_->run_holds_lock_) {
      console_->mutex_.lock();
      console_->run_holds_lock_ = true;
    }
    console_->in_operation_.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  ~Operation() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    console_->in_operation_.store(false, std::memory_order_relaxed);
  }

 private:
  Console* console_;
};

void Console::ReleaseLock() {
  if (!run_holds_lock_) return;
  run_holds_lock_ = false;
  mutex_.unlock();
}

Console::Console(ConsoleDevice* device)
    : device_(device),
      screen_(ModelSize(*device).columns, ModelSize(*device).rows),
      terminal_renderer_(device, &screen_),
      log_renderer_(device, &screen_) {
  if (device->HasTerminal()) {
    renderer_ = &terminal_renderer_;
  } else {
    renderer_ = &log_renderer_;
  }
  screen_.SetObserver(renderer_);
  timer_ = device->HasTimer();
  device->SetBreakFlush(&Console::WriteHeldOnBreak, this);
}

Console::~Console() {
  StopTimer();
  ReleaseLock();
  device_->SetBreakFlush(nullptr, nullptr);
  screen_.SetObserver(nullptr);
}

void Console::SetTextColour(int colour) {
  Operation operation(this);
  screen_.SetTextColour(colour);
}

void Console::SetBackgroundColour(int colour) {
  Operation operation(this);
  screen_.SetBackgroundColour(colour);
}

void Console::ClearWindow() {
  Operation operation(this);
  screen_.ClearWindow();
  ArmIfHeld();
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  Operation operation(this);
  screen_.SetWindow(x1, y1, x2, y2);
  ArmIfHeld();
}

void Console::WriteText(std::string_view text) {
  Operation operation(this);
  screen_.PutText(text);
  ArmIfHeld();
}

void Console::WriteByte(uint8_t byte) {
  Operation operation(this);
  screen_.Put(byte);
  ArmIfHeld();
}

void Console::WriteGlyphs(std::string_view text) {
  Operation operation(this);
  for (char byte : text) screen_.PutGlyph(static_cast<uint8_t>(byte));
  ArmIfHeld();
}

void Console::WriteLogNote(std::string_view text) {
  if (renderer_ != &log_renderer_) return;
  Operation operation(this);
  log_renderer_.WriteNote(text);
  ArmIfHeld();
}

void Console::EndLine() {
  Operation operation(this);
  screen_.Put(kCarriageReturn);
  screen_.Put(kLineFeed);
  ArmIfHeld();
}

void Console::Pause(int milliseconds) {
  Flush();
  device_->Sleep(milliseconds);
}

void Console::BreakOff() { device_->EndRunOnBreak(kTerminalReset); }

void Console::ResumeAfterProgram() {
  Operation operation(this);
  renderer_->ResumeAfterProgram();
}

void Console::Flush() {
  Operation operation(this);
  DrawAgainIfResumed();
  renderer_->Flush();
}

void Console::HandOverTerminal() {
  Flush();
  device_->ProgramHasTerminal();
  StopTimer();
}

void Console::Finish() {
  {
    Operation operation(this);
    DrawAgainIfResumed();
    renderer_->Finish();
  }
  StopTimer();
}

void Console::BeforeBlockingCall() {
  {
    Operation operation(this);
    DrawAgainIfResumed();
    if (!timer_) {
      renderer_->Flush();
      return;
    }
    ArmIfHeld();
  }
  // The call may wait: the timer may send meanwhile.
  ReleaseLock();
}

void Console::DrawAgainIfResumed() {
  if (device_->TakeResumed()) renderer_->DrawAgain();
}

void Console::ArmIfHeld() {
  if (!timer_ || armed_ || !renderer_->HasHeld()) return;
  if (!timer_started_) {
    device_->StartTimer(&Console::TimerDue, this);
    timer_started_ = true;
  }
  armed_ = true;
  device_->ArmTimer();
}

void Console::StopTimer() {
  if (!timer_) return;
  // A call of the timer may be waiting for the lock, and the stop waits for
  // that call.
  ReleaseLock();
  device_->StopTimer();
  // The timer's thread is gone.
  timer_ = false;
  armed_ = false;
}

void Console::TimerDue(void* context) {
  Console* console = static_cast<Console*>(context);
  std::lock_guard<std::mutex> lock(console->mutex_);
  console->timer_sending_.store(true);
  if (!console->breaking_.load()) {
    console->armed_ = false;
    console->DrawAgainIfResumed();
    console->renderer_->Flush();
  }
  console->timer_sending_.store(false);
}

bool Console::WriteHeldOnBreak(void* context, bool write_held) {
  Console* console = static_cast<Console*>(context);
  console->breaking_.store(true);
  // The timer's thread may be sending: let it end first, so that two
  // writers never interleave. A terminal held by flow control (Ctrl-S) or
  // a pipe nobody reads may hold it for good: then the run ends without
  // writing more.
  if (!console->device_->WaitWhileBusy(console->timer_sending_, 100)) {
    return false;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // Broken into in the middle of an operation, the held output may be
  // half made: only the reset follows then.
  if (!write_held || console->in_operation_.load(std::memory_order_relaxed)) {
    return true;
  }
  console->renderer_->Flush();
  return true;
}

}  // namespace oqlst
