// Running a query text over the sequences of a catalogue.
#include "pipeline/index/index_query.h"

#include <cctype>
#include <cstdint>
#include <memory>

#include "pipeline/files/csv_writer.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/index/index_files.h"

namespace vorn::pipeline {
namespace {

// Whether the query names the sequence: "NAME =" in any case.
bool namesSequence(const std::string &query, const std::string &name) {
  std::string text = upperCase(query);
  std::string wanted = upperCase(name);
  // Each search goes on one character after the last hit, because an early hit may be part of a
  // longer word and a later one the name itself.
  for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
    size_t next = text.find_first_not_of(' ', at + wanted.size());
    // The character before must not be a letter or digit: AGE is not found in "PAGE = 4", but is
    // in "AGE=4" and "(AGE = 4".
    bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
    if (starts && next != std::string::npos && text[next] == '=') return true;
  }
  return false;
}

[[noreturn]] void failPastEnd(const std::string &file, uint32_t pointer, long records) {
  failInput(file + ": record pointer " + std::to_string(pointer) + " is past the end of the file, which has " +
            std::to_string(records) + " records");
}

// The fields of a row read in encoding, as a CSV row in UTF-8.
std::string utf8Row(const std::vector<std::string> &fields, InputEncoding encoding) {
  CsvRow row;
  // Only Windows-1252 fields need converting; others are added as they were read.
  for (const std::string &field : fields) row.add(encoding == InputEncoding::kCp1252 ? fromLibraryText(field) : field);
  return row.take();
}

}  // namespace

std::string queryText(const std::string &typed, InputEncoding encoding) {
  TextCodec codec;
  DecodeReport report;
  std::string text = codec.decode(encoding, typed, 0, report);
  // One invalid byte refuses the whole query. The offset counts from 0 and the message from 1, so
  // offset 4 is reported as byte 5.
  if (report.invalidBytes > 0)
    failUsage("query '" + fromLibraryText(text) + "': byte " + std::to_string(report.firstOffset + 1) +
              " is not UTF-8; --query-encoding cp1252 reads it as Windows-1252");
  return upperCase(text);
}

std::vector<uint32_t> queryIndex(const std::string &cataloguePath, const std::string &name, const std::string &query,
                                 float threshold) {
  Catalogue catalogue(cataloguePath, kRebuildAdvice);
  IndexSequence sequence(catalogue, name, IndexSequence::kReadOnly);
  // Kept open until the query has run, since its names bind to open sequences. Declared after the
  // catalogue, they are closed before it goes.
  std::vector<std::unique_ptr<IndexSequence>> named;
  for (const std::string &other : catalogue.sequenceNames()) {
    // The main sequence is left out because it is open already.
    if (upperCase(other) != upperCase(name) && namesSequence(query, other))
      named.push_back(std::make_unique<IndexSequence>(catalogue, other, IndexSequence::kReadOnly));
  }
  return sequence.query(query, threshold, SIZE_MAX);
}

void forEachLineAt(const std::string &path, const std::vector<uint32_t> &pointers,
                   const std::function<void(const std::string &line)> &take) {
  LineReader reader(path);
  std::string line;
  std::vector<std::string> lines;
  // One pass serves all pointers, as lines and pointers both ascend: for 2 and 5 it reads five
  // lines and stops. The pointers must be distinct and at least 1, for a repeated one or a 0 never
  // matches and ends as a pointer past the end.
  while (lines.size() < pointers.size() && reader.next(line)) {
    if (static_cast<uint32_t>(reader.lineNumber()) == pointers[lines.size()]) lines.push_back(line);
  }
  if (lines.size() < pointers.size()) failPastEnd(reader.path(), pointers[lines.size()], reader.lineNumber());
  // Lines are handed out only after all were found, which costs the memory to hold them.
  for (const std::string &found : lines) take(found);
}

void forEachRowAt(const std::string &path, const DelimitedOptions &options, InputEncoding encoding,
                  const std::vector<uint32_t> &pointers, const std::function<void(const std::string &row)> &take) {
  DelimitedReader reader(path, options);
  DelimitedRecord record;
  std::vector<std::string> rows;
  long row = 0;
  while (rows.size() < pointers.size() && reader.next(record)) {
    // The row count rises before the comparison, so the first data row is 1. The same rules for
    // pointers hold as in forEachLineAt.
    if (static_cast<uint32_t>(++row) == pointers[rows.size()]) rows.push_back(utf8Row(record.fields, encoding));
  }
  if (rows.size() < pointers.size()) failPastEnd(reader.name(), pointers[rows.size()], row);
  for (const std::string &found : rows) take(found);
}

}  // namespace vorn::pipeline
