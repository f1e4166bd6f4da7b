// Prints the Markdown table of the default key bindings, as README.md carries it.
#include <cstdio>

#include "tests/editor/edit/key_table.h"

int main() {
  std::fputs(DefaultKeysTable().c_str(), stdout);
  return 0;
}
