// Reading a specification file and writing the text the compiler reads.
#include "pipeline/standardize/spec_file.h"

#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"

namespace vorn::pipeline {
namespace {

bool dividesOperands(char c) { return c == ' ' || c == '\t' || c == '(' || c == ')'; }

std::string commandOf(const std::vector<std::string> &operands) {
  return operands.empty() ? std::string() : upperCase(operands[0]);
}

// Whether the compiled text leaves the line out: it names the input and
// the output itself. A line the compiler would refuse stays, so that it does.
bool isLeftOut(const std::vector<std::string> &operands) {
  std::string command = commandOf(operands);
  if (command == "INTERACTIVE") return true;
  return (command == "INFILE" || command == "OUTFILE") && operands.size() == 2;
}

}  // namespace

std::vector<std::string> specOperands(const std::string &line) {
  std::vector<std::string> operands;
  std::string word;
  for (char c : line) {
    if (c == '\n' || c == '\r' || c == ';') break;
    if (dividesOperands(c) || c == '-') {
      if (!word.empty()) operands.push_back(word);
      word.clear();
      if (c == '-') operands.push_back("-");
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) operands.push_back(word);
  return operands;
}

SpecFile::SpecFile(const std::string &path) : path_(path), folder_(folderOf(path)) {
  LineReader reader(path);
  std::string line;
  while (reader.next(line)) {
    lines_.push_back(line);
    readLine(line);
  }
}

void SpecFile::readLine(const std::string &line) {
  std::vector<std::string> operands = specOperands(line);
  std::string command = commandOf(operands);
  if (command == "INFILE" && operands.size() == 2) inFile_ = operands[1];
  if (command == "OUTFILE" && operands.size() == 2) outFile_ = operands[1];
  if (command == "TEST") limitsRecords_ = true;
}

std::string SpecFile::compiledText(bool withOutput) const {
  std::string text;
  for (const std::string &line : lines_) text += (isLeftOut(specOperands(line)) ? ";" : line) + '\n';
  text += std::string("INFILE ") + kInputName + '\n';
  if (withOutput) text += std::string("OUTFILE ") + kOutputName + '\n';
  // Messages about the file as a whole quote its last line: let that be this.
  text += "; (the end of the specification)\n";
  return text;
}

}  // namespace vorn::pipeline
