// Reading the records of a host's rows.
#include "pipeline/link/table_record_source.h"

#include "pipeline/files/delimited_reader.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {

// Resolves every column name to an index once, so that next only indexes into the table. The shape
// checks come first because next reads each column at the same row without a bounds check of its
// own.
TableRecordSource::TableRecordSource(const RecordTable &table, const RecordFileConfig &file,
                                     const DerivedLayout &layout, TextCodec &codec)
    : table_(table), codec_(codec), builder_(layout, file) {
  if (table.columns.size() != table.columnNames.size())
    failUsage(table.name + ": " + std::to_string(table.columnNames.size()) + " column names for " +
              std::to_string(table.columns.size()) + " columns");
  // The first column stands for the row count, which the loop below holds the others to; a table
  // without columns has no rows.
  rows_ = table.columns.empty() ? 0 : table.columns[0].size();
  for (const std::vector<std::string> &column : table.columns)
    if (column.size() != rows_) failUsage(table.name + ": the columns do not all have the same number of rows");
  // keyColumns_ keeps the order of file.columns, since next passes the position in it to the
  // builder as the key's number.
  for (const ColumnSource &source : file.columns) {
    std::vector<size_t> columns;
    std::string where = at(layout.configPath, source.line) + "[" + file.table + ".columns] " + source.key + ": ";
    for (const std::string &name : source.names) columns.push_back(columnOf(name, where));
    keyColumns_.push_back(std::move(columns));
  }
  hasId_ = !file.idColumn.empty();
  if (hasId_) idColumn_ = columnOf(file.idColumn, at(layout.configPath, file.line) + "[" + file.table + "] id: ");
}

// Catches the lookup's error only to put the configuration line and key in front of its message.
size_t TableRecordSource::columnOf(const std::string &column, const std::string &where) const {
  try {
    return findColumn(table_.columnNames, column, table_.name);
  } catch (const Error &error) {
    failInput(where + error.what());
  }
}

bool TableRecordSource::next(SourceRecord &record) {
  if (row_ == rows_) return false;
  long number = table_.firstNumber + static_cast<long>(row_);
  if (hasId_)
    builder_.startWithId(record, trim(table_.columns[idColumn_][row_]), table_.name, number);
  else
    builder_.start(record, std::to_string(number));
  // A key with several source columns gets one add for each, in the order the configuration names
  // them, all between the builder's start and finish.
  for (size_t k = 0; k < keyColumns_.size(); ++k)
    for (size_t column : keyColumns_[k]) {
      text_ = codec_.toLibraryText(table_.columns[column][row_], number, counts_.decode);
      builder_.add(k, trim(text_));
    }
  record.number = number;
  builder_.finish(record, counts_);
  // Advances only after the record is finished, so an exception above leaves row_ on the row that
  // failed.
  ++row_;
  return true;
}

}  // namespace vorn::pipeline
