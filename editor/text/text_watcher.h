#pragma once
// What the line store tells a watcher of its text after every change, so that positions
// kept outside the store (the accessibility ranges) can follow the edits.

// Offsets are text offsets: every paragraph followed by CR LF, the last one included.
class TTextWatcher {
 public:
  // Removed characters from Offset on were replaced by Inserted new ones. A change of one
  // paragraph is reported as its smallest span (the head and tail it kept are left out).
  virtual void TextReplaced(int Offset, int Removed, int Inserted) = 0;

 protected:
  ~TTextWatcher() = default;
};
