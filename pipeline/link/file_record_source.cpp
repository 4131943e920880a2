// Reading the records of a configured file.
#include "pipeline/link/file_record_source.h"

#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// Columns count from 1 and both ends are included: 3 to 5 of "abcdefg" is "cde", of "abcd" only
// "cd". A line ending before the range gives an empty view, where substr could throw. The view
// points into line, so it holds only while line is unchanged.
std::string_view rangeOf(const std::string &line, ColumnRange range) {
  size_t first = static_cast<size_t>(range.first - 1);
  if (first >= line.size()) return std::string_view();
  return std::string_view(line).substr(first, static_cast<size_t>(range.last - range.first + 1));
}

}  // namespace

// Opens exactly one of the two readers; next later chooses by which pointer is set.
FileRecordSource::FileRecordSource(const RecordFileConfig &file, const DerivedLayout &layout, TextCodec &codec)
    : name_(file.path == "-" ? "standard input" : file.path),
      encoding_(file.encoding),
      codec_(codec),
      builder_(layout, file) {
  if (file.fixed)
    fixed_ = std::make_unique<LineReader>(file.path);
  else
    delimited_ = std::make_unique<DelimitedReader>(file.path, DelimitedOptions{file.separator, file.ragged});
  findColumns(file, layout.configPath);
}

void FileRecordSource::findColumns(const RecordFileConfig &file, const std::string &configPath) {
  hasId_ = !file.idColumn.empty();
  idRange_ = file.idRange;
  // keys_ keeps the order of file.columns, since the position k is what the builder is given for
  // each part.
  for (const ColumnSource &source : file.columns) {
    KeyColumns key;
    key.ranges = source.ranges;
    try {
      // For a fixed file delimited_ is null, so its sources must carry no names here.
      for (const std::string &name : source.names) key.columns.push_back(delimited_->column(name));
    } catch (const Error &error) {
      // A file given on the command line has no line: its table names the option.
      failInput((source.line > 0 ? at(configPath, source.line) + "[" + file.table + ".columns] " + source.key + ": "
                                 : file.table + ": ") +
                error.what());
    }
    keys_.push_back(std::move(key));
  }
  if (delimited_ && hasId_) try {
      idColumn_ = delimited_->column(file.idColumn);
    } catch (const Error &error) {
      failInput((file.line > 0 ? at(configPath, file.line) + "[" + file.table + "] id: " : std::string("--id: ")) +
                error.what());
    }
}

// Without an id column the id is the record's number, so no file name or line goes with it.
void FileRecordSource::startRecord(SourceRecord &record, std::string id, long line) {
  if (!hasId_) return builder_.start(record, std::move(id));
  if (encoding_ == InputEncoding::kCp1252) id = fromLibraryText(id);
  builder_.startWithId(record, std::move(id), name_, line);
}

bool FileRecordSource::nextDelimited(SourceRecord &record) {
  if (!delimited_->next(row_)) return false;
  // Counted before the id is made, as the count may be the id: the first record gets "1".
  ++records_;
  std::string id = hasId_ ? trim(row_.fields[idColumn_]) : std::to_string(records_);
  startRecord(record, std::move(id), row_.line);
  record.number = records_;
  // A key of several columns adds its parts one by one under the same k, in the configured order.
  for (size_t k = 0; k < keys_.size(); ++k)
    for (size_t column : keys_[k].columns) {
      text_ = codec_.decode(encoding_, row_.fields[column], row_.line, counts_.decode);
      builder_.add(k, trim(text_));
    }
  builder_.finish(record, counts_);
  return true;
}

bool FileRecordSource::nextFixed(SourceRecord &record) {
  if (!fixed_->next(text_)) return false;
  ++records_;
  long line = fixed_->lineNumber();
  std::string id = hasId_ ? trim(std::string(rangeOf(text_, idRange_))) : std::to_string(records_);
  startRecord(record, std::move(id), line);
  record.number = records_;
  // Here text_ still holds the whole line that the ranges view, so decoded text must not be stored
  // in it as nextDelimited does.
  for (size_t k = 0; k < keys_.size(); ++k)
    for (ColumnRange range : keys_[k].ranges) builder_.add(k, trim(codec_.decode(encoding_, rangeOf(text_, range), line, counts_.decode)));
  builder_.finish(record, counts_);
  return true;
}

bool FileRecordSource::next(SourceRecord &record) {
  return delimited_ ? nextDelimited(record) : nextFixed(record);
}

}  // namespace vorn::pipeline
