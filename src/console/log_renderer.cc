#include "console/log_renderer.h"

#include <cstring>

#include "console/cell_text.h"

namespace oqlst {

namespace {

bool IsBlank(uint8_t code) { return code == 0 || code == ' '; }

}  // namespace

void LogRenderer::CellChanged(int, int row) {
  logged_[row - 1] = false;
  written_[row - 1] = true;
}

void LogRenderer::LeavingRow(int row) {
  if (!logged_[row - 1]) WriteRow(row, wrapping_);
  wrapping_ = false;
}

void LogRenderer::Scrolled(const Window& window, uint8_t) {
  if (window.left != 1 || window.right != screen_->columns()) {
    // Every row of a narrow window now holds a mix of old and new cells.
    for (int row = window.top; row <= window.bottom; ++row) {
      logged_[row - 1] = false;
    }
    return;
  }
  for (int row = window.top; row < window.bottom; ++row) {
    logged_[row - 1] = logged_[row];
    written_[row - 1] = written_[row];
  }
  logged_[window.bottom - 1] = false;
  written_[window.bottom - 1] = false;
}

void LogRenderer::ClearingWindow(const Window& window) {
  for (int row = window.top; row <= window.bottom; ++row) WriteIfUnlogged(row);
}

void LogRenderer::Cleared(const Window& window, uint8_t) {
  bool full_width = window.left == 1 && window.right == screen_->columns();
  for (int row = window.top; row <= window.bottom; ++row) {
    logged_[row - 1] = false;
    if (full_width) written_[row - 1] = false;
  }
}

void LogRenderer::WindowChanged(const Window&) {
  for (int row = 1; row <= screen_->rows(); ++row) {
    if (row != screen_->cursor_row()) WriteIfUnlogged(row);
  }
}

void LogRenderer::WriteNote(std::string_view text) {
  EndOpenLine();
  output_.Append(text);
  output_.Append('\n');
}

void LogRenderer::Finish() {
  for (int row = 1; row <= screen_->rows(); ++row) {
    bool pending = written_[row - 1] || row == screen_->cursor_row();
    if (pending && !logged_[row - 1] && !RowIsBlank(row)) WriteRow(row);
  }
  EndOpenLine();
  output_.Flush();
}

void LogRenderer::WriteIfUnlogged(int row) {
  if (written_[row - 1] && !logged_[row - 1] && !RowIsBlank(row)) {
    WriteRow(row);
  }
}

bool LogRenderer::RowIsBlank(int row) const {
  const uint8_t* codes = screen_->Codes(row);
  for (int column = 0; column < screen_->columns(); ++column) {
    if (!IsBlank(codes[column])) return false;
  }
  return true;
}

void LogRenderer::EndOpenLine() {
  if (!line_open_) return;
  output_.Append('\n');
  line_open_ = false;
  open_blanks_ = 0;
}

void LogRenderer::WriteRow(int row, bool wraps) {
  if (line_open_ && !wraps && RowIsBlank(row)) {
    // The line ended at the right-most column: the blank row after it is
    // a row of its own, as the screen shows it.
    EndOpenLine();
  }
  logged_[row - 1] = true;
  written_[row - 1] = false;
  const uint8_t* codes = screen_->Codes(row);
  int end = screen_->columns();
  while (end > 0 && IsBlank(codes[end - 1])) --end;
  // The row's glyphs and the line end.
  char text[CellTextRoom(ScreenModel::kMaxColumns) + 1];
  size_t size = CellText(codes, static_cast<size_t>(end), text);
  // The blanks at the end of a row the line wraps out of are written
  // only when more of the line follows them.
  if (line_open_ && end > 0) {
    for (; open_blanks_ > 0; --open_blanks_) output_.Append(' ');
  }
  if (wraps) {
    open_blanks_ += screen_->columns() - end;
    line_open_ = true;
  } else {
    text[size++] = '\n';
    line_open_ = false;
    open_blanks_ = 0;
  }
  output_.Append(std::string_view(text, size));
}

}  // namespace oqlst
