#include "console/terminal_renderer.h"

#include "console/cp437.h"

namespace oqlst {

namespace {

// ANSI colour number of each of the eight basic screen colours: black,
// blue, green, cyan, red, magenta, brown, light grey.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void TerminalRenderer::CellChanged(int column, int row) {
  if (following_) {
    const Cell& cell = screen_->At(column, row);
    SetAttribute(cell.attribute);
    output_.Append(Cp437Glyph(cell.code));
    return;
  }
  DrawCell(column, row);
}

void TerminalRenderer::CellsChanged(int first, int last, int row) {
  if (following_) {
    SetAttribute(screen_->At(first, row).attribute);
    AppendGlyphs(first, last, row);
    return;
  }
  DrawCells(first, last, row);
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

void TerminalRenderer::Scrolled(const Window& window, uint8_t attribute) {
  // The CR LF of LeavingRow has scrolled the terminal already.
  if (following_) return;
  bool full_width = window.left == 1 && window.right == screen_->columns();
  // Margins need at least two rows.
  if (!full_width || window.top == window.bottom) {
    DrawWindow(window);
    return;
  }
  SetMargins(window.top, window.bottom);
  // With the window's attribute current, the terminal blanks the new
  // bottom row in its background colour.
  SetAttribute(attribute);
  MoveTo(1, window.bottom);
  // IND, which moves down as a line feed does. A line feed would pass the
  // terminal driver's output processing, which turns one write into three
  // transfers to the terminal: scrolling is on the path of every row.
  output_.Append("\033D");
  cursor_known_ = true;
  cursor_column_ = 1;
  cursor_row_ = window.bottom;
}

void TerminalRenderer::Cleared(const Window& window, uint8_t attribute) {
  following_ = false;
  bool whole_screen = window.left == 1 && window.top == 1 &&
                      window.right == screen_->columns() &&
                      window.bottom == screen_->rows();
  if (!whole_screen) {
    DrawWindow(window);
    return;
  }
  SetAttribute(attribute);
  output_.Append("\033[H\033[2J");
  cursor_known_ = true;
  cursor_column_ = 1;
  cursor_row_ = 1;
}

void TerminalRenderer::Bell() { output_.Append('\a'); }

void TerminalRenderer::Flush() {
  if (!following_) MoveTo(screen_->cursor_column(), screen_->cursor_row());
  output_.Flush();
}

void TerminalRenderer::Finish() {
  Flush();
  output_.Append(kTerminalReset);
  output_.Flush();
  sent_attribute_ = -1;
  margin_top_ = 0;
  margin_bottom_ = 0;
}

void TerminalRenderer::DrawCell(int column, int row) {
  const Cell& cell = screen_->At(column, row);
  MoveTo(column, row);
  SetAttribute(cell.attribute);
  output_.Append(Cp437Glyph(cell.code));
  if (column < screen_->columns()) {
    cursor_column_ = column + 1;
  } else {
    // In the model's last column the terminal may hold a pending wrap.
    cursor_known_ = false;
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
  // At most three bytes of UTF-8 a glyph.
  char text[3 * ScreenModel::kMaxColumns];
  size_t size = 0;
  const Cell* cells = screen_->Row(row);
  for (int column = first; column <= last; ++column) {
    uint8_t code = cells[column - 1].code;
    if (code >= 0x20 && code < 0x7F) {
      text[size++] = static_cast<char>(code);
      continue;
    }
    std::string_view glyph = Cp437Glyph(code);
    for (char byte : glyph) text[size++] = byte;
  }
  output_.Append(std::string_view(text, size));
}

void TerminalRenderer::DrawWindow(const Window& window) {
  for (int row = window.top; row <= window.bottom; ++row) {
    for (int column = window.left; column <= window.right; ++column) {
      DrawCell(column, row);
    }
  }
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
  // Setting the margins homes the cursor.
  cursor_known_ = false;
}

}  // namespace oqlst
