// A compiled specification reading its records one by one: the match-key
// context and the standardizer handle, with the input and output its host
// chose.
#ifndef VORN_PIPELINE_STANDARDIZE_STANDARDIZER_H
#define VORN_PIPELINE_STANDARDIZE_STANDARDIZER_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/host/session.h"
#include "pipeline/keys/match_keys.h"
#include "pipeline/standardize/spec_file.h"
#include "vorn/standardizer.h"

namespace vorn::pipeline {

struct StandardizerFiles {
  FileTarget input;                   // unused for handed records
  bool handedRecords = false;         // the host hands over each record's text
  std::string inputName;              // for messages
  std::optional<FileTarget> output;   // the output lines; none: not written
  std::string outputName;
};

// Reading the file path ("-": standard input), writing no output lines.
StandardizerFiles readingFile(const std::string &path);
// Standardizing the texts that the host hands over, writing no output lines.
StandardizerFiles handedRecords();

class Standardizer {
 public:
  Standardizer(const SpecFile &spec, const StandardizerFiles &files);
  Standardizer(const Standardizer &) = delete;
  Standardizer &operator=(const Standardizer &) = delete;

  // Reads and standardizes the next record; false at the end of the input.
  bool next();
  // Standardizes text as the next record, for a standardizer of handed
  // records; the record's lines are divided by line ends.
  void standardize(const std::string &text);
  // Reads the file path next, from its first record (numbered 1 again),
  // with the same compiled specification; for a standardizer that reads a
  // file and writes no output lines. A specification with TEST, whose
  // count of records spans a compiled handle's life, is compiled again.
  void readNext(const std::string &path);
  // The host has put the next input behind its own stream (a kHostStream
  // input): reads it from its first record, numbered 1 again.
  void restart(const std::string &inputName);
  // Closes the handle and with it the output, and reports a failed write.
  void finish();
  // The last record's key string (the KEYORDER keys one after another).
  std::string keys() const { return keys_.data(); }
  // The last record as read, without its line end.
  std::string rawRecord() const;
  // The last record as a case dictionary describes it: the key string, then
  // the record as read.
  std::string recordText() const { return keys() + rawRecord(); }
  // The length of the key string.
  int keyLength() const { return keyLength_; }
  // The number of the last record, from 1.
  long recordNumber() const { return recordNumber_; }
  const std::string &inputName() const { return inputName_; }
  const MatchKeys &matchKeys() const { return matchKeys_; }

 private:
  struct CloseHandle {
    void operator()(VORN_StanHandle *stan) const { VORN_asCloseStan(stan); }
  };

  void compile();
  // Runs the processes over the next record; the library's code.
  int32_t process();
  // The input the library opens: a file goes through a PassInput, so that
  // readNext can put another file in its place.
  FileTarget inputTarget();

  SpecFile spec_;
  StandardizerFiles files_;
  MatchKeys matchKeys_;  // outlives the handle, whose dictionaries it holds
  std::unique_ptr<PassInput> passInput_;  // a file input: outlives the handle, which reads it
  std::unique_ptr<VORN_StanHandle, CloseHandle> handle_;
  std::string inputName_;
  std::string outputName_;
  std::vector<char> record_;
  std::vector<char> keys_;
  std::vector<char> aux_;
  std::vector<char> raw_;
  int16_t firstCall_ = 1;
  int keyLength_ = 0;
  long recordNumber_ = 0;
};

// The text of a standardizer code.
std::string standardizerCodeText(int32_t code);

}  // namespace vorn::pipeline

#endif
