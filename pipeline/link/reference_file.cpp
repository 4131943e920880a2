// Writing and reading the records of a kept reference.
#include "pipeline/link/reference_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/layout/layout_texts.h"

namespace vorn::pipeline {
namespace {

constexpr char kMagic[] = "VORNREF2";
constexpr size_t kMagicLength = 8;

uint64_t fnv1a(const std::string &bytes, size_t length) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

void putNumber(std::string &out, uint64_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<char>((value >> (8 * b)) & 0xFF));
}

void putText(std::string &out, const std::string &text) {
  putNumber(out, text.size(), 4);
  out += text;
}

[[noreturn]] void failDamaged(const std::string &path, const std::string &why) {
  failInput(path + ": the kept reference records are damaged (" + why +
            "); build the reference again into a new folder");
}

uint64_t numberAt(const std::string &bytes, size_t at, int length) {
  uint64_t value = 0;
  for (int b = 0; b < length; ++b) value |= uint64_t{static_cast<unsigned char>(bytes[at + static_cast<size_t>(b)])} << (8 * b);
  return value;
}

// Reads the file's fields in order, up to its checksum, failing at the
// first that the bytes left do not hold.
class KeptReader {
 public:
  KeptReader(const std::string &path, const std::string &bytes, size_t end) : path_(path), bytes_(bytes), end_(end) {}

  uint64_t number() {
    need(4);
    at_ += 4;
    return numberAt(bytes_, at_ - 4, 4);
  }
  int byte() {
    need(1);
    return static_cast<unsigned char>(bytes_[at_++]);
  }
  std::string text() {
    size_t length = number();
    need(length);
    at_ += length;
    return bytes_.substr(at_ - length, length);
  }
  bool ended() const { return at_ == end_; }

 private:
  void need(size_t length) const {
    if (length > end_ - at_) failDamaged(path_, "it ends too soon");
  }

  const std::string &path_;
  const std::string &bytes_;
  size_t end_;
  size_t at_ = kMagicLength;
};

std::string fileBytes(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) failInput(path + ": cannot open the kept reference records: " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) failInput(path + ": cannot read the kept reference records");
  return bytes.str();
}

// text without its comment lines (';'), which name the configuration's file.
std::string withoutComments(const std::string &text) {
  std::string kept;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.empty() || line[0] != ';') kept += line + "\n";
  return kept;
}

std::string checksumOfFile(const std::string &path) {
  std::string bytes = fileBytes(path);
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv1a(bytes, bytes.size())));
  return text;
}

// The part of a keptConfiguration text under the heading "[name]".
std::string sectionOf(const std::string &text, const std::string &name) {
  std::string heading = "[" + name + "]\n";
  size_t start = text.find(heading);
  if (start == std::string::npos) return {};
  start += heading.size();
  size_t end = text.find("\n[", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

}  // namespace

std::string configurationDifference(const std::string &kept, const std::string &wanted) {
  const std::pair<const char *, const char *> parts[] = {
      {"standardizers", "the standardizers"},
      {"blocks", "the blocking keys"},
      {"specification", "the layout (the fields of the specification and dictionary)"},
      {"dictionary", "the layout (the fields of the specification and dictionary)"},
      {"scoring", "the comparisons or weights"}};
  std::string differs;
  for (const auto &[section, words] : parts) {
    if (sectionOf(kept, section) == sectionOf(wanted, section) || differs.find(words) != std::string::npos) continue;
    differs += (differs.empty() ? "" : " and ") + std::string(words);
  }
  return differs.empty() ? "its layout" : differs;
}

std::string keptConfiguration(const DerivedLayout &layout) {
  std::string text = "[specification]\n";
  text += withoutComments(specificationText(layout));
  text += "[dictionary]\n";
  text += withoutComments(dictionaryText(layout));
  text += "[blocks]\n";
  for (const BlockingKey &block : layout.blocks) {
    text += block.index;
    text += {' ', block.keyType, block.keyLength};
    for (const KeyPart &part : block.key) {
      text += ' ';
      text += part.text;
    }
    text += "\n";
  }
  text += "[standardizers]\n";
  for (const LayoutProcess &process : layout.processes) {
    const std::string base = process.standardizer.folder + "/" + process.standardizer.name;
    text += process.name + " " + process.standardizer.name;
    for (const char *extension : {".pat", ".cls", ".dct"}) {
      text += ' ';
      text += checksumOfFile(base + extension);
    }
    text += "\n";
  }
  return text;
}

void writeKeptRecords(const std::string &path, const KeptRecords &kept) {
  writeFile(path, keptRecordsBytes(kept));
}

std::string keptRecordsBytes(const KeptRecords &kept) {
  std::string bytes(kMagic, kMagicLength);
  putText(bytes, kept.configuration);
  putNumber(bytes, kept.generation, 4);
  size_t keyCount = kept.records.empty() ? 0 : kept.records[0].keys.size();
  putNumber(bytes, keyCount, 4);
  putNumber(bytes, kept.records.size(), 4);
  for (const KeptRecord &record : kept.records) {
    bytes.push_back(record.live ? 1 : 0);
    putText(bytes, record.id);
    putText(bytes, record.text);
    for (size_t k = 0; k < keyCount; ++k) putText(bytes, k < record.keys.size() ? record.keys[k] : std::string());
    putNumber(bytes, record.links.size(), 4);
    for (uint32_t link : record.links) putNumber(bytes, link, 4);
  }
  putNumber(bytes, fnv1a(bytes, bytes.size()), 8);
  return bytes;
}

KeptRecords readKeptRecords(const std::string &path) {
  std::string bytes = fileBytes(path);
  if (bytes.size() < kMagicLength + 8 || bytes.compare(0, kMagicLength, kMagic) != 0)
    failDamaged(path, "it is not a file of kept records of this version");
  size_t end = bytes.size() - 8;
  if (numberAt(bytes, end, 8) != fnv1a(bytes, end)) failDamaged(path, "its checksum differs");
  KeptReader reader(path, bytes, end);
  KeptRecords kept;
  kept.configuration = reader.text();
  kept.generation = static_cast<uint32_t>(reader.number());
  size_t keyCount = reader.number();
  size_t count = reader.number();
  for (size_t r = 0; r < count; ++r) {
    KeptRecord record;
    int state = reader.byte();
    if (state > 1) failDamaged(path, "a record's state is neither live nor removed");
    record.live = state == 1;
    record.id = reader.text();
    record.text = reader.text();
    for (size_t k = 0; k < keyCount; ++k) record.keys.push_back(reader.text());
    size_t links = reader.number();
    for (size_t l = 0; l < links; ++l) record.links.push_back(static_cast<uint32_t>(reader.number()));
    kept.records.push_back(std::move(record));
  }
  if (!reader.ended()) failDamaged(path, "bytes follow its last record");
  return kept;
}

}  // namespace vorn::pipeline
