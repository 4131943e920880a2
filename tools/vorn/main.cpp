// The vorn command: standardize, index, match and link files of names and
// addresses from the shell, through the library's exported interface.
#include <cstdio>
#include <exception>

#include "cli_error.h"
#include "commands.h"
#include "host.h"
#include "progress.h"

namespace {

// Builds the command line, parses it and then calls the chosen command's run, turning each outcome
// into an exit status. Parse errors give kExitUsage, a CliError gives its own status, and other
// standard exceptions pass on to main, which returns kExitBadInput.
int runVorn(int argc, char **argv) {
  using namespace vorn::cli;
  CLI::App app("vorn: standardize, index, match and link files of names and addresses", "vorn");
  app.require_subcommand(1);
  // Lets options of the main command follow the subcommand, as in "vorn link -q". Subcommands
  // inherit this when they are created, so it has to be set before they are added.
  app.fallthrough();
  CommonOptions common;
  app.add_flag("-q,--quiet", common.quiet, "no progress counter on standard error");
  CommandRun run;
  addStandardizeCommand(app, common, run);
  addIndexCommand(app, common, run);
  addMatchCommand(app, common, run);
  addLinkCommand(app, common, run);
  app.footer("Run 'vorn COMMAND --help' for the options of a command; 'man vorn' for the whole manual.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &error) {
    // CLI11 reports a request for help as a ParseError with exit code 0; app.exit then prints the
    // help text.
    if (error.get_exit_code() == 0) return app.exit(error);
    std::fprintf(stderr, "vorn: %s\nRun 'vorn --help' for the usage.\n", error.what());
    return kExitUsage;
  }
  try {
    run();
  } catch (const CliError &error) {
    // The progress counter and any unfinished library text are dealt with first, so that the
    // message starts on a clean line.
    clearProgressLine();
    endLibraryLine();
    std::fprintf(stderr, "vorn: %s\n", error.what());
    return error.status();
  }
  return kExitSuccess;
}

}  // namespace

int main(int argc, char **argv) {
  try {
    return runVorn(argc, argv);
  } catch (const std::exception &error) {
    vorn::cli::clearProgressLine();
    std::fprintf(stderr, "vorn: %s\n", error.what());
    return vorn::cli::kExitBadInput;
  }
}
