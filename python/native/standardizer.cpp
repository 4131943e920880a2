// vorn._native.Standardizer: a compiled specification that standardizes the
// texts handed to it, one record each, into the fields of its processes'
// match keys.
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "pipeline/keys/match_keys.h"
#include "pipeline/standardize/standardizer.h"
#include "python/native/bindings.h"
#include "python/native/library_call.h"

namespace vorn::python {
namespace {

namespace py = pybind11;

struct KeyField {
  std::string dictionary;
  std::string name;
  std::string key;  // in the results
};

std::vector<std::string> words(const std::string &text) {
  std::vector<std::string> split;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) split.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return split;
}

// A field's value without the blanks that pad it to the field's length
// (numbers stand right-justified).
std::string withoutPadding(const std::string &value) {
  size_t start = value.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : value.substr(start, value.find_last_not_of(' ') + 1 - start);
}

class Standardizer : public Handle {
 public:
  explicit Standardizer(const std::string &specPath) : Handle("standardizer") {
    run([&] {
      pipeline::SpecFile spec(specPath);
      standardizer_ = std::make_unique<pipeline::Standardizer>(spec, pipeline::handedRecords());
      for (const std::string &dictionary : spec.dictionaryNames()) addFields(dictionary);
      qualifySharedNames();
    });
  }
  ~Standardizer() { closeQuietly([this] { standardizer_.reset(); }); }

  // text is UTF-8 from a str, or the library's Windows-1252 already from bytes.
  std::vector<std::pair<std::string, std::string>> standardize(const std::variant<py::bytes, std::string> &text) {
    bool utf8 = std::holds_alternative<std::string>(text);
    std::string record = utf8 ? std::get<std::string>(text) : std::string(std::get<py::bytes>(text));
    std::vector<std::pair<std::string, std::string>> values;
    run([&] {
      standardizer_->standardize(utf8 ? toLibrary(codec_, record) : record);
      for (const KeyField &field : fields_) {
        std::string value = standardizer_->matchKeys().field(field.dictionary, field.name);
        values.emplace_back(field.key, fromLibrary(withoutPadding(value)));
      }
    });
    return values;
  }

  std::vector<std::string> fieldNames() const {
    std::vector<std::string> names;
    for (const KeyField &field : fields_) names.push_back(field.key);
    return names;
  }

  void close() { Handle::close([this] { standardizer_.reset(); }); }

 private:
  void addFields(const std::string &dictionary) {
    for (const std::string &name : words(standardizer_->matchKeys().fieldNames(dictionary)))
      fields_.push_back({dictionary, name, name});
  }

  // A field name that two dictionaries share is known by the dictionary's
  // name (without its folder), a period and the field's name.
  void qualifySharedNames() {
    for (KeyField &field : fields_) {
      auto same = [&](const KeyField &other) { return other.name == field.name; };
      if (std::count_if(fields_.begin(), fields_.end(), same) > 1)
        field.key = pipeline::dictionaryNameOf(field.dictionary + ".dct") + "." + field.name;
    }
  }

  std::unique_ptr<pipeline::Standardizer> standardizer_;
  std::vector<KeyField> fields_;
};

}  // namespace

void bindStandardizer(py::module_ &module) {
  py::class_<Standardizer>(module, "Standardizer")
      .def(py::init<const std::string &>(), py::arg("spec"))
      .def("standardize", &Standardizer::standardize, py::arg("text"))
      .def_property_readonly("field_names", &Standardizer::fieldNames)
      .def_property_readonly("closed", &Standardizer::closed)
      .def("close", &Standardizer::close);
}

}  // namespace vorn::python
