// vorn._native.Index: one sequence of an index file, opened by name through
// a catalogue, to insert keys with record pointers and to query.
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/host/error.h"
#include "pipeline/index/index_files.h"
#include "python/native/bindings.h"
#include "python/native/library_call.h"

namespace vorn::python {
namespace {

namespace py = pybind11;

constexpr const char *kRepairAdvice = "delete it and insert the keys of its sequences again";

// "r" reads; "a" writes what is stored, creating the sequence when it is
// missing; "w" writes a sequence emptied first.
pipeline::IndexSequence::Access accessOf(const std::string &mode) {
  // "a" and "w" give the same access, so the constructor tests the mode itself again to tell them
  // apart.
  if (mode == "r") return pipeline::IndexSequence::kReadOnly;
  if (mode == "a" || mode == "w") return pipeline::IndexSequence::kReadWrite;
  throw py::value_error("mode must be \"r\", \"a\" or \"w\", not \"" + mode + "\"");
}

class Index : public Handle {
 public:
  Index(const std::string &cataloguePath, const std::string &name, const std::string &mode, char keyType,
        char keyLength)
      : Handle("index") {
    pipeline::IndexSequence::Access access = accessOf(mode);
    writable_ = access == pipeline::IndexSequence::kReadWrite;
    run([&] {
      // The catalogue comes first because the sequence is built on it. If a step here throws,
      // ~Index does not run and the members are destroyed in reverse order, the sequence before
      // the catalogue.
      catalogue_ = std::make_unique<pipeline::Catalogue>(cataloguePath, kRepairAdvice);
      if (access == pipeline::IndexSequence::kReadWrite) pipeline::makeIndexFolders(*catalogue_);
      sequence_ = std::make_unique<pipeline::IndexSequence>(*catalogue_, name, access, keyType, keyLength);
      if (mode == "w") sequence_->recreate();
    });
  }
  // Called here and not in the base class because release uses members that are gone by the time
  // ~Handle runs. A failed write is swallowed, so a caller that must know of it calls close first.
  ~Index() { closeQuietly([this] { release(); }); }

  void insert(const std::string &key, long long pointer) {
    // The wide parameter lets this check see the caller's number before the cast below narrows it:
    // 4294967297 would otherwise become pointer 1.
    if (pointer < 1 || pointer > std::numeric_limits<int32_t>::max())
      throw py::value_error("a record pointer lies from 1 to 2147483647, not " + std::to_string(pointer));
    if (key.empty()) throw py::value_error("an empty key cannot be stored");
    run([&] {
      // Tested inside run, which refuses a closed handle first: after release sequence_ is null
      // and has no name to give.
      if (!writable_) pipeline::failInput(sequence_->name() + ": the index is open for reading only (mode \"r\")");
      sequence_->insert(toLibrary(codec_, key), static_cast<uint32_t>(pointer));
    });
  }

  std::vector<uint32_t> query(const std::string &text, float threshold, size_t limit) {
    std::vector<uint32_t> pointers;
    // The text gets the same conversion as the keys in insert, so both reach the sequence in
    // Windows-1252.
    run([&] { pointers = sequence_->query(toLibrary(codec_, text), threshold, limit); });
    return pointers;
  }

  void flush() {
    run([&] { sequence_->flush(); });
  }

  void close() { Handle::close([this] { release(); }); }

 private:
  // Closes the sequence, reporting a failed write; it is gone either way.
  void release() {
    // Moving both into locals empties the members even when close throws. Locals are destroyed in
    // reverse order, so the sequence goes before the catalogue; swapping these two lines would
    // break that.
    std::unique_ptr<pipeline::Catalogue> catalogue = std::move(catalogue_);
    std::unique_ptr<pipeline::IndexSequence> sequence = std::move(sequence_);
    if (sequence != nullptr) sequence->close();
  }

  std::unique_ptr<pipeline::Catalogue> catalogue_;
  std::unique_ptr<pipeline::IndexSequence> sequence_;  // reads the catalogue
  bool writable_ = false;
};

}  // namespace

void bindIndex(py::module_ &module) {
  py::class_<Index>(module, "Index")
      .def(py::init<const std::string &, const std::string &, const std::string &, char, char>(),
           py::arg("catalogue"), py::arg("name"), py::arg("mode"), py::arg("key_type"), py::arg("key_length"))
      .def("insert", &Index::insert, py::arg("key"), py::arg("pointer"))
      .def("query", &Index::query, py::arg("text"), py::arg("threshold"), py::arg("limit"))
      .def("flush", &Index::flush)
      .def_property_readonly("closed", &Index::closed)
      .def("close", &Index::close);
}

}  // namespace vorn::python
