#pragma once
// Inserts of megabytes, of every shape that an undo deletes in its own way: within one
// paragraph, with a line break at either end or inside, and many whole lines.
#include <string>
#include <vector>

struct TLargeInsert {
  const char* Name;
  std::string Text;
};

// The inserts, each of about Bytes bytes (the line of prose wraps at any margin).
inline std::vector<TLargeInsert> LargeInserts(size_t Bytes) {
  std::string line;
  while (line.size() < Bytes) line += "lorem ipsum dolor sit amet ";
  std::string lines;
  for (int i = 0; lines.size() < Bytes; ++i) lines += "pasted line " + std::to_string(i) + "\r\n";
  const std::string half = line.substr(0, Bytes / 2);
  return {
      {"one long line", line},
      {"a long line and a line break", line + "\r\n"},
      {"a line break and a long line", "\r\n" + line},
      {"a line break inside a long line", half + "\r\n" + line.substr(Bytes / 2)},
      {"many lines", lines},
      {"many lines and a long one", lines + line},
  };
}
