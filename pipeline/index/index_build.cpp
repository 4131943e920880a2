// Building a sequence from a file's lines or its standardized records.
#include "pipeline/index/index_build.h"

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
  if (text.empty()) return;
  sequence.insert(text, static_cast<uint32_t>(pointer));
  ++counts.indexed;
}

void indexLines(IndexSequence &sequence, const IndexBuild &build, ProgressPass &pass, IndexBuildCounts &counts) {
  LineReader reader(build.file);
  RecordView view;
  std::string line;
  view.raw = &line;
  view.delimiter = build.delimiter;
  while (reader.next(line)) {
    indexRecord(sequence, build.key, view, reader.lineNumber(), counts);
    pass.add();
  }
}

void indexStandardized(IndexSequence &sequence, const IndexBuild &build, ProgressPass &pass, IndexBuildCounts &counts) {
  MatchKeys recordKeys;
  RecordView view;
  if (!build.dictionary.empty()) {
    view.dictName = dictionaryNameOf(build.dictionary);
    recordKeys.loadDictionary(view.dictName, build.dictionary);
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
    ProgressPass pass(progress, "records");
    if (build.spec.empty()) {
      indexLines(sequence, build, pass, counts);
    } else {
      indexStandardized(sequence, build, pass, counts);
    }
    counts.read = pass.count();
  }
  sequence.close();
  rebuild.commit();
  return counts;
}

}  // namespace vorn::pipeline
