#include "console/log_renderer.h"

#include <cstring>

#include "encoding/cp437.h"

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
  for (int column = 1; column <= screen_->columns(); ++column) {
    if (!IsBlank(screen_->At(column, row).code)) return false;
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
  const Cell* cells = screen_->Row(row);
  int end = screen_->columns();
  while (end > 0 && IsBlank(cells[end - 1].code)) --end;
  // At most three bytes of UTF-8 a glyph and the line end, and room for the
  // fourth byte copied with the last glyph.
  char text[3 * ScreenModel::kMaxColumns + 2];
  size_t size = 0;
  // A row of printable ASCII and code 0 (a blank) alone is a byte a
  // glyph.
  const size_t used = static_cast<size_t>(end);
  uint8_t others = 0;
  for (size_t column = 0; column < used; ++column) {
    const uint8_t code = cells[column].code;
    const uint8_t byte = static_cast<uint8_t>(code | (code == 0 ? ' ' : 0));
    text[column] = static_cast<char>(byte);
    others |= static_cast<uint8_t>(static_cast<uint8_t>(byte - 0x20) >= 0x5F);
  }
  if (others == 0) {
    size = static_cast<size_t>(end);
  } else {
    // Each glyph's entry is copied whole, four bytes in one move, and the
    // text moves on by its size: what lies past the glyph is written over
    // by the next one or by the line end.
    for (int column = 0; column < end; ++column) {
      const Cp437Utf8& glyph = kCp437Utf8[cells[column].code];
      std::memcpy(text + size, &glyph, sizeof(glyph));
      size += glyph.size;
    }
  }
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
