/*
 * Sorts bytes in place: each pass moves the largest remaining one to the end; counts below 2
 * change nothing.
 */
#include "tests/support/sort_window.h"

#include <utility>

namespace zandrel {

void SortWindow(std::uint8_t* bytes, int count) {
  for (int m = count - 1; m >= 1; --m) {
    bool swapped = false;
    for (int j = 0; j < m; ++j) {
      if (bytes[j] > bytes[j + 1]) {
        std::swap(bytes[j], bytes[j + 1]);
        swapped = true;
      }
    }
    if (!swapped) return;
  }
}

}  // namespace zandrel
