#ifndef OQLST_CONSOLE_SCREEN_MODEL_H_
#define OQLST_CONSOLE_SCREEN_MODEL_H_

#include <cstdint>
#include <string_view>

namespace oqlst {

// What one cell of the screen holds: a character code (0-255) and an
// attribute (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  uint8_t code = 0;
  uint8_t attribute = 0x07;
};

// A rectangle of the screen in absolute coordinates, counted from 1.
struct Window {
  int left = 1;
  int top = 1;
  int right = 80;
  int bottom = 25;
};

// Told of every change to the screen model, in order, so that a renderer
// can bring a terminal or a log up to date.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  // The cell at (column, row) now holds what the model says.
  virtual void CellChanged(int column, int row) = 0;
  // So do the cells from `first` to `last` (columns) of `row`, all in one
  // attribute. The default tells of each cell in turn.
  virtual void CellsChanged(int first, int last, int row) {
    for (int column = first; column <= last; ++column) {
      CellChanged(column, row);
    }
  }
  // The cursor is about to move down off `row` (by LF, by the wrap after
  // the right-most column, or by a scroll that carries the row up).
  virtual void LeavingRow(int row) = 0;
  // The cursor is about to leave `row` by the wrap after the window's
  // right-most column: the text goes on in the next row. LeavingRow
  // follows.
  virtual void Wrapping(int) {}
  // The window's rows moved up by one; its bottom row is now blank in
  // `attribute`.
  virtual void Scrolled(const Window& window, uint8_t attribute) = 0;
  // The window is about to be cleared and the cursor to leave its row.
  virtual void ClearingWindow(const Window&) {}
  // Every cell of `window` is now blank in `attribute`.
  virtual void Cleared(const Window& window, uint8_t attribute) = 0;
  // The window changed (the cursor is at its top-left cell).
  virtual void WindowChanged(const Window& window) = 0;
  virtual void Bell() = 0;
};

// The cell screen: a grid of cells, a window that restricts output and
// scrolling, a cursor kept inside the window and a current attribute.
class ScreenModel {
 public:
  static constexpr int kMaxColumns = 80;
  static constexpr int kMaxRows = 255;

  // A screen of `columns` by `rows` (each cut to its maximum, at least 1);
  // the window is the whole screen, the cursor at (1, 1), every cell blank
  // in attribute 0x07.
  ScreenModel(int columns, int rows);

  // May be null; told of every change from now on.
  void SetObserver(ScreenObserver* observer) { observer_ = observer; }

  // attribute := (attribute & 0x70) | c, c in 0-15.
  void SetTextColour(int colour);
  // attribute := (attribute & 0x8F) | ((c & 7) << 4).
  void SetBackgroundColour(int colour);
  // Blanks the window in the current attribute; cursor to its top-left.
  void ClearWindow();
  // Sets the window and moves the cursor to its top-left cell. A call with
  // x1 > x2, y1 > y2, x1 or y1 of 0, x2 wider or y2 taller than the screen
  // changes nothing. Returns whether the window was set.
  bool SetWindow(int x1, int y1, int x2, int y2);
  // Writes one character code at the cursor: 7 rings the bell, 8 moves one
  // column left within the window, 13 moves to the window's left column,
  // 10 moves one row down; every other code is placed and the cursor moves
  // right, wrapping to the next row after the right-most column. A move
  // down from the window's bottom row scrolls the window.
  void Put(uint8_t code);
  // Places `code` as Put places an ordinary code, even 7, 8, 10 and 13:
  // its glyph is drawn and nothing acts.
  void PutGlyph(uint8_t code);
  // Puts every code of `text` in turn, with the same outcome and the same
  // changes told as Put; a run of codes that are placed on one row is told
  // as one CellsChanged.
  void PutText(std::string_view text);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const Window& window() const { return window_; }
  // Absolute cursor position, counted from 1.
  int cursor_column() const { return cursor_column_; }
  int cursor_row() const { return cursor_row_; }
  uint8_t attribute() const { return attribute_; }
  Cell At(int column, int row) const {
    const int slot = slot_[row - 1];
    return Cell{codes_[slot][column - 1], attributes_[slot][column - 1]};
  }
  // The codes of the cells of `row`, from column 1, one byte a cell.
  const uint8_t* Codes(int row) const { return codes_[slot_[row - 1]]; }
  // The attributes of the cells of `row`, from column 1, one byte a cell.
  const uint8_t* Attributes(int row) const {
    return attributes_[slot_[row - 1]];
  }

 private:
  uint8_t* MutableCodes(int row) { return codes_[slot_[row - 1]]; }
  uint8_t* MutableAttributes(int row) { return attributes_[slot_[row - 1]]; }
  void LineFeed();
  // Makes the cells of `row` from `first` to `last` (columns) blank in the
  // current attribute.
  void Blank(int row, int first, int last);

  int columns_;
  int rows_;
  Window window_;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  uint8_t attribute_ = 0x07;
  ScreenObserver* observer_ = nullptr;
  // Row r of the screen is codes_[slot_[r - 1]] and
  // attributes_[slot_[r - 1]]: a window as wide as the screen scrolls by
  // moving slots, not cells. Codes and attributes lie apart so that a run
  // of text is placed by a copy of its codes and a fill of its attribute,
  // and a row's glyphs are read from its codes alone.
  uint8_t slot_[kMaxRows];
  uint8_t codes_[kMaxRows][kMaxColumns];
  uint8_t attributes_[kMaxRows][kMaxColumns];
};

}  // namespace oqlst

#endif  // OQLST_CONSOLE_SCREEN_MODEL_H_
