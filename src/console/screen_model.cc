#include "console/screen_model.h"

#include <algorithm>
#include <cstring>

#include "console/byte_blocks.h"

namespace oqlst {

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
// What a clear or a scroll leaves in a cell.
constexpr uint8_t kBlank = ' ';

// Whether `code` acts (7, 8, 10 or 13) rather than being placed.
constexpr bool Acts(uint8_t code) {
  return code < 14 &&
         ((1u << code) & ((1u << kBell) | (1u << kBackspace) |
                          (1u << kLineFeed) | (1u << kCarriageReturn))) != 0;
}

// 1 when `code` is one of 7 to 13, among which are the codes that act.
inline uint8_t NearControl(uint8_t code) {
  return static_cast<uint8_t>(static_cast<uint8_t>(code - kBell) <=
                              kCarriageReturn - kBell);
}

// How many codes from `next` (at most `limit`, at least kByteBlock) are
// placed, not acted on. The common case, no code from 7 to 13 at all, is
// told by one pass over blocks without a branch a byte.
size_t PlacedRun(const uint8_t* next, size_t limit) {
  BlockFlags near_controls;
  ForEachByteBlock(limit, [&](size_t offset) {
    // The block in locals, which the flags cannot overlap as far as the
    // compiler knows.
    uint8_t block[kByteBlock];
    std::memcpy(block, next + offset, kByteBlock);
    for (size_t i = 0; i < kByteBlock; ++i) {
      near_controls.lane[i] |= NearControl(block[i]);
    }
  });
  if (!near_controls.Any()) return limit;
  size_t count = 0;
  while (count < limit && !Acts(next[count])) ++count;
  return count;
}

// Places at `codes` the codes from `next` (at most `limit`) that come
// before the first one that acts, and as many of `attribute` at
// `attributes`; returns how many it placed. A long run is told first and
// placed a block at a time, in moves of a fixed size that need no call; a
// short one is told and placed in one loop a byte at a time.
size_t PlaceRun(const uint8_t* next, size_t limit, uint8_t attribute,
                uint8_t* codes, uint8_t* attributes) {
  if (limit < kByteBlock) {
    size_t count = 0;
    for (; count < limit && !Acts(next[count]); ++count) {
      codes[count] = next[count];
      attributes[count] = attribute;
    }
    return count;
  }
  const size_t count = PlacedRun(next, limit);
  if (count < kByteBlock) {
    std::memcpy(codes, next, count);
    std::memset(attributes, attribute, count);
    return count;
  }
  ForEachByteBlock(count, [&](size_t offset) {
    std::memcpy(codes + offset, next + offset, kByteBlock);
    std::memset(attributes + offset, attribute, kByteBlock);
  });
  return count;
}

}  // namespace

ScreenModel::ScreenModel(int columns, int rows)
    : columns_(std::clamp(columns, 1, kMaxColumns)),
      rows_(std::clamp(rows, 1, kMaxRows)) {
  window_ = Window{1, 1, columns_, rows_};
  for (int row = 0; row < kMaxRows; ++row)
    slot_[row] = static_cast<uint8_t>(row);
  const Cell fresh;
  std::memset(codes_, fresh.code, sizeof(codes_));
  std::memset(attributes_, fresh.attribute, sizeof(attributes_));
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
    Blank(row, window_.left, window_.right);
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
  MutableCodes(cursor_row_)[cursor_column_ - 1] = code;
  MutableAttributes(cursor_row_)[cursor_column_ - 1] = attribute_;
  if (observer_ != nullptr) observer_->CellChanged(cursor_column_, cursor_row_);
  if (cursor_column_ < window_.right) {
    ++cursor_column_;
    return;
  }
  cursor_column_ = window_.left;
  if (observer_ != nullptr) observer_->Wrapping(cursor_row_);
  LineFeed();
}

void ScreenModel::PutText(std::string_view text) {
  const uint8_t* next = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = next + text.size();
  while (next < end) {
    if (Acts(*next)) {
      Put(*next++);
      continue;
    }
    // Every code up to the next control or the window's right column,
    // placed in one move.
    const int row = cursor_row_;
    const int first = cursor_column_;
    const size_t room = static_cast<size_t>(window_.right - first + 1);
    const size_t limit = std::min(room, static_cast<size_t>(end - next));
    const size_t count =
        PlaceRun(next, limit, attribute_, MutableCodes(row) + first - 1,
                 MutableAttributes(row) + first - 1);
    next += count;
    const int last = first + static_cast<int>(count) - 1;
    cursor_column_ = last;
    if (observer_ != nullptr) observer_->CellsChanged(first, last, row);
    if (cursor_column_ < window_.right) {
      ++cursor_column_;
    } else {
      cursor_column_ = window_.left;
      if (observer_ != nullptr) observer_->Wrapping(row);
      LineFeed();
    }
  }
}

void ScreenModel::Blank(int row, int first, int last) {
  const size_t count = static_cast<size_t>(last - first + 1);
  uint8_t* const codes = MutableCodes(row) + first - 1;
  uint8_t* const attributes = MutableAttributes(row) + first - 1;
  if (count == kMaxColumns) {
    // A whole row of the usual width (every scroll blanks one), in fills
    // of a fixed size that need no call.
    std::memset(codes, kBlank, kMaxColumns);
    std::memset(attributes, attribute_, kMaxColumns);
    return;
  }
  std::memset(codes, kBlank, count);
  std::memset(attributes, attribute_, count);
}

void ScreenModel::LineFeed() {
  if (observer_ != nullptr) observer_->LeavingRow(cursor_row_);
  if (cursor_row_ < window_.bottom) {
    ++cursor_row_;
    return;
  }
  // Scroll the window alone up by one row: whole rows by their slots, a
  // narrower window cell by cell.
  if (window_.left == 1 && window_.right == columns_) {
    uint8_t top = slot_[window_.top - 1];
    std::copy(&slot_[window_.top], &slot_[window_.bottom],
              &slot_[window_.top - 1]);
    slot_[window_.bottom - 1] = top;
  } else {
    const size_t width = static_cast<size_t>(window_.right - window_.left + 1);
    for (int row = window_.top; row < window_.bottom; ++row) {
      std::memcpy(MutableCodes(row) + window_.left - 1,
                  MutableCodes(row + 1) + window_.left - 1, width);
      std::memcpy(MutableAttributes(row) + window_.left - 1,
                  MutableAttributes(row + 1) + window_.left - 1, width);
    }
  }
  Blank(window_.bottom, window_.left, window_.right);
  if (observer_ != nullptr) observer_->Scrolled(window_, attribute_);
}

}  // namespace oqlst
