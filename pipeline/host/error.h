// The failures of a pipeline run: a message that says what went wrong and
// where (a file, perhaps its line), and what kind of fault it is, so that a
// host can answer it (the vorn command picks its exit status by the kind),
// and, where a library call failed, the family and the code it returned.
#ifndef VORN_PIPELINE_HOST_ERROR_H
#define VORN_PIPELINE_HOST_ERROR_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorn::pipeline {

class Error : public std::runtime_error {
 public:
  enum Kind {
    kBadInput,  // a file, a compile or load, or a library call failed
    kUsage,     // the request names impossible things
  };

  Error(Kind kind, const std::string &message) : std::runtime_error(message), kind_(kind) {}
  // family: "matchkey", "standardizer", "matcher" or "index".
  Error(const char *family, int32_t code, const std::string &message)
      : std::runtime_error(message), kind_(kBadInput), family_(family), code_(code) {}
  Kind kind() const { return kind_; }
  // The family of the library call that failed; null when none did.
  const char *family() const { return family_; }
  int32_t code() const { return code_; }

 private:
  Kind kind_;
  const char *family_ = nullptr;
  int32_t code_ = 0;
};

[[noreturn]] inline void failInput(const std::string &message) { throw Error(Error::kBadInput, message); }
[[noreturn]] inline void failUsage(const std::string &message) { throw Error(Error::kUsage, message); }
// A library call of family returned code.
[[noreturn]] inline void failCall(const char *family, int32_t code, const std::string &message) {
  throw Error(family, code, message);
}

// "file:line: " for messages about one line of a file.
inline std::string at(const std::string &file, long line) { return file + ":" + std::to_string(line) + ": "; }

}  // namespace vorn::pipeline

#endif
