#include "console/screen_model.h"

#include <algorithm>

namespace oqlst {

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
// What a clear or a scroll leaves in a cell.
constexpr uint8_t kBlank = ' ';

}  // namespace

ScreenModel::ScreenModel(int columns, int rows)
    : columns_(std::clamp(columns, 1, kMaxColumns)),
      rows_(std::clamp(rows, 1, kMaxRows)) {
  window_ = Window{1, 1, columns_, rows_};
}

void ScreenModel::SetTextColour(int colour) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | colour);
}

void ScreenModel::SetBackgroundColour(int colour) {
  attribute_ =
      static_cast<uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void ScreenModel::ClearWindow() {
  if (observer_ != nullptr) observer_->ClearingWindow(window_);
  for (int row = window_.top; row <= window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      cells_[row - 1][column - 1] = Cell{kBlank, attribute_};
    }
  }
  cursor_column_ = window_.left;
  cursor_row_ = window_.top;
  if (observer_ != nullptr) observer_->Cleared(window_, attribute_);
}

bool ScreenModel::SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > columns_ || y2 > rows_) {
    return false;
  }
  window_ = Window{x1, y1, x2, y2};
  cursor_column_ = x1;
  cursor_row_ = y1;
  if (observer_ != nullptr) observer_->WindowChanged(window_);
  return true;
}

void ScreenModel::Put(uint8_t code) {
  switch (code) {
    case kBell:
      if (observer_ != nullptr) observer_->Bell();
      return;
    case kBackspace:
      if (cursor_column_ > window_.left) --cursor_column_;
      return;
    case kCarriageReturn:
      cursor_column_ = window_.left;
      return;
    case kLineFeed:
      LineFeed();
      return;
    default:
      break;
  }
  PutGlyph(code);
}

void ScreenModel::PutGlyph(uint8_t code) {
  cells_[cursor_row_ - 1][cursor_column_ - 1] = Cell{code, attribute_};
  if (observer_ != nullptr) observer_->CellChanged(cursor_column_, cursor_row_);
  if (cursor_column_ < window_.right) {
    ++cursor_column_;
    return;
  }
  cursor_column_ = window_.left;
  LineFeed();
}

void ScreenModel::LineFeed() {
  if (observer_ != nullptr) observer_->LeavingRow(cursor_row_);
  if (cursor_row_ < window_.bottom) {
    ++cursor_row_;
    return;
  }
  // Scroll the window alone up by one row.
  for (int row = window_.top; row < window_.bottom; ++row) {
    std::copy(&cells_[row][window_.left - 1], &cells_[row][window_.right],
              &cells_[row - 1][window_.left - 1]);
  }
  std::fill(&cells_[window_.bottom - 1][window_.left - 1],
            &cells_[window_.bottom - 1][window_.right],
            Cell{kBlank, attribute_});
  if (observer_ != nullptr) observer_->Scrolled(window_, attribute_);
}

}  // namespace oqlst
