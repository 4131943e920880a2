// vorn-scramble: writes the scrambled form of a standardizer pattern file,
// which the standardizer compiles exactly like the plain file.
#include <cstdio>
#include <cstring>

#include "standardizer/compiler/scramble.h"
#include "vorn/frame.h"

namespace {

// Checks the command line, passes the two paths to the library's scrambling routine, and turns its
// result into a message and an exit status. The status is 0 on success or help, 1 when the
// scrambling fails and 2 for a wrong number of arguments.
const char kUsage[] =
    "usage: vorn-scramble IN OUT\n"
    "Writes the scrambled form of the pattern file IN to OUT.  The standardizer\n"
    "reads a scrambled pattern file (its first byte is 0x9B) exactly like the\n"
    "plain one, so pattern files can be shipped without their rules in plain\n"
    "text.  The first line of IN is kept as it is, behind the scrambled mark.\n"
    "Scrambling hides the text from casual reading; it is no encryption.\n";

}  // namespace

int main(int argc, char **argv) {
  // Help is recognised only as the sole argument; with two arguments, "--help" is taken as the
  // input path.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  VORN_LibInit();
  int result = vorn::scramblePatternFile(argv[1], argv[2]);
  // Called before the result is examined, so that success and failure alike pass through it.
  VORN_LibExit();
  switch (result) {
    case 0:
      return 0;
    case 1:
      std::fprintf(stderr, "vorn-scramble: cannot read %s, or it is scrambled already\n", argv[1]);
      return 1;
    case 2:
      std::fprintf(stderr, "vorn-scramble: cannot write %s\n", argv[2]);
      return 1;
    default:
      std::fprintf(stderr, "vorn-scramble: %s holds a control character other than tab\n", argv[1]);
      return 1;
  }
}
