// The subcommands of the vorn command. Each adds itself to the parser and
// gives back the function that runs it once the command line is parsed.
#ifndef VORN_TOOLS_COMMANDS_H
#define VORN_TOOLS_COMMANDS_H

#include <CLI/CLI.hpp>
#include <functional>

namespace vorn::cli {

// Settings every subcommand reads.
struct CommonOptions {
  bool quiet = false;
  bool verbose = false;  // the library's notices too
};

using CommandRun = std::function<void()>;

// An existing file, or "-" for standard input.
inline const CLI::Validator kInputFile(
    [](std::string &path) { return path == "-" ? std::string() : CLI::ExistingFile(path); }, "FILE");

// Each registers a subcommand of app; when that subcommand was parsed the
// function it sets in run runs it.
void addStandardizeCommand(CLI::App &app, const CommonOptions &common, CommandRun &run);
void addIndexCommand(CLI::App &app, const CommonOptions &common, CommandRun &run);
// vorn index add, remove and stats (command_kept.cpp), and vorn index build CONFIG.
void addKeptCommands(CLI::App &index, const CommonOptions &common, CommandRun &run);
// jobs: worker processes, 0 for one on each core.
void runKeptBuild(const std::string &configPath, int jobs, const CommonOptions &common);
void addMatchCommand(CLI::App &app, const CommonOptions &common, CommandRun &run);
void addLinkCommand(CLI::App &app, const CommonOptions &common, CommandRun &run);
void addInitCommand(CLI::App &app, const CommonOptions &common, CommandRun &run);
void addTrainCommand(CLI::App &app, const CommonOptions &common, CommandRun &run);

}  // namespace vorn::cli

#endif
