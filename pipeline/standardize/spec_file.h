// A specification file as the vorn command hands it to the compiler: the
// file's own lines, except that INFILE and OUTFILE name the input and output
// the command chooses, and INTERACTIVE is left out (the command always
// feeds the standardizer a stream) unless a host hands over the records
// itself. Relative names in the file are taken from its folder.
#ifndef VORN_PIPELINE_STANDARDIZE_SPEC_FILE_H
#define VORN_PIPELINE_STANDARDIZE_SPEC_FILE_H

#include <string>
#include <vector>

namespace vorn::pipeline {

class SpecFile {
 public:
  // The names the compiled text gives the input and the output.
  static constexpr const char *kInputName = "::vorn::input";
  static constexpr const char *kOutputName = "::vorn::output";

  explicit SpecFile(const std::string &path);

  const std::string &path() const { return path_; }
  const std::string &folder() const { return folder_; }
  // The file's own INFILE and OUTFILE names as written (empty when none).
  const std::string &inFile() const { return inFile_; }
  const std::string &outFile() const { return outFile_; }
  // Whether a TEST line limits the records a compiled handle reads.
  bool limitsRecords() const { return limitsRecords_; }
  // The names of the processes' match-key dictionaries, in the order of
  // the processes, each once: a dictionary file's name without its
  // extension, as the compiler names the dictionary.
  std::vector<std::string> dictionaryNames() const;
  // The text to compile; without output, the text has no OUTFILE; handed
  // records make it INTERACTIVE.
  std::string compiledText(bool withOutput, bool handedRecords = false) const;

 private:
  // A process: its name, and the dictionary name it has by now.
  struct Process {
    std::string name;
    std::string dictionary;
  };

  void readLine(const std::string &line);
  void readProcessFile(const std::string &line);

  std::string path_;
  std::string folder_;
  std::vector<std::string> lines_;
  std::string inFile_;
  std::string outFile_;
  bool limitsRecords_ = false;
  std::vector<Process> processes_;
};

// A specification line cut into its operands as the compiler cuts it:
// blanks, tabs and parentheses divide them, a hyphen is an operand of its
// own, and a semicolon starts a comment.
std::vector<std::string> specOperands(const std::string &line);

}  // namespace vorn::pipeline

#endif
