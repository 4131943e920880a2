// Reading a specification file and writing the text the compiler reads.
#include "pipeline/standardize/spec_file.h"

#include <algorithm>

#include "pipeline/files/paths.h"
#include "pipeline/files/text_files.h"

namespace vorn::pipeline {
namespace {

bool dividesOperands(char c) { return c == ' ' || c == '\t' || c == '(' || c == ')'; }

std::string commandOf(const std::vector<std::string> &operands) {
  return operands.empty() ? std::string() : upperCase(operands[0]);
}

bool isNameEdge(char c) { return dividesOperands(c) || c == '\r'; }

// The file name of an INFILE or OUTFILE line, as the compiler reads it: the
// rest of the line after the statement, up to a comment, without blanks,
// tabs and parentheses at either end.
std::string fileNameOf(const std::string &line, const std::string &command) {
  size_t start = line.find_first_not_of(" \t");
  std::string rest = line.substr(start == std::string::npos ? line.size() : start + command.size());
  rest = rest.substr(0, rest.find(';'));
  size_t first = 0;
  while (first < rest.size() && isNameEdge(rest[first])) ++first;
  size_t end = rest.size();
  while (end > first && isNameEdge(rest[end - 1])) --end;
  return rest.substr(first, end - first);
}

// The operands of a PROCESSFILE line, whose names may hold hyphens.
std::vector<std::string> nameOperands(const std::string &line) {
  std::vector<std::string> operands;
  std::string word;
  for (char c : line.substr(0, line.find(';')) + ' ') {
    if (!dividesOperands(c) && c != '\n' && c != '\r') {
      word.push_back(c);
    } else if (!word.empty()) {
      operands.push_back(word);
      word.clear();
    }
  }
  return operands;
}

bool namesAFile(const std::string &command) { return command == "INFILE" || command == "OUTFILE"; }

// Whether the compiled text leaves the line out: it names the input and
// the output itself. A line the compiler would refuse stays, so that it does.
bool isLeftOut(const std::string &line) {
  std::string command = commandOf(specOperands(line));
  if (command == "INTERACTIVE") return true;
  return namesAFile(command) && !fileNameOf(line, command).empty();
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
  std::string command = commandOf(specOperands(line));
  if (namesAFile(command)) {
    std::string name = fileNameOf(line, command);
    if (!name.empty()) (command == "INFILE" ? inFile_ : outFile_) = name;
  }
  if (command == "TEST") limitsRecords_ = true;
  std::vector<std::string> operands = specOperands(line);
  if (command == "STANDARDIZE" && operands.size() > 1) processes_.push_back({operands[1], operands[1]});
  if (command == "PROCESSFILE") readProcessFile(line);
}

void SpecFile::readProcessFile(const std::string &line) {
  std::vector<std::string> operands = nameOperands(line);
  if (operands.size() < 3) return;
  for (Process &process : processes_)
    if (process.name == operands[1]) process.dictionary = operands[operands.size() > 3 ? 3 : 2];
}

std::vector<std::string> SpecFile::dictionaryNames() const {
  std::vector<std::string> names;
  for (const Process &process : processes_)
    if (std::find(names.begin(), names.end(), process.dictionary) == names.end()) names.push_back(process.dictionary);
  return names;
}

std::string SpecFile::compiledText(bool withOutput, bool handedRecords) const {
  std::string text;
  for (const std::string &line : lines_) text += (isLeftOut(line) ? ";" : line) + '\n';
  if (handedRecords) text += "INTERACTIVE\n";
  text += std::string("INFILE ") + kInputName + '\n';
  if (withOutput) text += std::string("OUTFILE ") + kOutputName + '\n';
  // Messages about the file as a whole quote its last line: let that be this.
  text += "; (the end of the specification)\n";
  return text;
}

}  // namespace vorn::pipeline
