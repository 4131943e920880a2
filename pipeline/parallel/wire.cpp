// Writing and reading the bytes that workers hand back.
#include "pipeline/parallel/wire.h"

#include "pipeline/host/error.h"

namespace vorn::pipeline {

WireWriter &WireWriter::number(int64_t value) {
  out_.append(reinterpret_cast<const char *>(&value), sizeof value);
  return *this;
}

// The length goes first so that the reader needs no end mark and the text may hold any byte. "abc"
// takes 8 + 3 = 11 bytes.
WireWriter &WireWriter::text(const std::string &value) {
  number(static_cast<int64_t>(value.size()));
  out_ += value;
  return *this;
}

WireWriter &WireWriter::texts(const std::vector<std::string> &values) {
  number(static_cast<int64_t>(values.size()));
  for (const std::string &value : values) text(value);
  return *this;
}

WireWriter &WireWriter::numbers(const std::vector<int> &values) {
  number(static_cast<int64_t>(values.size()));
  for (int value : values) number(value);
  return *this;
}

void WireReader::failShort() const { failInput(std::string(what_) + " end in the middle of a record"); }

size_t WireReader::count() {
  int64_t size = number();
  if (size < 0) failInput(std::string(what_) + " hold a negative size");
  // Each item of a list or text takes at least one byte, so a size above the bytes left cannot be
  // right. Testing it here stops a damaged size before texts or numbers allocates that many items.
  need(static_cast<size_t>(size));
  return static_cast<size_t>(size);
}

std::string WireReader::text() {
  size_t size = count();
  std::string value = bytes_.substr(at_, size);
  at_ += size;
  return value;
}

std::vector<std::string> WireReader::texts() {
  std::vector<std::string> values(count());
  for (std::string &value : values) value = text();
  return values;
}

std::vector<int> WireReader::numbers() {
  std::vector<int> values(count());
  // Each int travels as eight bytes, so the cast gives back exactly what WireWriter::numbers
  // wrote.
  for (int &value : values) value = static_cast<int>(number());
  return values;
}

}  // namespace vorn::pipeline
