// Runs the vorn program as a user would, in a folder of the test's own,
// and gives back its exit status and what it wrote.
#ifndef VORN_TESTS_CLI_RUN_VORN_H
#define VORN_TESTS_CLI_RUN_VORN_H

#include <string>
#include <vector>

namespace vorn::testing {

struct VornRun {
  int status;
  std::string out;
  std::string err;
};

// Runs vorn with arguments in folder; standard input reads input. A
// fileSizeLimit above 0 makes writes beyond that many bytes of a file fail
// as on a full disk (with "File too large").
VornRun runVorn(const std::string &folder, const std::vector<std::string> &arguments,
                const std::string &input = "", long fileSizeLimit = 0);

// Starts vorn with arguments in folder, its standard streams on /dev/null,
// and gives back its process id without waiting for it.
int startVorn(const std::string &folder, const std::vector<std::string> &arguments);

// Waits for the process started by startVorn: its exit status, or 128 and
// the number of the signal that ended it.
int waitVorn(int process);

// Whether this build has the program (tests skip otherwise).
bool haveVornCommand();

}  // namespace vorn::testing

#endif
