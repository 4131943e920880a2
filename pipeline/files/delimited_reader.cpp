// Reading a delimited file through libcsv. The input is fed to the parser
// one physical line at a time, so that the line a record starts on, and the
// line a field began on, are known when the parser reports them.
#include "pipeline/files/delimited_reader.h"

#include <cerrno>
#include <cstring>
#include <exception>

#include "pipeline/host/error.h"

namespace vorn::pipeline {

namespace {

// Pulls a delimited file through libcsv one record at a time. The constructor sets up the parser,
// opens the stream and reads the header through the same next that serves the later records. next
// loops until a record is ready: fill loads a chunk, feedSegment passes the parser one line of it,
// and the callbacks endField and endRecord collect the fields in current_ and set recordReady_.
// When the input ends, finish flushes the parser.
constexpr size_t kChunkSize = 64 * 1024;

// libcsv drops spaces and tabs around an unquoted field by default; with this in place of its test
// they stay part of the field.
int isNeverSpace(unsigned char) { return 0; }

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringAsciiCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

std::string columnList(const std::vector<std::string> &columns) {
  std::string list;
  for (const std::string &column : columns) list += (list.empty() ? "\"" : ", \"") + column + "\"";
  return list;
}

}  // namespace

DelimitedReader::DelimitedReader(const std::string &path, DelimitedOptions options)
    : name_(path == "-" ? "standard input" : path), options_(options), buffer_(kChunkSize) {
  if (isLineEnd(options.separator) || options.separator == '"')
    failUsage(name_ + ": the separator cannot be a quote or a line end");
  // The first flag makes a misplaced quote an error, the second a quoted field still open at the
  // end of input, which finish reports.
  if (csv_init(&parser_.state, CSV_STRICT | CSV_STRICT_FINI) != CSV_SUCCESS) failInput(name_ + ": out of memory");
  csv_set_delim(&parser_.state, static_cast<unsigned char>(options.separator));
  csv_set_space_func(&parser_.state, isNeverSpace);
  stream_.file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (stream_.file == nullptr) failInput(path + ": cannot open: " + std::strerror(errno));
  takeHeader();
}

void DelimitedReader::takeHeader() {
  DelimitedRecord header;
  if (!next(header)) failInput(name_ + ": no header row naming the columns");
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const std::string &column = header.fields[i];
    if (column.empty()) failInput(at(name_, header.line) + "column " + std::to_string(i + 1) + " has no name");
    // Names are compared exactly, so "Id" and "ID" may stand together; findColumn then needs one
    // of them spelled exactly.
    for (size_t j = 0; j < i; ++j)
      if (header.fields[j] == column)
        failInput(at(name_, header.line) + "the column \"" + column + "\" is named twice");
  }
  columns_ = std::move(header.fields);
}

size_t DelimitedReader::column(const std::string &name) const { return findColumn(columns_, name, name_); }

size_t findColumn(const std::vector<std::string> &columns, const std::string &name, const std::string &source) {
  // Exact names are tried over the whole list first: among "ID" and "id", the name "id" gives 1
  // and is not ambiguous.
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return i;
  size_t found = columns.size();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!equalIgnoringAsciiCase(columns[i], name)) continue;
    if (found != columns.size())
      failUsage(source + ": the column \"" + name + "\" could be \"" + columns[found] + "\" or \"" + columns[i] +
                "\": name it exactly");
    found = i;
  }
  if (found == columns.size())
    failUsage(source + ": no column named \"" + name + "\"; the columns are " + columnList(columns));
  return found;
}

bool DelimitedReader::next(DelimitedRecord &record) {
  while (!recordReady_) {
    if (finished_) return false;
    if (bufferStart_ == bufferEnd_ && !fill()) {
      // The loop goes round once more, as finish may complete a last record that has no line end.
      finish();
      continue;
    }
    feedSegment();
  }
  recordReady_ = false;
  // columns_ is still empty while the header itself is read, so there is no count to check yet.
  if (!columns_.empty()) checkFieldCount();
  record = std::move(current_);
  current_ = DelimitedRecord();
  return true;
}

bool DelimitedReader::fill() {
  bufferStart_ = 0;
  bufferEnd_ = std::fread(buffer_.data(), 1, buffer_.size(), stream_.file);
  if (std::ferror(stream_.file)) failInput(name_ + ": cannot read: " + std::strerror(errno));
  if (atStart_ && bufferEnd_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) bufferStart_ = 3;
  atStart_ = false;
  return bufferStart_ < bufferEnd_;
}

// Feeds the buffer up to and including its next line end (a record can end
// only there, so at most one ends per segment).
void DelimitedReader::feedSegment() {
  const char *start = buffer_.data() + bufferStart_;
  size_t size = 0;
  bool blank = true;
  // CRLF is cut into two segments, the second a lone LF that is blank and opens no record. A
  // segment also ends with the buffer, so a long line may take several.
  while (bufferStart_ + size < bufferEnd_) {
    char c = start[size++];
    if (isLineEnd(c)) break;
    blank = false;
  }
  // A CR alone ends a line too, but only the next byte, perhaps in the next chunk, tells it from
  // CRLF. "a\rb" is counted here, "a\r\n" once, at its LF below.
  if (lastWasCr_ && start[0] != '\n') ++line_;
  if (!blank && !recordOpen_) {
    recordOpen_ = true;
    current_.line = line_;
    fieldLine_ = line_;
  }
  size_t parsed = csv_parse(&parser_.state, start, size, endField, endRecord, this);
  if (fieldFailure_) std::rethrow_exception(fieldFailure_);
  if (parsed != size) {
    if (csv_error(&parser_.state) == CSV_EPARSE)
      failInput(at(name_, line_) +
                "a quote inside a field that is not quoted, or after the closing quote of one: quote the "
                "whole field and write each quote in it twice");
    failInput(name_ + ": " + csv_strerror(csv_error(&parser_.state)));
  }
  bufferStart_ += size;
  char last = start[size - 1];
  lastWasCr_ = last == '\r';
  if (last == '\n') ++line_;
}

void DelimitedReader::finish() {
  finished_ = true;
  // libcsv returns -1 here, the cause left in its error status.
  int status = csv_fini(&parser_.state, endField, endRecord, this);
  if (fieldFailure_) std::rethrow_exception(fieldFailure_);
  if (status == 0) return;
  if (csv_error(&parser_.state) == CSV_EPARSE)
    failInput(at(name_, fieldLine_) + "the quoted field that begins here has no closing quote");
  failInput(name_ + ": " + csv_strerror(csv_error(&parser_.state)));
}

void DelimitedReader::endField(void *bytes, size_t size, void *reader) {
  DelimitedReader *self = static_cast<DelimitedReader *>(reader);
  try {
    self->current_.fields.emplace_back(static_cast<const char *>(bytes), size);
  } catch (...) {
    self->fieldFailure_ = std::current_exception();
  }
  // The next field of the record starts on the line where this one ended; for a new record
  // feedSegment sets it again.
  self->fieldLine_ = self->line_;
}

void DelimitedReader::endRecord(int, void *reader) {
  DelimitedReader *self = static_cast<DelimitedReader *>(reader);
  self->recordOpen_ = false;
  self->recordReady_ = true;
}

void DelimitedReader::checkFieldCount() {
  size_t count = current_.fields.size();
  if (count > columns_.size() || (count < columns_.size() && !options_.ragged))
    failInput(
        at(name_, current_.line) + "the record has " + std::to_string(count) + (count == 1 ? " field" : " fields") +
        ", the header " + std::to_string(columns_.size()) +
        (count < columns_.size() ? ": write every field, blank ones too" : ": quote a field that holds the separator"));
  // Only short records of a ragged file grow here: with 4 columns, 2 fields get 2 blanks. A longer
  // record was refused above.
  current_.fields.resize(columns_.size());
}

}  // namespace vorn::pipeline
