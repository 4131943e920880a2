// Building a sequence from a file's lines, the rows of a delimited file with
// a header, or its standardized records.
#include "pipeline/index/index_build.h"

#include "pipeline/files/delimited_reader.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/index/index_files.h"
#include "pipeline/index/index_rebuild.h"
#include "pipeline/standardize/standardizer.h"

namespace vorn::pipeline {
namespace {

// Inserts the record's key, if it has one; counts the records indexed.
void indexRecord(IndexSequence &sequence, const KeyDefinition &key, const RecordView &view, long pointer,
                 IndexBuildCounts &counts) {
  std::string text = buildKey(key, view);
  // A record without a key is not inserted, but the callers still add it to the pass, so read less
  // indexed gives the number of records without one.
  if (text.empty()) return;
  sequence.insert(text, static_cast<uint32_t>(pointer));
  ++counts.indexed;
}

void indexLines(IndexSequence &sequence, const IndexBuild &build, ProgressPass &pass, IndexBuildCounts &counts) {
  LineReader reader(build.file);
  RecordView view;
  std::string line;
  // The view points at line, which next() refills in place, so it needs setting only once.
  view.raw = &line;
  view.delimiter = build.delimiter;
  while (reader.next(line)) {
    indexRecord(sequence, build.key, view, reader.lineNumber(), counts);
    pass.add();
  }
}

// The column names of key (typed in UTF-8) made fields of reader's columns,
// whose names are written in encoding.
KeyDefinition keyOverColumns(const KeyDefinition &key, const DelimitedReader &reader, InputEncoding encoding,
                             TextCodec &codec) {
  KeyDefinition resolved = key;
  for (KeyPart &part : resolved) {
    if (part.source == KeyPart::kColumns)
      failUsage("key part '" + part.text + "': " + reader.name() +
                " has a header row, so its fields are named, not columns: name a column or write #N");
    if (part.source == KeyPart::kColumnName) {
      part.source = KeyPart::kField;
      try {
        // Decoding remarks on the key's own column name stay out of the build's counts, which are
        // for the file's records.
        DecodeReport ignored;
        std::string name =
            encoding == InputEncoding::kCp1252 ? codec.toLibraryText(part.fieldName, 0, ignored) : part.fieldName;
        // column() counts from 0 and key fields from 1, so the first column becomes field 1.
        part.first = static_cast<int>(reader.column(name)) + 1;
      } catch (const Error &error) {
        failUsage("key part '" + part.text + "': " + error.what());
      }
    }
    // Checked after names have become fields, so it covers both ways of writing a part. With 3
    // columns, field 3 passes and field 4 fails before any row is indexed.
    if (part.source == KeyPart::kField && static_cast<size_t>(part.first) > reader.columns().size())
      failUsage("key part '" + part.text + "': " + reader.name() + " has " + std::to_string(reader.columns().size()) +
                " columns");
  }
  return resolved;
}

void indexRows(IndexSequence &sequence, const IndexBuild &build, ProgressPass &pass, IndexBuildCounts &counts) {
  DelimitedReader reader(build.file, build.delimited);
  TextCodec codec;
  KeyDefinition key = keyOverColumns(build.key, reader, build.encoding, codec);
  DelimitedRecord record;
  std::vector<std::string> fields;
  RecordView view;
  view.fields = &fields;
  // The pointer stored with a key is the row's number, 1 for the first record that next() gives;
  // record.line serves only the decoding report.
  for (long row = 1; reader.next(record); ++row) {
    fields.clear();
    for (const std::string &field : record.fields)
      fields.push_back(codec.decode(build.encoding, field, record.line, counts.decoding));
    indexRecord(sequence, key, view, row, counts);
    pass.add();
  }
}

void indexStandardized(IndexSequence &sequence, const IndexBuild &build, ProgressPass &pass, IndexBuildCounts &counts) {
  MatchKeys recordKeys;
  RecordView view;
  if (!build.dictionary.empty()) {
    view.dictName = dictionaryNameOf(build.dictionary);
    recordKeys.loadDictionary(view.dictName, build.dictionary);
    // The parts can be checked only once the dictionary is loaded. The check comes before the
    // standardizer is made, so a bad key fails before any record is read.
    for (const KeyPart &part : build.key) {
      std::string why = whyNotReadable(part, recordKeys, view.dictName, 0);
      if (!why.empty()) failUsage("--key: " + why);
    }
    view.matchKeys = &recordKeys;
  }
  view.delimiter = build.delimiter;
  Standardizer standardizer(SpecFile(build.spec), readingFile(build.file));
  std::string raw;
  view.raw = &raw;
  while (standardizer.next()) {
    // Both the raw text and the match keys must hold this record before indexRecord() reads them
    // through the view.
    raw = standardizer.rawRecord();
    if (view.matchKeys != nullptr) recordKeys.setRecord(view.dictName, standardizer.recordText());
    indexRecord(sequence, build.key, view, standardizer.recordNumber(), counts);
    pass.add();
  }
}

}  // namespace

IndexBuildCounts buildIndex(const IndexBuild &build, ProgressSink &progress) {
  Catalogue catalogue(build.catalogue, kRebuildAdvice);
  makeIndexFolders(catalogue);
  IndexRebuild rebuild(catalogue, {build.name});
  IndexSequence sequence(catalogue, build.name, IndexSequence::kReadWrite, build.keyType, build.keyLength);
  sequence.recreate();
  IndexBuildCounts counts;
  {
    // The block ends the pass, and so tells the host, before the index is closed. The count has to
    // be read while pass still lives.
    ProgressPass pass(progress, "records");
    // A header decides first: spec is looked at only when there is none.
    if (build.header) {
      indexRows(sequence, build, pass, counts);
    } else if (build.spec.empty()) {
      indexLines(sequence, build, pass, counts);
    } else {
      indexStandardized(sequence, build, pass, counts);
    }
    counts.read = pass.count();
  }
  sequence.close();
  // Comes after close(), so that a failure while reading, inserting or closing leaves the rebuild
  // uncommitted.
  rebuild.commit();
  return counts;
}

}  // namespace vorn::pipeline
