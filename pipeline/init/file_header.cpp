// Reading a file's header row: the separator sniffed from its first line,
// the encoding from its first bytes, the names through the delimited reader.
#include "pipeline/init/file_header.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "pipeline/files/delimited_reader.h"
#include "pipeline/host/error.h"
#include "pipeline/text/library_text.h"

namespace vorn::pipeline {
namespace {

constexpr size_t kSampleSize = 64 * 1024;
const char kSeparators[] = {',', ';', '\t', '|'};

std::string firstBytes(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) failInput(path + ": cannot open: " + std::strerror(errno));
  std::string bytes(kSampleSize, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(file.gcount()));
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  return bytes;
}

// The separator that the first line holds most often outside quotes; the
// extension's when none does or two tie.
char sniffSeparator(const std::string &bytes, char implied) {
  size_t counts[sizeof kSeparators] = {};
  bool quoted = false;
  for (char c : bytes) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '\n' || c == '\r')) break;
    for (size_t i = 0; i < sizeof kSeparators; ++i)
      if (!quoted && c == kSeparators[i]) ++counts[i];
  }
  char best = implied;
  size_t bestCount = 0;
  for (size_t i = 0; i < sizeof kSeparators; ++i) {
    if (counts[i] > bestCount) {
      best = kSeparators[i];
      bestCount = counts[i];
    } else if (counts[i] == bestCount && kSeparators[i] == implied) {
      best = implied;
    }
  }
  return best;
}

size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether text is UTF-8, a sequence cut short at its end allowed.
bool isUtf8Start(const std::string &text) {
  for (size_t at = 0; at < text.size();) {
    size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
    if (length == 0) return false;
    for (size_t i = 1; i < length && at + i < text.size(); ++i)
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    at += length;
  }
  return true;
}

}  // namespace

FileHeader readFileHeader(const std::string &path) {
  FileHeader header;
  header.path = path;
  bool tsv = path.size() > 4 && path.compare(path.size() - 4, 4, ".tsv") == 0;
  char implied = tsv ? '\t' : ',';
  std::string bytes = firstBytes(path);
  header.separator = sniffSeparator(bytes, implied);
  header.separatorImplied = header.separator == implied;
  header.utf8 = isUtf8Start(bytes);
  DelimitedOptions options;
  options.separator = header.separator;
  DelimitedReader reader(path, options);
  for (const std::string &column : reader.columns())
    header.columns.push_back(header.utf8 ? column : fromLibraryText(column));
  return header;
}

}  // namespace vorn::pipeline
