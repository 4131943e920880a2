// Running the vorn program in a child process.
#include "run_vorn.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Starts vorn as a child process, with its standard streams on files, and turns its end into one
// number. The child enters the test's folder, redirects its streams and then becomes vorn; a
// failed step there ends it with 127. A test either calls runVorn for the whole round or pairs
// startVorn with waitVorn.
void redirect(const std::string &path, int descriptor, int flags) {
  int file = open(path.c_str(), flags, 0644);
  if (file < 0 || dup2(file, descriptor) < 0) _exit(127);
  close(file);
}

// Runs vorn in a child process with its standard streams on the three paths.
pid_t startChild(const std::string &folder, const std::vector<std::string> &arguments, const std::string &inPath,
                 const std::string &outPath, const std::string &errPath, long fileSizeLimit = 0) {
  std::vector<char *> argv;
  std::string program = VORN_COMMAND;
  argv.push_back(program.data());
  // The argument list needs writable strings that outlive the call to execv, so it points into
  // these copies.
  std::vector<std::string> copies = arguments;
  for (std::string &argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    redirect(inPath, STDIN_FILENO, O_RDONLY);
    redirect(outPath, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    redirect(errPath, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    if (fileSizeLimit > 0) {
      rlimit limit = {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      // An ignored signal stays ignored after execv, so a write past the limit fails with an error
      // instead of killing vorn.
      signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

}  // namespace

bool haveVornCommand() { return VORN_COMMAND[0] != '\0'; }

// Returns while vorn may still be running; waitVorn must be given the result to collect it.
int startVorn(const std::string &folder, const std::vector<std::string> &arguments) {
  return startChild(folder, arguments, "/dev/null", "/dev/null", "/dev/null");
}

int waitVorn(int process) {
  int status = 0;
  waitpid(process, &status, 0);
  // A child killed by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

VornRun runVorn(const std::string &folder, const std::vector<std::string> &arguments, const std::string &input,
                long fileSizeLimit) {
  TempDir streams;
  std::string inPath = streams.write("stdin", input);
  std::string outPath = streams.file("stdout");
  std::string errPath = streams.file("stderr");
  // The output is read only after the child has ended, so it is complete.
  int status = waitVorn(startChild(folder, arguments, inPath, outPath, errPath, fileSizeLimit));
  return {status, readFile(outPath), readFile(errPath)};
}

}  // namespace vorn::testing
