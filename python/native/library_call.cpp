// The one library session of the process, the lock that lets one call in
// the library at a time, and the handles' guard against use after close and
// by two threads at once.
#include "python/native/library_call.h"

#include <mutex>

#include "pipeline/host/error.h"

namespace vorn::python {
namespace {

namespace py = pybind11;

// The library and the pipelines' host state (redirects, held messages) are
// process-wide: calls from different handles take turns.
std::mutex libraryLock;

// Started by the first handle, ended when the last one and the module have
// gone.
std::shared_ptr<pipeline::LibrarySession> librarySession() {
  static std::weak_ptr<pipeline::LibrarySession> running;
  std::shared_ptr<pipeline::LibrarySession> session = running.lock();
  if (session == nullptr) {
    session = std::make_shared<pipeline::LibrarySession>();
    running = session;
  }
  return session;
}

// The library's messages held during a call, as one text.
std::string heldText(const pipeline::HeldMessages &held) {
  if (held.count() == 0) return "";
  std::string more = held.count() > 1 ? " (and " + std::to_string(held.count() - 1) + " more messages)" : "";
  return fromLibrary(held.first()) + more;
}

// Whether text is well-formed UTF-8 (overlong forms and surrogates aside:
// it only tells the host's text from the library's).
bool isUtf8(const std::string &text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t followers = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 4;
    if (followers == 4 || (followers > 0 && i + followers >= text.size())) return false;
    for (size_t k = 1; k <= followers; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    i += followers + 1;
  }
  return true;
}

// A pipeline's message holds the host's paths (UTF-8) and perhaps the
// library's text: as it is when it is UTF-8, else from the library's text.
std::string messageText(const std::string &message) { return isUtf8(message) ? message : fromLibrary(message); }

Failure failureOf(const pipeline::Error &error, const char *family, const pipeline::HeldMessages &held) {
  Failure failure;
  failure.family = error.family() != nullptr ? error.family() : family;
  if (error.family() != nullptr) failure.code = error.code();
  failure.message = messageText(error.what());
  failure.libraryMessage = heldText(held);
  return failure;
}

const char *classOf(const Failure &failure) {
  if (failure.state == Failure::kClosed) return "ClosedHandleError";
  if (failure.state == Failure::kBusy) return "HandleInUseError";
  if (failure.family == "matchkey") return "MatchKeyError";
  if (failure.family == "standardizer") return "StandardizerError";
  if (failure.family == "matcher") return "MatcherError";
  if (failure.family == "link") return "LinkError";
  return "IndexFileError";
}

void raise(const Failure &failure) {
  py::object errors = py::module_::import("vorn.errors");
  py::object code = failure.code ? py::object(py::int_(*failure.code)) : py::object(py::none());
  py::object libraryMessage =
      failure.libraryMessage.empty() ? py::object(py::none()) : py::object(py::str(failure.libraryMessage));
  py::object error = errors.attr(classOf(failure))(failure.message, code, failure.family, libraryMessage);
  PyErr_SetObject(error.get_type().ptr(), error.ptr());
}

void warn(const std::string &text) {
  py::object warning = py::module_::import("vorn.errors").attr("LibraryWarning");
  if (PyErr_WarnEx(warning.ptr(), text.c_str(), 2) != 0) throw py::error_already_set();
}

}  // namespace

void prepareModule(py::module_ &module) {
  auto *session = new std::shared_ptr<pipeline::LibrarySession>(librarySession());
  module.attr("_library_session") = py::capsule(session, [](void *held) {
    delete static_cast<std::shared_ptr<pipeline::LibrarySession> *>(held);
  });
  py::register_exception_translator([](std::exception_ptr pending) {
    try {
      if (pending) std::rethrow_exception(pending);
    } catch (const Failure &failure) {
      raise(failure);
    }
  });
}

// Marks the handle in use for one call, refusing a closed handle and a
// second thread. Made and dropped with the GIL held.
class Handle::Use {
 public:
  explicit Use(Handle &handle) : handle_(handle) {
    std::string named = std::string("the ") + handle_.family_ + " handle";
    if (handle_.closed_) throw Failure{Failure::kClosed, handle_.family_, {}, named + " is closed", ""};
    if (handle_.busy_.exchange(true))
      throw Failure{Failure::kBusy, handle_.family_, {}, named + " is in use by another thread", ""};
  }
  ~Use() { handle_.busy_ = false; }
  Use(const Use &) = delete;
  Use &operator=(const Use &) = delete;

 private:
  Handle &handle_;
};

Handle::Handle(const char *family) : family_(family), session_(librarySession()) {}

void Handle::run(const std::function<void()> &body) {
  Use use(*this);
  std::optional<Failure> failure;
  std::string messages;
  {
    py::gil_scoped_release released;
    std::lock_guard<std::mutex> lock(libraryLock);
    pipeline::HeldMessages held;
    // A stream or open that failed in an earlier call, whose run stopped
    // before looking, is not this call's fault.
    pipeline::takeStreamError();
    pipeline::takeOpenFailure();
    try {
      body();
    } catch (const pipeline::Error &error) {
      failure = failureOf(error, family_, held);
    }
    if (!failure) messages = heldText(held);
  }
  if (failure) throw *failure;
  if (!messages.empty()) warn(messages);
}

void Handle::close(const std::function<void()> &release) {
  if (closed_) return;
  run([&] {
    closed_ = true;
    release();
  });
}

void Handle::closeQuietly(const std::function<void()> &release) noexcept {
  if (closed_) return;
  closed_ = true;
  py::gil_scoped_release released;
  std::lock_guard<std::mutex> lock(libraryLock);
  pipeline::HeldMessages ignored;
  try {
    release();
  } catch (const std::exception &) {
  }
}

std::string toLibrary(pipeline::TextCodec &codec, const std::string &utf8) {
  pipeline::DecodeReport report;
  return codec.toLibraryText(utf8, 1, report);
}

std::string fromLibrary(const std::string &cp1252) { return pipeline::fromLibraryText(cp1252); }

}  // namespace vorn::python
