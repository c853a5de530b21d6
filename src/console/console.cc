#include "console/console.h"

#include <algorithm>
#include <cstring>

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

class SCOPED_CAPABILITY Console::Hold {
 public:
  enum class Caller { kRun, kTimer };

  explicit Hold(Console* console, Caller caller = Caller::kRun)
      ACQUIRE(console->mutex_)
      : console_(console),
        busy_(caller == Caller::kRun ? &console->in_operation_
                                     : &console->timer_sending_),
        // The run's flag is read only by a handler on the run's own thread,
        // which the signal fences order; the timer's is read by a break on
        // the other thread.
        order_(caller == Caller::kRun ? std::memory_order_relaxed
                                      : std::memory_order_seq_cst) {
    console_->mutex_.Lock();
    busy_->store(true, order_);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // On the timer's thread: a break that began before the store above is
    // seen here; one that begins after it waits for the store below. The
    // run's thread is not running while a break is.
    live_ = caller == Caller::kRun || !console_->breaking_.load();
  }
  ~Hold() RELEASE() {
    if (live_) {
      console_->ArmIfHeld();
      console_->NoteHookIdle();
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    busy_->store(false, order_);
    console_->mutex_.Unlock();
  }

  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  // False on the timer's thread once a break has begun: the break path
  // owns the output then, and nothing is touched.
  bool live() const { return live_; }

 private:
  Console* const console_;
  std::atomic<bool>* const busy_;
  const std::memory_order order_;
  bool live_;
};

Console::Console(ConsoleDevice* device)
    : device_(device),
      screen_(ModelSize(*device).columns, ModelSize(*device).rows),
      terminal_renderer_(device, &screen_),
      log_renderer_(device, &screen_),
      renderer_(device->HasTerminal()
                    ? static_cast<ScreenRenderer*>(&terminal_renderer_)
                    : &log_renderer_),
      logs_(!device->HasTerminal()) {
  screen_.SetObserver(renderer_);
  timer_ = device->HasTimer();
  device->SetBreakFlush(&Console::WriteHeldOnBreak, this);
}

Console::~Console() {
  StopTimer();
  device_->SetBreakFlush(nullptr, nullptr);
  screen_.SetObserver(nullptr);
}

void Console::SetTextColour(int colour) {
  Hold hold(this);
  screen_.SetTextColour(colour);
}

void Console::SetBackgroundColour(int colour) {
  Hold hold(this);
  screen_.SetBackgroundColour(colour);
}

void Console::ClearWindow() {
  Hold hold(this);
  screen_.ClearWindow();
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  Hold hold(this);
  screen_.SetWindow(x1, y1, x2, y2);
}

void Console::WriteText(std::string_view text) {
  Hold hold(this);
  screen_.PutText(text);
}

void Console::WriteText(std::initializer_list<std::string_view> parts) {
  // Joined first where they fit, so that the model places them as one run.
  char joined[2 * ScreenModel::kMaxColumns];
  size_t size = 0;
  for (std::string_view part : parts) {
    if (part.size() > sizeof(joined) - size) {
      size = sizeof(joined) + 1;
      break;
    }
    std::memcpy(joined + size, part.data(), part.size());
    size += part.size();
  }
  Hold hold(this);
  if (size <= sizeof(joined)) {
    screen_.PutText(std::string_view(joined, size));
    return;
  }
  for (std::string_view part : parts) screen_.PutText(part);
}

void Console::WriteByte(uint8_t byte) {
  Hold hold(this);
  screen_.Put(byte);
}

void Console::WriteGlyphs(std::string_view text) {
  Hold hold(this);
  for (char byte : text) screen_.PutGlyph(static_cast<uint8_t>(byte));
}

void Console::WriteLogNote(std::string_view text) {
  Hold hold(this);
  if (renderer_ != &log_renderer_) return;
  log_renderer_.WriteNote(text);
}

void Console::EndLine() {
  Hold hold(this);
  screen_.Put(kCarriageReturn);
  screen_.Put(kLineFeed);
}

void Console::WriteLine(std::string_view text) {
  Hold hold(this);
  screen_.PutText(text);
  screen_.Put(kCarriageReturn);
  screen_.Put(kLineFeed);
}

void Console::Pause(int milliseconds) {
  Flush();
  device_->Sleep(milliseconds);
}

void Console::EndRunOnBreak() { device_->EndRunOnBreak(kTerminalReset); }

void Console::ResumeAfterProgram() {
  Hold hold(this);
  renderer_->ResumeAfterProgram();
}

void Console::Flush() {
  Hold hold(this);
  FlushHeld();
}

void Console::HandOverTerminal() {
  {
    Hold hold(this);
    FlushHeld();
    device_->ProgramHasTerminal();
  }
  StopTimer();
}

void Console::Finish() {
  {
    Hold hold(this);
    DrawAgainIfResumed();
    renderer_->Finish();
  }
  StopTimer();
}

void Console::BeforeBlockingCall() {
  // Nothing to send, the timer nothing to arm, and no screen to draw
  // again after a stop and continue (the log never is): the call would
  // change nothing.
  if (hook_idle_.load(std::memory_order_acquire) &&
      (logs_ || !device_->Resumed())) {
    return;
  }
  Hold hold(this);
  DrawAgainIfResumed();
  if (!timer_) renderer_->Flush();
}

void Console::FlushHeld() {
  DrawAgainIfResumed();
  renderer_->Flush();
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

void Console::NoteHookIdle() {
  hook_idle_.store(timer_ && (armed_ || !renderer_->HasHeld()),
                   std::memory_order_release);
}

void Console::StopTimer() {
  {
    Hold hold(this);
    if (!timer_) return;
  }
  // A call of the timer may be waiting for the lock, and the stop waits for
  // that call: the lock is not held here.
  device_->StopTimer();
  // The timer's thread is gone.
  Hold hold(this);
  timer_ = false;
  armed_ = false;
}

void Console::TimerDue(void* context) {
  Console* console = static_cast<Console*>(context);
  Hold hold(console, Hold::Caller::kTimer);
  if (!hold.live()) return;
  console->armed_ = false;
  console->FlushHeld();
}

// The break path runs in a signal handler on the run's thread, which it
// has interrupted, so it cannot take the lock: the run's thread stands
// still, the timer's is waited for and touches nothing once breaking_ is
// set.
bool Console::WriteHeldOnBreak(void* context,
                               bool write_held) NO_THREAD_SAFETY_ANALYSIS {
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
  // Broken into in the middle of a call, the held output may be half
  // made: only the reset follows then.
  if (!write_held || console->in_operation_.load(std::memory_order_relaxed)) {
    return true;
  }
  console->renderer_->Flush();
  return true;
}

}  // namespace oqlst
