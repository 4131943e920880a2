// The vorn command: standardize, index, match and link files of names and
// addresses from the shell, through the library's exported interface.
#include <cstdio>
#include <exception>
#include <string>

#include "commands.h"
#include "exit_status.h"
#include "pipeline/host/session.h"
#include "progress.h"

namespace {

// "vorn", or the command named, as in "vorn index build".
std::string commandNamed(CLI::App &app) {
  std::string name = "vorn";
  // Goes down one parsed subcommand at a time, so a failure inside "vorn index build" points to
  // that command's own help.
  for (CLI::App *command = &app; !command->get_subcommands().empty();) {
    command = command->get_subcommands().front();
    name += " " + command->get_name();
  }
  return name;
}

int runVorn(int argc, char **argv) {
  using namespace vorn::cli;
  CLI::App app("vorn: standardize, index, match and link files of names and addresses", "vorn");
  app.require_subcommand(1);
  // Lets a subcommand pass options it does not know up to this level, so that -q also works after
  // the command's name.
  app.fallthrough();
  CommonOptions common;
  app.set_version_flag("--version", "vorn " VORN_VERSION);
  app.add_flag("-q,--quiet", common.quiet, "no progress counter on standard error");
  app.add_flag("--verbose", common.verbose, "the library's notices too (such as the pattern files it loads)");
  // Set by the callback of the parsed subcommand. It refers to common, which therefore lives in
  // this same function.
  CommandRun run;
  addStandardizeCommand(app, common, run);
  addIndexCommand(app, common, run);
  addMatchCommand(app, common, run);
  addLinkCommand(app, common, run);
  addInitCommand(app, common, run);
  addTrainCommand(app, common, run);
  app.footer("Run 'vorn COMMAND --help' for the options of a command; 'man vorn' for the whole manual.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &error) {
    // CLI11 also throws for --help and --version, with exit code 0; app.exit prints their text.
    if (error.get_exit_code() == 0) return app.exit(error);
    std::fprintf(stderr, "vorn: %s\nRun '%s --help' for the usage.\n", error.what(), commandNamed(app).c_str());
    // One status for every parse error, in place of CLI11's own codes.
    return kExitUsage;
  }
  try {
    run();
  } catch (const vorn::pipeline::Error &error) {
    // The progress counter may have left a partial line, which is cleared so that the message
    // starts on its own.
    clearProgressLine();
    vorn::pipeline::endLibraryLine();
    std::fprintf(stderr, "vorn: %s\n", error.what());
    return exitStatusOf(error);
  }
  return kExitSuccess;
}

}  // namespace

int main(int argc, char **argv) {
  try {
    return runVorn(argc, argv);
  } catch (const std::exception &error) {
    // Reached by exceptions other than a pipeline Error, such as a failed allocation or a
    // filesystem error; they end with status 1.
    vorn::cli::clearProgressLine();
    std::fprintf(stderr, "vorn: %s\n", error.what());
    return vorn::cli::kExitBadInput;
  }
}
