// The bytes in which a worker hands records back to the parent: numbers in
// eight bytes, texts as their length and then their bytes, lists as their
// size and then their items. Both ends run the same program on the same
// machine, so the numbers keep the machine's own order; a reader that runs
// out of bytes fails, naming what it read.
#ifndef VORN_PIPELINE_PARALLEL_WIRE_H
#define VORN_PIPELINE_PARALLEL_WIRE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vorn::pipeline {

class WireWriter {
 public:
  explicit WireWriter(std::string &out) : out_(out) {}

  WireWriter &number(int64_t value);
  WireWriter &text(const std::string &value);
  WireWriter &texts(const std::vector<std::string> &values);
  WireWriter &numbers(const std::vector<int> &values);

 private:
  std::string &out_;
};

class WireReader {
 public:
  // what names the bytes in a failure ("a worker's links").
  WireReader(const std::string &bytes, const char *what) : bytes_(bytes), what_(what) {}

  bool atEnd() const { return at_ == bytes_.size(); }
  int64_t number() {
    int64_t value = 0;
    need(sizeof value);
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  std::string text();
  std::vector<std::string> texts();
  std::vector<int> numbers();
  // A list's size, which cannot exceed the bytes left.
  size_t count();

 private:
  void need(size_t size) const {
    if (bytes_.size() - at_ < size) failShort();
  }
  [[noreturn]] void failShort() const;

  const std::string &bytes_;
  const char *what_;
  size_t at_ = 0;
};

}  // namespace vorn::pipeline

#endif
