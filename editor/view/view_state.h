#pragma once
// The editor's view state as values, each kept once by TCustomMemoEx and written by one
// file: the scroll position by view/scroll.cpp, the metrics by view/memo_core.cpp, the
// mouse state by view/mouse.cpp. Everyone else reads them through the editor's read-only
// views of the same names.
#include <array>

// The window onto the text: where it starts, its last whole column and line, and the
// ranges its scroll bars were last given.
struct TViewPosition {
  int LeftCol = 0;                           // first visible column, >= 0
  int TopLine = 0;                           // first visible visual line, >= 0
  int LastVisibleCol = 0;                    // LeftCol + VisibleColCount - 1
  int LastVisibleLine = 0;                   // TopLine + VisibleLineCount - 1
  int LastHorzRange = 1, LastVertRange = 1;  // -1 forces the next update
  bool operator==(const TViewPosition&) const = default;
};

// The character grid and what follows from it and from the text's widest line.
struct TViewMetrics {
  int CellWidth = 0, CellHeight = 0;              // the cell in pixels, >= 1 once measured
  int VisibleColCount = 0, VisibleLineCount = 0;  // whole cells across and down the text area
  int ColumnCapacity = 0;                         // the largest caret column (grown by the store)
  bool FullRepaint = false;                       // the next paint covers the whole text area
  bool operator==(const TViewMetrics&) const = default;
};

// What the mouse is doing in the editor.
struct TMouseState {
  bool ButtonDown = false;    // a button other than the right one is down
  bool Dragged = false;       // moved with the left button down since it went down
  bool SkipNextDown = false;  // set by a double click: its button-down is dropped
  int LastY = 0;              // of the last move; outside the window while captured
  int Col = 0, Line = 0;      // caret position under the mouse
  bool operator==(const TMouseState&) const = default;
};

// One of the ten bookmarks: a caret position, when Valid.
struct TBookmark {
  int X = 0;
  int Y = 0;
  bool Valid = false;
  bool operator==(const TBookmark&) const = default;
};
using TBookmarks = std::array<TBookmark, 10>;
