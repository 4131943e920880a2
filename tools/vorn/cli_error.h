// The failures of the vorn command: a message for standard error together
// with the exit status it ends the program with.
#ifndef VORN_TOOLS_CLI_ERROR_H
#define VORN_TOOLS_CLI_ERROR_H

#include <stdexcept>
#include <string>

namespace vorn::cli {

enum ExitStatus { kExitSuccess = 0, kExitBadInput = 1, kExitUsage = 2 };

class CliError : public std::runtime_error {
 public:
  CliError(ExitStatus status, const std::string &message) : std::runtime_error(message), status_(status) {}
  ExitStatus status() const { return status_; }

 private:
  ExitStatus status_;
};

// Bad input, a failed compile or load, or a failed library call.
[[noreturn]] inline void failInput(const std::string &message) { throw CliError(kExitBadInput, message); }
// A command line that names impossible things (beyond what the parser checks).
[[noreturn]] inline void failUsage(const std::string &message) { throw CliError(kExitUsage, message); }

// "file:line: " for messages about one line of a file.
inline std::string at(const std::string &file, long line) { return file + ":" + std::to_string(line) + ": "; }

}  // namespace vorn::cli

#endif
