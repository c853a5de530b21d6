#include "console/log_renderer.h"

#include <cstring>

#include "console/byte_blocks.h"
#include "console/cell_text.h"

namespace oqlst {

namespace {

// Whether `code` draws a blank: code 0 or the blank itself (one compare,
// which the compiler can make vector code of).
inline bool IsBlank(uint8_t code) { return (code | ' ') == ' '; }

// Whether the kByteBlock codes from `codes` are all blank, in one pass
// without a branch a code.
inline bool BlockIsBlank(const uint8_t* codes) {
  uint8_t block[kByteBlock];
  std::memcpy(block, codes, kByteBlock);
  BlockFlags shown;
  for (size_t i = 0; i < kByteBlock; ++i) {
    shown.lane[i] = static_cast<uint8_t>(!IsBlank(block[i]));
  }
  return !shown.Any();
}

// How many of the `count` codes from `codes` come before the blanks that
// end them: blank blocks dropped from the end, then a code at a time.
size_t CodesBeforeBlanks(const uint8_t* codes, size_t count) {
  while (count >= kByteBlock && BlockIsBlank(codes + count - kByteBlock)) {
    count -= kByteBlock;
  }
  while (count > 0 && IsBlank(codes[count - 1])) --count;
  return count;
}

}  // namespace

void LogRenderer::CellChanged(int, int row) {
  rows_[row - 1].logged = false;
  rows_[row - 1].written = true;
}

void LogRenderer::LeavingRow(int row) {
  if (!rows_[row - 1].logged) WriteRow(row, wrapping_);
  wrapping_ = false;
}

void LogRenderer::Scrolled(const Window& window, uint8_t) {
  if (window.left != 1 || window.right != screen_->columns()) {
    // Every row of a narrow window now holds a mix of old and new cells.
    for (int row = window.top; row <= window.bottom; ++row) {
      rows_[row - 1].logged = false;
    }
    return;
  }
  // The rows' states move up with their rows, in one move.
  std::memmove(
      &rows_[window.top - 1], &rows_[window.top],
      static_cast<size_t>(window.bottom - window.top) * sizeof(RowState));
  rows_[window.bottom - 1] = RowState{};
}

void LogRenderer::ClearingWindow(const Window& window) {
  for (int row = window.top; row <= window.bottom; ++row) WriteIfUnlogged(row);
}

void LogRenderer::Cleared(const Window& window, uint8_t) {
  bool full_width = window.left == 1 && window.right == screen_->columns();
  for (int row = window.top; row <= window.bottom; ++row) {
    rows_[row - 1].logged = false;
    if (full_width) rows_[row - 1].written = false;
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
    bool pending = rows_[row - 1].written || row == screen_->cursor_row();
    if (pending && !rows_[row - 1].logged && !RowIsBlank(row)) WriteRow(row);
  }
  EndOpenLine();
  output_.Flush();
}

void LogRenderer::WriteIfUnlogged(int row) {
  if (rows_[row - 1].written && !rows_[row - 1].logged && !RowIsBlank(row)) {
    WriteRow(row);
  }
}

bool LogRenderer::RowIsBlank(int row) const {
  return CodesBeforeBlanks(screen_->Codes(row),
                           static_cast<size_t>(screen_->columns())) == 0;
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
  rows_[row - 1].logged = true;
  rows_[row - 1].written = false;
  const uint8_t* codes = screen_->Codes(row);
  const size_t end =
      CodesBeforeBlanks(codes, static_cast<size_t>(screen_->columns()));
  // The row's glyphs and the line end.
  char text[CellTextRoom(ScreenModel::kMaxColumns) + 1];
  size_t size = CellText(codes, end, text);
  // The blanks at the end of a row the line wraps out of are written
  // only when more of the line follows them.
  if (line_open_ && end > 0) {
    for (; open_blanks_ > 0; --open_blanks_) output_.Append(' ');
  }
  if (wraps) {
    open_blanks_ += screen_->columns() - static_cast<int>(end);
    line_open_ = true;
  } else {
    text[size++] = '\n';
    line_open_ = false;
    open_blanks_ = 0;
  }
  output_.Append(std::string_view(text, size));
}

}  // namespace oqlst
