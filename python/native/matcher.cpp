// vorn._native.Matcher: a rules file loaded against a dictionary, scoring a
// case against its candidates. A case or a candidate is either a record laid
// out as the dictionary describes it, or the values of some of its fields,
// which the dictionary lays out (the other fields blank).
#include <pybind11/stl.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "pipeline/host/code_text.h"
#include "pipeline/host/error.h"
#include "pipeline/keys/match_keys.h"
#include "pipeline/match/matcher.h"
#include "python/native/bindings.h"
#include "python/native/library_call.h"

namespace vorn::python {
namespace {

namespace py = pybind11;

using Fields = std::map<std::string, std::string>;
using Record = std::variant<std::string, Fields>;
// A scored candidate as Python gets it: its position, its weight, and the
// outcome and weight of each definition when they were asked for.
using Scored = std::tuple<long, int, std::vector<std::pair<int, int>>>;
using DefinitionText = std::tuple<std::string, std::vector<std::string>, std::vector<std::string>>;

// Scores cases through one dictionary record in keys_ that this object reuses for every call. The
// constructor loads the dictionary, builds the matcher on the same context and caches the record
// length. From then on score, record and layOut each overwrite that record, so none of them may
// count on what an earlier call left there. Work on the library goes through run from Handle, and
// close and the destructor both hand over release to give up the two objects.
class Matcher : public Handle {
 public:
  Matcher(const std::string &rulesPath, const std::string &dictionaryPath) : Handle("matcher") {
    run([&] {
      keys_ = std::make_unique<pipeline::MatchKeys>();
      dictName_ = pipeline::dictionaryNameOf(dictionaryPath);
      // The dictionary has to be in the context before the matcher is built, because the matcher
      // is given only that context and the dictionary's name.
      keys_->loadDictionary(dictName_, dictionaryPath);
      matcher_ = std::make_unique<pipeline::Matcher>(keys_->context(), rulesPath, dictName_);
      recordLength_ = keys_->recordLength(dictName_);
    });
  }
  // Closing belongs in this destructor: by the time the base class's destructor runs, the members
  // that release resets are already gone.
  ~Matcher() { closeQuietly([this] { release(); }); }

  std::vector<Scored> score(const Record &caseRecord, const std::vector<Record> &candidates, long limit,
                            bool withComparisons) {
    // The count is checked before run, so a list that is too long fails before any text is
    // converted or the dictionary's record is touched.
    if (static_cast<long>(candidates.size()) > pipeline::Matcher::kMaxCandidates)
      throw Failure{Failure::kFailed, "matcher", {},
                    std::to_string(candidates.size()) + " candidates are more than the " +
                        std::to_string(pipeline::Matcher::kMaxCandidates) + " the matcher scores at once",
                    ""};
    std::vector<Scored> scored;
    run([&] {
      std::vector<std::string> texts;
      // All candidates are laid out into strings of their own before the case is set, because
      // laying out one given by fields overwrites the record in keys_. Doing this after startCase
      // would replace the case with a candidate.
      for (const Record &candidate : candidates) texts.push_back(layOut(candidate));
      // The inner layOut finishes before setRecord starts, so a case given by fields may use the
      // same record as scratch space and still end up in it whole.
      keys_->setRecord(dictName_, layOut(caseRecord));
      matcher_->startCase(recordLength_);
      for (const std::string &text : texts) matcher_->add(text);
      for (const pipeline::ScoredCandidate &candidate : matcher_->rank(limit, withComparisons)) {
        std::vector<std::pair<int, int>> comparisons;
        for (const pipeline::Comparison &comparison : candidate.comparisons)
          comparisons.emplace_back(comparison.outcome, comparison.weight);
        scored.emplace_back(candidate.place, candidate.weight, comparisons);
      }
    });
    return scored;
  }

  std::string record(const Fields &fields) {
    std::string laidOut;
    run([&] { laidOut = fromLibrary(layOut(fields)); });
    return laidOut;
  }

  std::vector<DefinitionText> definitions() {
    std::vector<DefinitionText> described;
    run([&] {
      for (const pipeline::Definition &definition : matcher_->definitions())
        described.emplace_back(definition.type, definition.keys, definition.variables);
    });
    return described;
  }

  float cutoff() {
    float cutoff = -1.0f;
    run([&] { cutoff = matcher_->cutoff(); });
    return cutoff;
  }

  // Answers from the cached number without run, so the length can still be read after close.
  int recordLength() const { return recordLength_; }

  void close() { Handle::close([this] { release(); }); }

 private:
  // The matcher goes first because it was built on the context that keys_ owns. Resetting an empty
  // pointer does nothing, so a second release is harmless.
  void release() {
    matcher_.reset();
    keys_.reset();
  }

  // The record as the library's text, laid out by the dictionary.
  std::string layOut(const Record &record) {
    // A whole record is only converted to the library's encoding; the dictionary's record stays
    // untouched on this path.
    if (const std::string *text = std::get_if<std::string>(&record)) return toLibrary(codec_, *text);
    keys_->setRecord(dictName_, "");
    for (const auto &[name, value] : std::get<Fields>(record)) setField(name, value);
    // The buffer has one byte more than the record and the resize below drops it: a record length
    // of 80 gives 81 bytes here and 80 in the result.
    std::string laidOut(static_cast<size_t>(recordLength_) + 1, '\0');
    int32_t code = VORN_mkCopy(keys_->context(), dictName_.c_str(), laidOut.data());
    if (code != VORN_MK_OK) pipeline::failCall("matchkey", code, "dictionary " + dictName_ + ": " +
                                               pipeline::matchKeyCodeText(code));
    laidOut.resize(static_cast<size_t>(recordLength_));
    return laidOut;
  }

  // A value longer than its field is refused: the library would cut it.
  void setField(const std::string &name, const std::string &utf8) {
    // The length is compared after conversion, because a field counts bytes of the library's
    // encoding: "José" is five bytes in UTF-8 but four in Windows-1252, and so fits a field of
    // four.
    std::string value = toLibrary(codec_, utf8);
    int length = keys_->fieldLength(dictName_, name);
    // A length of zero or less skips this check, and the return code of VORN_mkSet decides
    // instead.
    if (length > 0 && static_cast<int>(value.size()) > length)
      throw Failure{Failure::kFailed, "matchkey", {},
                    "dictionary " + dictName_ + ", field " + name + ": the value \"" + utf8 + "\" is longer than the " +
                        std::to_string(length) + " characters of the field",
                    ""};
    int32_t code = VORN_mkSet(keys_->context(), dictName_.c_str(), name.c_str(), value.data());
    if (code != VORN_MK_OK)
      pipeline::failCall("matchkey", code,
                         "dictionary " + dictName_ + ", field " + name + ": " + pipeline::matchKeyCodeText(code));
  }

  std::unique_ptr<pipeline::MatchKeys> keys_;
  std::unique_ptr<pipeline::Matcher> matcher_;
  std::string dictName_;
  int recordLength_ = 0;
};

}  // namespace

void bindMatcher(py::module_ &module) {
  py::class_<Matcher>(module, "Matcher")
      .def(py::init<const std::string &, const std::string &>(), py::arg("rules"), py::arg("dictionary"))
      .def("score", &Matcher::score, py::arg("case"), py::arg("candidates"), py::arg("limit"),
           py::arg("comparisons"))
      .def("record", &Matcher::record, py::arg("fields"))
      .def("definitions", &Matcher::definitions)
      .def("cutoff", &Matcher::cutoff)
      .def_property_readonly("record_length", &Matcher::recordLength)
      .def_property_readonly("closed", &Matcher::closed)
      .def("close", &Matcher::close);
}

}  // namespace vorn::python
