// What the Python handles share: the library started once for the process,
// one call in the library at a time with the GIL released, each handle used
// by one thread at a time and refused after close, and the library's
// failures and messages handed to Python as the package's errors and
// warnings.
#ifndef VORN_PYTHON_NATIVE_LIBRARY_CALL_H
#define VORN_PYTHON_NATIVE_LIBRARY_CALL_H

#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pipeline/host/session.h"
#include "pipeline/text/library_text.h"

namespace vorn::python {

// A failure, raised in Python as the vorn.Error subclass of its family
// (vorn/errors.py names them) or of its state.
struct Failure {
  enum State { kFailed, kClosed, kBusy };
  State state = kFailed;
  std::string family;            // "matchkey", "standardizer", "matcher", "index", "link"
  std::optional<int32_t> code;   // the library's return code, when a call gave one
  std::string message;
  std::string libraryMessage;    // the library's first message, if any
};

// Starts the library for the module's life and makes Failure raise its
// class; once, when the module is made.
void prepareModule(pybind11::module_ &module);

class Handle {
 public:
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;

  bool closed() const { return closed_.load(); }

 protected:
  // family names the handle's errors.
  explicit Handle(const char *family);
  ~Handle() = default;

  // Runs body in the library: the handle open and not in use by another
  // thread, the GIL released and no other library call running. A failure
  // of the pipelines becomes a Failure; the library's messages of a call
  // that succeeds become a vorn.LibraryWarning.
  void run(const std::function<void()> &body);
  // Runs release (which ends what the handle holds, even when it fails)
  // and marks the handle closed; closing a closed handle does nothing.
  void close(const std::function<void()> &release);
  // For destructors: closes without reporting a failure.
  void closeQuietly(const std::function<void()> &release) noexcept;

  pipeline::TextCodec codec_;

 private:
  class Use;

  const char *family_;
  std::shared_ptr<pipeline::LibrarySession> session_;
  std::atomic<bool> busy_ = false;
  std::atomic<bool> closed_ = false;
};

// Text from Python (UTF-8) as the library's Windows-1252, and back.
std::string toLibrary(pipeline::TextCodec &codec, const std::string &utf8);
std::string fromLibrary(const std::string &cp1252);

}  // namespace vorn::python

#endif
