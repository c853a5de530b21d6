#include "console/terminal_renderer.h"

#include <algorithm>
#include <cstring>

#include "console/byte_blocks.h"
#include "console/cell_text.h"

namespace oqlst {

namespace {

// ANSI colour number of each of the eight basic screen colours: black,
// blue, green, cyan, red, magenta, brown, light grey.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t kNoneChanged = 0xFF;

}  // namespace

TerminalRenderer::TerminalRenderer(ConsoleDevice* device,
                                   const ScreenModel* screen)
    : device_(device),
      screen_(screen),
      output_(device, HeldOutput::Sink::kTerminal) {
  std::fill(std::begin(first_changed_), std::end(first_changed_), kNoneChanged);
  std::fill(std::begin(last_changed_), std::end(last_changed_), 0);
}

void TerminalRenderer::CellChanged(int column, int row) {
  CellsChanged(column, column, row);
}

void TerminalRenderer::CellsChanged(int first, int last, int row) {
  if (following_) {
    SetAttribute(screen_->At(first, row).attribute);
    AppendGlyphs(first, last, row);
    return;
  }
  MarkChanged(first, last, row);
}

void TerminalRenderer::MarkChanged(int first, int last, int row) {
  uint8_t& noted_first = first_changed_[row - 1];
  uint8_t& noted_last = last_changed_[row - 1];
  if (noted_first > noted_last) {
    noted_first = static_cast<uint8_t>(first);
    noted_last = static_cast<uint8_t>(last);
  } else {
    noted_first = std::min(noted_first, static_cast<uint8_t>(first));
    noted_last = std::max(noted_last, static_cast<uint8_t>(last));
  }
  cells_noted_ = true;
}

void TerminalRenderer::LeavingRow(int) {
  if (following_) output_.Append("\r\n");
}

void TerminalRenderer::WindowChanged(const Window&) {
  // The window's corner is a known place again.
  following_ = false;
}

void TerminalRenderer::ResumeAfterProgram() {
  following_ = true;
  cursor_known_ = false;
  // The program may have left any colours set.
  sent_attribute_ = -1;
}

void TerminalRenderer::DrawAgain() {
  if (following_) return;
  clear_noted_ = true;
  clear_attribute_ = screen_->At(1, 1).attribute;
  scrolls_ = 0;
  for (int row = 1; row <= screen_->rows(); ++row) {
    MarkChanged(1, screen_->columns(), row);
  }
  sent_attribute_ = -1;
  cursor_known_ = false;
}

void TerminalRenderer::Scrolled(const Window& window, uint8_t attribute) {
  // The CR LF of LeavingRow has scrolled the terminal already.
  if (following_) return;
  bool full_width = window.left == 1 && window.right == screen_->columns();
  // Margins need at least two rows.
  if (!full_width || window.top == window.bottom) {
    for (int row = window.top; row <= window.bottom; ++row) {
      MarkChanged(window.left, window.right, row);
    }
    return;
  }
  if (scrolls_ > 0 &&
      (scroll_top_ != window.top || scroll_bottom_ != window.bottom ||
       scroll_attribute_ != attribute)) {
    // Another window's scrolls: the noted ones go first.
    SendClearAndScrolls();
  }
  scroll_top_ = window.top;
  scroll_bottom_ = window.bottom;
  scroll_attribute_ = attribute;
  if (scrolls_ <= window.bottom - window.top) ++scrolls_;
  // The changed cells move up with their rows; the new bottom row is blank
  // on the terminal too once the scroll is sent.
  const size_t moved = static_cast<size_t>(window.bottom - window.top);
  std::memmove(&first_changed_[window.top - 1], &first_changed_[window.top],
               moved);
  std::memmove(&last_changed_[window.top - 1], &last_changed_[window.top],
               moved);
  first_changed_[window.bottom - 1] = kNoneChanged;
  last_changed_[window.bottom - 1] = 0;
}

void TerminalRenderer::ClearingWindow(const Window&) {
  if (clear_noted_ || scrolls_ > 0 || cells_noted_ || output_.held() > 0) {
    Flush();
  }
}

void TerminalRenderer::Cleared(const Window& window, uint8_t attribute) {
  following_ = false;
  bool whole_screen = window.left == 1 && window.top == 1 &&
                      window.right == screen_->columns() &&
                      window.bottom == screen_->rows();
  if (!whole_screen) {
    for (int row = window.top; row <= window.bottom; ++row) {
      MarkChanged(window.left, window.right, row);
    }
    return;
  }
  // Nothing noted before the clear needs sending any more.
  clear_noted_ = true;
  clear_attribute_ = attribute;
  scrolls_ = 0;
  std::fill(std::begin(first_changed_), std::end(first_changed_), kNoneChanged);
  std::fill(std::begin(last_changed_), std::end(last_changed_), 0);
  cells_noted_ = false;
}

void TerminalRenderer::Bell() { output_.Append('\a'); }

bool TerminalRenderer::HasHeld() const {
  if (output_.held() > 0) return true;
  if (following_) return false;
  return clear_noted_ || scrolls_ > 0 || cells_noted_ || !cursor_known_ ||
         cursor_column_ != screen_->cursor_column() ||
         cursor_row_ != screen_->cursor_row();
}

void TerminalRenderer::Flush() {
  if (!following_) {
    SendClearAndScrolls();
    if (cells_noted_) {
      for (int row = 1; row <= screen_->rows(); ++row) DrawChanged(row);
      cells_noted_ = false;
    }
    MoveTo(screen_->cursor_column(), screen_->cursor_row());
  }
  output_.Flush();
}

void TerminalRenderer::Finish() {
  Flush();
  output_.Append(kTerminalReset);
  output_.Flush();
  sent_attribute_ = -1;
  margin_top_ = 0;
  margin_bottom_ = 0;
  device_->MarginsSet(0, 0);
}

void TerminalRenderer::SendClearAndScrolls() {
  if (clear_noted_) {
    SetAttribute(clear_attribute_);
    output_.Append("\033[H\033[2J");
    cursor_known_ = true;
    cursor_column_ = 1;
    cursor_row_ = 1;
    clear_noted_ = false;
  }
  if (scrolls_ == 0) return;
  SetMargins(scroll_top_, scroll_bottom_);
  // With the window's attribute current, the terminal blanks the new
  // bottom row in its background colour.
  SetAttribute(scroll_attribute_);
  MoveTo(1, scroll_bottom_);
  // IND, which moves down as a line feed does. A line feed would pass the
  // terminal driver's output processing, which turns one write into three
  // transfers to the terminal.
  for (int i = 0; i < scrolls_; ++i) output_.Append("\033D");
  cursor_known_ = true;
  cursor_column_ = 1;
  cursor_row_ = scroll_bottom_;
  scrolls_ = 0;
}

void TerminalRenderer::DrawChanged(int row) {
  int first = first_changed_[row - 1];
  int last = last_changed_[row - 1];
  if (first > last) return;
  first_changed_[row - 1] = kNoneChanged;
  last_changed_[row - 1] = 0;
  const uint8_t* attributes = screen_->Attributes(row);
  while (first <= last) {
    // A run of cells in one attribute.
    const int end = first + static_cast<int>(RunOfByte(
                                attributes[first - 1], attributes + first,
                                static_cast<size_t>(last - first)));
    DrawCells(first, end, row);
    first = end + 1;
  }
}

void TerminalRenderer::DrawCells(int first, int last, int row) {
  MoveTo(first, row);
  SetAttribute(screen_->At(first, row).attribute);
  AppendGlyphs(first, last, row);
  if (last < screen_->columns()) {
    cursor_column_ = last + 1;
  } else {
    // In the model's last column the terminal may hold a pending wrap.
    cursor_known_ = false;
  }
}

void TerminalRenderer::AppendGlyphs(int first, int last, int row) {
  char text[CellTextRoom(ScreenModel::kMaxColumns)];
  const size_t size = CellText(screen_->Codes(row) + first - 1,
                               static_cast<size_t>(last - first + 1), text);
  output_.Append(std::string_view(text, size));
}

void TerminalRenderer::MoveTo(int column, int row) {
  if (cursor_known_ && cursor_column_ == column && cursor_row_ == row) return;
  output_.Append("\033[");
  output_.AppendNumber(row);
  output_.Append(';');
  output_.AppendNumber(column);
  output_.Append('H');
  cursor_known_ = true;
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalRenderer::SetAttribute(uint8_t attribute) {
  if (attribute == sent_attribute_) return;
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  output_.Append("\033[0;");
  output_.AppendNumber(foreground < 8 ? 30 + kAnsiColour[foreground]
                                      : 90 + kAnsiColour[foreground - 8]);
  output_.Append(';');
  output_.AppendNumber(40 + kAnsiColour[background]);
  if ((attribute & 0x80) != 0) output_.Append(";5");
  output_.Append('m');
  sent_attribute_ = attribute;
}

void TerminalRenderer::SetMargins(int top, int bottom) {
  if (top == margin_top_ && bottom == margin_bottom_) return;
  output_.Append("\033[");
  output_.AppendNumber(top);
  output_.Append(';');
  output_.AppendNumber(bottom);
  output_.Append('r');
  margin_top_ = top;
  margin_bottom_ = bottom;
  device_->MarginsSet(top, bottom);
  // Setting the margins homes the cursor.
  cursor_known_ = false;
}

}  // namespace oqlst
