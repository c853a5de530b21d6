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

Console::Console(ConsoleDevice* device, const PendingError* error)
    : device_(device),
      error_(error),
      screen_(ModelSize(*device).columns, ModelSize(*device).rows),
      terminal_renderer_(device, &screen_),
      log_renderer_(device, &screen_) {
  if (device->HasTerminal()) {
    renderer_ = &terminal_renderer_;
  } else {
    renderer_ = &log_renderer_;
  }
  screen_.SetObserver(renderer_);
}

Console::~Console() { screen_.SetObserver(nullptr); }

void Console::SetTextColour(int colour) { screen_.SetTextColour(colour); }

void Console::SetBackgroundColour(int colour) {
  screen_.SetBackgroundColour(colour);
}

void Console::ClearWindow() { screen_.ClearWindow(); }

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  screen_.SetWindow(x1, y1, x2, y2);
}

void Console::WriteText(std::string_view text) {
  if (Silenced()) return;
  screen_.PutText(text);
}

void Console::WriteByte(uint8_t byte) {
  if (Silenced()) return;
  screen_.Put(byte);
}

void Console::EndLine() {
  if (Silenced()) return;
  screen_.Put(kCarriageReturn);
  screen_.Put(kLineFeed);
}

void Console::Pause(int milliseconds) {
  Flush();
  device_->Sleep(milliseconds);
}

void Console::BreakOff() { device_->EndRunOnBreak(kTerminalReset); }

void Console::ResumeAfterProgram() { renderer_->ResumeAfterProgram(); }

void Console::Flush() { renderer_->Flush(); }

void Console::Finish() { renderer_->Finish(); }

}  // namespace oqlst
