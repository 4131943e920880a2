// Running a query text over the sequences of a catalogue.
#include "pipeline/index/index_query.h"

#include <cctype>
#include <cstdint>
#include <memory>

#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/index/index_files.h"

namespace vorn::pipeline {
namespace {

// Whether the query names the sequence: "NAME =" in any case.
bool namesSequence(const std::string &query, const std::string &name) {
  std::string text = upperCase(query);
  std::string wanted = upperCase(name);
  for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
    size_t next = text.find_first_not_of(' ', at + wanted.size());
    bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
    if (starts && next != std::string::npos && text[next] == '=') return true;
  }
  return false;
}

}  // namespace

std::vector<uint32_t> queryIndex(const std::string &cataloguePath, const std::string &name, const std::string &query,
                                 float threshold) {
  Catalogue catalogue(cataloguePath, kRebuildAdvice);
  IndexSequence sequence(catalogue, name, IndexSequence::kReadOnly);
  std::vector<std::unique_ptr<IndexSequence>> named;
  for (const std::string &other : catalogue.sequenceNames()) {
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
  while (lines.size() < pointers.size() && reader.next(line)) {
    if (static_cast<uint32_t>(reader.lineNumber()) == pointers[lines.size()]) lines.push_back(line);
  }
  if (lines.size() < pointers.size())
    failInput(reader.path() + ": record pointer " + std::to_string(pointers[lines.size()]) +
              " is past the end of the file, which has " + std::to_string(reader.lineNumber()) + " records");
  for (const std::string &found : lines) take(found);
}

}  // namespace vorn::pipeline
