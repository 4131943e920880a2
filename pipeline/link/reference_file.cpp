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

constexpr char kMagic[] = "VORNREF1";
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

}  // namespace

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
  std::string bytes(kMagic, kMagicLength);
  putText(bytes, kept.configuration);
  putNumber(bytes, kept.records.size(), 4);
  for (size_t r = 0; r < kept.records.size(); ++r) {
    putText(bytes, kept.ids[r]);
    putText(bytes, kept.records[r]);
  }
  putNumber(bytes, fnv1a(bytes, bytes.size()), 8);
  writeFile(path, bytes);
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
  size_t count = reader.number();
  for (size_t r = 0; r < count; ++r) {
    kept.ids.push_back(reader.text());
    kept.records.push_back(reader.text());
  }
  if (!reader.ended()) failDamaged(path, "bytes follow its last record");
  return kept;
}

}  // namespace vorn::pipeline
