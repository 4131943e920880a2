// Records of a delimited text file (CSV as RFC 4180 has it, TSV, or any
// one-character separator) whose first row names the columns. Fields are
// the bytes of the file, quotes taken off; each record knows the line it
// starts on, for messages. Empty lines are skipped and a UTF-8 byte-order
// mark at the start is dropped. Parsing is libcsv's, strict about quotes.
#ifndef VORN_PIPELINE_FILES_DELIMITED_READER_H
#define VORN_PIPELINE_FILES_DELIMITED_READER_H

#include <csv.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace vorn::pipeline {

struct DelimitedOptions {
  char separator = ',';
  // A record with fewer fields than the header gets blanks for the rest
  // (more fields than the header stay an error).
  bool ragged = false;
};

struct DelimitedRecord {
  long line = 0;  // where the record starts
  std::vector<std::string> fields;
};

class DelimitedReader {
 public:
  // path "-" reads standard input. Reads the header row; a file without
  // one, or with an empty or repeated column name, is an error.
  explicit DelimitedReader(const std::string &path, DelimitedOptions options = {});
  DelimitedReader(const DelimitedReader &) = delete;
  DelimitedReader &operator=(const DelimitedReader &) = delete;

  const std::vector<std::string> &columns() const { return columns_; }
  // The index of the column of that name: exact, else the one column that
  // matches it ignoring ASCII case. Anything else is an error listing the
  // columns there are.
  size_t column(const std::string &name) const;
  // The next record, as many fields as columns; false at the end of the file.
  bool next(DelimitedRecord &record);
  const std::string &name() const { return name_; }

 private:
  static void endField(void *bytes, size_t size, void *reader);
  static void endRecord(int terminator, void *reader);
  bool fill();
  void feedSegment();
  void finish();
  void takeHeader();
  void checkFieldCount();

  struct Parser {
    csv_parser state{};
    ~Parser() { csv_free(&state); }
  };
  struct Stream {
    FILE *file = nullptr;
    ~Stream() {
      if (file != nullptr && file != stdin) std::fclose(file);
    }
  };

  std::string name_;
  DelimitedOptions options_;
  Parser parser_;
  Stream stream_;
  std::vector<char> buffer_;
  size_t bufferStart_ = 0;
  size_t bufferEnd_ = 0;
  bool atStart_ = true;
  bool finished_ = false;
  long line_ = 1;  // the physical line being fed
  bool lastWasCr_ = false;
  bool recordOpen_ = false;
  long fieldLine_ = 0;  // where the field being parsed began
  bool recordReady_ = false;
  DelimitedRecord current_;
  // A failure inside a parser callback, thrown once the parser has returned
  // (exceptions cannot pass through its C frames).
  std::exception_ptr fieldFailure_;
  std::vector<std::string> columns_;
};

// The index of the column of that name among columns, found as
// DelimitedReader::column finds it; source names the columns in messages.
size_t findColumn(const std::vector<std::string> &columns, const std::string &name, const std::string &source);

}  // namespace vorn::pipeline

#endif
