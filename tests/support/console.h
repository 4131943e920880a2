// Catches what the library writes to the console slot and the file slot
// (which also reaches the file) while it lives, and puts the previous functions back at the end.
#ifndef VORN_TESTS_CONSOLE_H
#define VORN_TESTS_CONSOLE_H

#include <map>
#include <string>

#include "vorn/frame.h"

namespace vorn::testing {

class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture &) = delete;
  ConsoleCapture &operator=(const ConsoleCapture &) = delete;

  // Everything written to the console slot so far.
  const std::string &text() const;
  // Everything written through the file slot to stream so far.
  std::string fileText(void *stream) const;
  void clear();

 private:
  VORN_Callback savedPrintf_;
  VORN_Callback savedFprintf_;
};

}  // namespace vorn::testing

#endif
