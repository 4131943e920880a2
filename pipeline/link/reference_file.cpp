// Writing and reading the records of a kept reference.
#include "pipeline/link/reference_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"
#include "pipeline/layout/layout_texts.h"

namespace vorn::pipeline {
namespace {

// Turns kept reference records into bytes and back: a base file holding the configuration and the
// records, and a log of later changes bound to that base. A log is applied only if its header
// repeats the generation and checksum of the base just read, and its entries then change the
// records in file order until the wanted generation is reached. Numbers are stored low byte first,
// texts behind a 4-byte length, and checksums cover the bytes they follow. Records are numbered
// from 1 by position, so removing one empties it and leaves its place. The configuration text lets
// a caller name what differs between two layouts.
constexpr char kMagic[] = "VORNREF2";
constexpr char kLogMagic[] = "VORNLOG1";
constexpr size_t kMagicLength = 8;
constexpr size_t kChecksumLength = 8;
// The magic, the base's generation, the base's checksum and the header's own checksum: 8 + 4 + 8 +
// 8 = 28 bytes, as keptLogHeader writes them.
constexpr size_t kLogHeaderLength = kMagicLength + 4 + 8 + kChecksumLength;
// The fewest bytes of a record without keys: its state and three lengths.
constexpr size_t kShortestRecord = 1 + 4 + 4 + 4;

// The result is stored in the files and in the configuration text, so a change to this function
// makes existing references fail their checks.
uint64_t fnv1a(const char *bytes, size_t length) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

uint64_t fnv1a(const std::string &bytes, size_t from = 0) { return fnv1a(bytes.data() + from, bytes.size() - from); }

// Writes the low byte first whatever the machine's own order: 258 in 4 bytes becomes 2, 1, 0, 0.
void putNumber(std::string &out, uint64_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<char>((value >> (8 * b)) & 0xFF));
}

void putText(std::string &out, const std::string &text) {
  putNumber(out, text.size(), 4);
  out += text;
}

void putRecord(std::string &out, const KeptRecord &record, size_t keyCount) {
  out.push_back(record.live ? 1 : 0);
  putText(out, record.id);
  putText(out, record.text);
  // The reader expects exactly keyCount keys for each record, so a record with fewer gets empty
  // ones in their place.
  for (size_t k = 0; k < keyCount; ++k) putText(out, k < record.keys.size() ? record.keys[k] : std::string());
  putNumber(out, record.links.size(), 4);
  for (uint32_t link : record.links) putNumber(out, link, 4);
}

// The first record written sets the key count for all that follow it; with nothing to write it is
// 0.
size_t keyCountOf(const std::vector<KeptRecord> &records, size_t first) {
  return first < records.size() ? records[first].keys.size() : 0;
}

[[noreturn]] void failDamaged(const std::string &path, const std::string &why) {
  failInput(path + ": the kept reference records are damaged (" + why +
            "); build the reference again into a new folder");
}

uint64_t numberAt(const char *bytes, int length) {
  uint64_t value = 0;
  // The cast to unsigned keeps a byte of 0x80 or more from being sign-extended over the higher
  // bytes. Going byte by byte also lets the number stand at any alignment.
  for (int b = 0; b < length; ++b) value |= uint64_t{static_cast<unsigned char>(bytes[b])} << (8 * b);
  return value;
}

// A file's bytes, mapped: read in place, without a copy.
class MappedFile {
 public:
  explicit MappedFile(const std::string &path) {
    int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0) failInput(path + ": cannot open: " + std::strerror(errno));
    struct stat status = {};
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(file);
      failInput(path + ": cannot read it: it is not a file");
    }
    // mmap refuses a length of 0, so an empty file stays unmapped with null data and size 0, which
    // callers must check before they read.
    if (status.st_size > 0) {
      size_ = static_cast<size_t>(status.st_size);
      void *mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file, 0);
      data_ = mapped == MAP_FAILED ? nullptr : static_cast<const char *>(mapped);
    }
    // Saved before close, which may overwrite the reason that mmap failed.
    int error = errno;
    ::close(file);
    if (size_ > 0 && data_ == nullptr) failInput(path + ": cannot read: " + std::strerror(error));
    if (data_ != nullptr) ::madvise(const_cast<char *>(data_), size_, MADV_SEQUENTIAL);
  }
  ~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<char *>(data_), size_);
  }
  MappedFile(const MappedFile &) = delete;
  MappedFile &operator=(const MappedFile &) = delete;

  const char *data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const char *data_ = nullptr;
  size_t size_ = 0;
};

// Reads fields in order from bytes up to end; a field that the bytes left
// do not hold marks it short, and every later field reads as empty.
class KeptReader {
 public:
  KeptReader(const char *bytes, size_t at, size_t end) : bytes_(bytes), at_(at), end_(end) {}

  uint32_t number() {
    if (!need(4)) return 0;
    at_ += 4;
    return static_cast<uint32_t>(numberAt(bytes_ + at_ - 4, 4));
  }
  int byte() { return need(1) ? static_cast<unsigned char>(bytes_[at_++]) : 0; }
  std::string text() {
    // When the length itself cannot be read, number gives 0 and the reader is already short, so
    // the next check returns an empty text.
    size_t length = number();
    if (!need(length)) return {};
    at_ += length;
    return std::string(bytes_ + at_ - length, length);
  }
  // The record after, false when its state is neither live nor removed.
  bool record(KeptRecord &record, size_t keyCount) {
    int state = byte();
    record.live = state == 1;
    record.id = text();
    record.text = text();
    record.keys.resize(keyCount);
    for (std::string &key : record.keys) key = text();
    record.links.resize(count(4));
    for (uint32_t &link : record.links) link = number();
    return state <= 1;
  }
  // A count of items of size bytes each, 0 when the bytes left do not hold them.
  size_t count(size_t size) {
    // Checked before any caller sizes a vector by it, so a damaged count cannot ask for more items
    // than the bytes could hold: a count of 1000 links with 100 bytes left needs 4000, marks the
    // reader short and gives 0.
    size_t items = number();
    return need(items * size) ? items : 0;
  }
  size_t left() const { return end_ - at_; }
  bool isShort() const { return short_; }

 private:
  bool need(size_t length) {
    // Once set, the mark stays. The position moves only after this check succeeds, so it does not
    // pass the end and the subtraction cannot wrap.
    short_ = short_ || length > end_ - at_;
    return !short_;
  }

  const char *bytes_;
  size_t at_;
  size_t end_;
  bool short_ = false;
};

// Reads count records from reader to the end of records; what is wrong
// with them, empty when nothing is.
std::string readRecords(KeptReader &reader, size_t count, size_t keyCount, std::vector<KeptRecord> &records) {
  // Each key takes at least its 4-byte length, so a key count that the bytes left cannot hold is
  // refused before a record's keys are sized by it.
  if (count > 0 && keyCount > reader.left() / 4) return "it ends too soon";
  // Reserves no more than the bytes left could hold. With 2 keys a record takes at least 13 + 8 =
  // 21 bytes, so 210 bytes left reserve room for 10 at most, whatever the count says.
  records.reserve(records.size() + std::min(count, reader.left() / (kShortestRecord + 4 * keyCount)));
  for (size_t r = 0; r < count; ++r) {
    records.emplace_back();
    if (!reader.record(records.back(), keyCount)) return "a record's state is neither live nor removed";
    // Missing bytes read as zeros and so pass as a removed record's state; only this check tells
    // them from a real one.
    if (reader.isShort()) return "it ends too soon";
  }
  return {};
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
  MappedFile bytes(path);
  char text[24];
  // Padded to 16 hexadecimal digits, so each checksum has the same width in the configuration
  // text; with the ending null it takes 17 of the 24 bytes.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv1a(bytes.data(), bytes.size())));
  return text;
}

// The part of a keptConfiguration text under the heading "[name]".
std::string sectionOf(const std::string &text, const std::string &name) {
  std::string heading = "[" + name + "]\n";
  size_t start = text.find(heading);
  if (start == std::string::npos) return {};
  start += heading.size();
  size_t end = text.find("\n[", start);
  // Keeps the line end before the next heading, so a section's text reads the same whether another
  // follows it or not.
  return text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// Must be asked before any entry is applied, since applying one moves kept.generation on from the
// base's.
bool followsBase(const MappedFile &log, const KeptRecords &kept) {
  if (log.size() < kLogHeaderLength) return false;
  std::string header(log.data(), kLogHeaderLength);
  return header == keptLogHeader(kept.generation, kept.checksum);
}

// Applies the entry body of length bytes at body to kept; what is wrong
// with it, empty when nothing is.
std::string applyEntry(const char *body, size_t length, KeptRecords &kept) {
  KeptReader reader(body, 0, length);
  uint32_t generation = reader.number();
  size_t keyCount = reader.number();
  size_t count = reader.number();
  std::vector<KeptRecord> added;
  std::string wrong = reader.isShort() ? "it ends too soon" : readRecords(reader, count, keyCount, added);
  if (!wrong.empty()) return wrong;
  // Removals and new links may name only records that were there before this entry; the added ones
  // are appended at the end.
  size_t before = kept.records.size();
  std::vector<uint32_t> removed(reader.count(4));
  for (uint32_t &number : removed) number = reader.number();
  // A relinked record takes at least 8 bytes: its number and its count of links.
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> relinked(reader.count(8));
  for (auto &[number, links] : relinked) {
    number = reader.number();
    links.resize(reader.count(4));
    for (uint32_t &link : links) link = reader.number();
  }
  // The whole body is read and must come out exactly before kept is touched.
  if (reader.isShort() || reader.left() != 0) return "its length is not that of its records";
  for (uint32_t number : removed)
    if (number == 0 || number > before) return "it removes a record that is not there";
  for (uint32_t number : removed) {
    KeptRecord &record = kept.records[number - 1];
    // The place stays, so the numbers of later records and the links to them still hold. The id
    // stays too, and the keys are emptied but not dropped, because the first record's key count is
    // the one written for the whole file.
    record = {false, record.id, {}, std::vector<std::string>(record.keys.size()), {}};
  }
  for (const auto &[number, links] : relinked) {
    // Removals are already made here, so an entry cannot link a record that it removes itself.
    if (number == 0 || number > before || !kept.records[number - 1].live) return "it links a record that is not there";
    for (uint32_t link : links)
      if (link == 0 || link >= number) return "it links a record to one that is not before it";
    kept.records[number - 1].links = links;
  }
  for (KeptRecord &record : added) kept.records.push_back(std::move(record));
  // Set last, so that after a failure kept.generation still names the last entry applied in full,
  // which the damage message reports.
  kept.generation = generation;
  return {};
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
    // A section missing from both texts counts as equal. The specification and the dictionary
    // share their words, so a difference in both is named once.
    if (sectionOf(kept, section) == sectionOf(wanted, section) || differs.find(words) != std::string::npos) continue;
    differs += (differs.empty() ? "" : " and ") + std::string(words);
  }
  // Also the answer when no listed section differs, so the result alone does not show that the
  // texts are different.
  return differs.empty() ? "its layout" : differs;
}

// The headings must match the names that configurationDifference looks up. Comment lines are left
// out of the layout texts, so a change in them alone makes no difference.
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
      // Checksums of the contents, with the folder left out of the line: an edited rule file
      // changes the text even under the same name, while the same files in another folder do not.
      // A file that cannot be opened fails the call.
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
  size_t keyCount = keyCountOf(kept.records, 0);
  putNumber(bytes, keyCount, 4);
  putNumber(bytes, kept.records.size(), 4);
  for (const KeptRecord &record : kept.records) putRecord(bytes, record, keyCount);
  // Covers everything before it, the magic included; readKeptRecords takes the fields in this same
  // order.
  putNumber(bytes, fnv1a(bytes), kChecksumLength);
  return bytes;
}

KeptRecords readKeptRecords(const std::string &path) {
  MappedFile file(path);
  const char *bytes = file.data();
  // The size is tested first: it keeps memcmp off the null data of an empty file and lets the
  // checksum's length be subtracted below.
  if (file.size() < kMagicLength + kChecksumLength || std::memcmp(bytes, kMagic, kMagicLength) != 0)
    failDamaged(path, "it is not a file of kept records of this version");
  size_t end = file.size() - kChecksumLength;
  KeptRecords kept;
  kept.checksum = numberAt(bytes + end, kChecksumLength);
  // Checked before any field is read. The value stays in kept, as the log's header is compared
  // with it.
  if (kept.checksum != fnv1a(bytes, end)) failDamaged(path, "its checksum differs");
  KeptReader reader(bytes, kMagicLength, end);
  kept.configuration = reader.text();
  kept.generation = reader.number();
  size_t keyCount = reader.number();
  size_t count = reader.number();
  std::string wrong = reader.isShort() ? "it ends too soon" : readRecords(reader, count, keyCount, kept.records);
  if (!wrong.empty()) failDamaged(path, wrong);
  if (reader.left() != 0) failDamaged(path, "bytes follow its last record");
  return kept;
}

uint64_t keptRecordsChecksum(const std::string &bytes) {
  // Reads the checksum stored at the end and does not compute it again; bytes too short to hold
  // one give 0.
  return bytes.size() < kChecksumLength ? 0 : numberAt(bytes.data() + bytes.size() - kChecksumLength, kChecksumLength);
}

std::string keptLogHeader(uint32_t baseGeneration, uint64_t baseChecksum) {
  std::string bytes(kLogMagic, kMagicLength);
  putNumber(bytes, baseGeneration, 4);
  putNumber(bytes, baseChecksum, kChecksumLength);
  putNumber(bytes, fnv1a(bytes), kChecksumLength);
  return bytes;
}

// The new records, from index first on, and the new generation must already be in kept, and
// relinked records must hold their new links there. The entry is a length, the body and a
// checksum.
std::string keptLogEntry(const KeptRecords &kept, size_t first, const std::vector<uint32_t> &removed,
                         const std::vector<uint32_t> &relinked) {
  // Holds the place of the length, which is known only once the body is written.
  std::string bytes(4, '\0');
  putNumber(bytes, kept.generation, 4);
  size_t keyCount = keyCountOf(kept.records, first);
  putNumber(bytes, keyCount, 4);
  putNumber(bytes, kept.records.size() - first, 4);
  for (size_t r = first; r < kept.records.size(); ++r) putRecord(bytes, kept.records[r], keyCount);
  putNumber(bytes, removed.size(), 4);
  for (uint32_t number : removed) putNumber(bytes, number, 4);
  putNumber(bytes, relinked.size(), 4);
  for (uint32_t number : relinked) {
    const std::vector<uint32_t> &links = kept.records[number - 1].links;
    putNumber(bytes, number, 4);
    putNumber(bytes, links.size(), 4);
    for (uint32_t link : links) putNumber(bytes, link, 4);
  }
  std::string length;
  // Counts the body alone, without these 4 bytes or the checksum. An entry that changes only the
  // generation has a body of five 4-byte numbers, so the length is 20 and the entry takes 4 + 20 +
  // 8 = 32 bytes.
  putNumber(length, bytes.size() - 4, 4);
  bytes.replace(0, 4, length);
  putNumber(bytes, fnv1a(bytes), kChecksumLength);
  return bytes;
}

KeptLogRead applyKeptLog(const std::string &path, KeptRecords &kept, uint32_t generation) {
  KeptLogRead read;
  // A missing log is no damage: kept stays as the base gave it.
  if (::access(path.c_str(), F_OK) != 0) return read;
  MappedFile log(path);
  read.followsBase = followsBase(log, kept);
  if (!read.followsBase) return read;
  read.applied = kLogHeaderLength;
  // Entries beyond the wanted generation are left unread. The loop may also end with the log
  // before that generation is reached, without reporting damage, so a caller has to compare
  // kept.generation itself.
  while (kept.generation != generation && read.applied < log.size()) {
    const char *entry = log.data() + read.applied;
    size_t left = log.size() - read.applied;
    // The first test keeps the subtraction in the second from wrapping, and makes sure that the 4
    // length bytes are there to read.
    if (left < 4 + kChecksumLength || numberAt(entry, 4) > left - 4 - kChecksumLength) {
      read.damage = "the entry after generation " + std::to_string(kept.generation) + " ends too soon";
      return read;
    }
    size_t length = numberAt(entry, 4);
    // The checksum covers the length field as well as the body.
    if (numberAt(entry + 4 + length, kChecksumLength) != fnv1a(entry, 4 + length)) {
      read.damage = "the checksum of the entry after generation " + std::to_string(kept.generation) + " differs";
      return read;
    }
    std::string wrong = applyEntry(entry + 4, length, kept);
    if (!wrong.empty()) {
      read.damage = "the entry after generation " + std::to_string(kept.generation) + ": " + wrong;
      return read;
    }
    // Moves on only after an entry is applied in full, so on damage it marks where the last good
    // entry ends.
    read.applied += 4 + length + kChecksumLength;
  }
  return read;
}

}  // namespace vorn::pipeline
