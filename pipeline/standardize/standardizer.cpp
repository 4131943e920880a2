// Compiling a specification and standardizing records with it.
#include "pipeline/standardize/standardizer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pipeline/files/text_files.h"
#include "pipeline/host/code_text.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// Turns a specification into a library handle and runs records through it one at a time.
// Construction compiles at once; after that next pulls records from the redirected input, while
// standardize places a handed text in raw_, and both go through process, which fills the shared
// buffers that keys and rawRecord read. readNext and restart begin another input with the
// numbering reset. finish comes last, since it gives up the handle.
constexpr const char *kSpecName = "::vorn::spec";

void standardizerCodes(int32_t code, char *text) { VORN_asQueryCodeEnum(code, text); }

std::string inputNameOf(const std::string &path) { return path == "-" ? "standard input" : path; }

}  // namespace

std::string standardizerCodeText(int32_t code) { return codeText(standardizerCodes, code); }

StandardizerFiles readingFile(const std::string &path) {
  StandardizerFiles files;
  files.input = {FileTarget::kPath, path};
  files.inputName = inputNameOf(path);
  return files;
}

StandardizerFiles handedRecords() {
  StandardizerFiles files;
  files.input = {FileTarget::kNothing, ""};
  files.handedRecords = true;
  files.inputName = "the record handed over";
  return files;
}

Standardizer::Standardizer(const SpecFile &spec, const StandardizerFiles &files)
    : spec_(spec),
      files_(files),
      inputName_(files.inputName),
      outputName_(files.outputName),
      record_(VORN_AS_RECORD_SIZE),
      keys_(VORN_AS_KEYS_SIZE),
      aux_(VORN_AS_AUX_SIZE),
      raw_(VORN_AS_RAW_SIZE) {
  compile();
}

// Only a plain file gets a PassInput. For other kinds passInput_ stays null, which is how readNext
// knows that it must compile again.
FileTarget Standardizer::inputTarget() {
  if (files_.input.kind != FileTarget::kPath || files_.handedRecords) return files_.input;
  passInput_ = std::make_unique<PassInput>(files_.input.value);
  return {FileTarget::kPassInput, "", passInput_.get()};
}

void Standardizer::compile() {
  // Opened here first, an output that cannot be written gets the pipeline's own message.
  if (files_.output && files_.output->kind == FileTarget::kPath) {
    FILE *output = std::fopen(files_.output->value.c_str(), "w");
    if (output == nullptr) failInput(files_.outputName + ": cannot open for writing: " + std::strerror(errno));
    std::fclose(output);
  }
  // The redirects and the folder scope are locals that end with compile, whereas the PassInput is
  // a member because the handle goes on reading it. The text has an OUTFILE line exactly when the
  // output redirect below is made.
  Redirect specText(kSpecName, {FileTarget::kText, spec_.compiledText(files_.output.has_value(), files_.handedRecords)});
  Redirect input(SpecFile::kInputName, inputTarget());
  std::optional<Redirect> output;
  if (files_.output) output.emplace(SpecFile::kOutputName, *files_.output);
  FolderScope folder(spec_.folder());

  VORN_StanHandle *stan = nullptr;
  int16_t keyLength = 0;
  int16_t code = VORN_asStanComp(kSpecName, &stan, matchKeys_.context(), &keyLength);
  // Ownership is taken before the code is checked, so that a handle left by a failed compile is
  // still closed.
  handle_.reset(stan);
  keyLength_ = keyLength;
  if (code != VORN_AS_OK) failInput(spec_.path() + ": the specification does not compile (the messages above say why)");
  if (input.openError() != 0) failInput(files_.inputName + ": cannot open: " + std::strerror(input.openError()));
  if (VORN_asSetNewFormats(stan) != VORN_AS_OK) failInput(spec_.path() + ": VORN_asSetNewFormats failed");
}

// raw_ is not cleared with the other buffers, because standardize has already put the record's
// text there.
int32_t Standardizer::process() {
  std::memset(record_.data(), 0, record_.size());
  keys_[0] = '\0';
  aux_[0] = '\0';
  return VORN_asProcStan(handle_.get(), record_.data(), keys_.data(), aux_.data(), &firstCall_, raw_.data());
}

bool Standardizer::next() {
  int32_t code = process();
  if (code == VORN_AS_END_OF_INPUT) return false;
  // The count rises only after success, so a failure after 4 good records is reported as record 5.
  if (code != VORN_AS_OK)
    failCall("standardizer", code,
             inputName_ + ": record " + std::to_string(recordNumber_ + 1) + ": " + standardizerCodeText(code));
  ++recordNumber_;
  return true;
}

void Standardizer::standardize(const std::string &text) {
  // One place in raw_ is kept for the closing NUL, so a text may have at most raw_.size() - 1
  // characters.
  if (text.size() >= raw_.size())
    failInput(inputName_ + ": a record of " + std::to_string(text.size()) + " characters is longer than the " +
              std::to_string(raw_.size() - 1) + " the standardizer takes");
  if (text.find('\0') != std::string::npos) failInput(inputName_ + ": the record holds a NUL character");
  // The library takes an empty text for the end of the input: a blank has no words either.
  std::string record = text.empty() ? " " : text;
  std::memcpy(raw_.data(), record.c_str(), record.size() + 1);
  int32_t code = process();
  if (code != VORN_AS_OK) failCall("standardizer", code, inputName_ + ": " + standardizerCodeText(code));
  ++recordNumber_;
}

void Standardizer::readNext(const std::string &path) {
  // Done first, so that a failure to open below names the new file.
  restart(inputNameOf(path));
  if (passInput_ != nullptr && !spec_.limitsRecords()) {
    int error = passInput_->moveTo(path);
    if (error != 0) failInput(inputName_ + ": cannot open: " + std::strerror(error));
    return;
  }
  files_ = readingFile(path);
  // The handle is closed before the PassInput it reads from is destroyed.
  handle_.reset();
  passInput_.reset();
  compile();
}

void Standardizer::restart(const std::string &inputName) {
  inputName_ = inputName;
  firstCall_ = 1;
  recordNumber_ = 0;
}

void Standardizer::finish() {
  // release keeps the deleter from closing the handle a second time. The stream error is taken
  // after the close, so that a write failing during it is seen too, and it is reported ahead of
  // the library's code.
  int32_t code = VORN_asCloseStan(handle_.release());
  int error = takeStreamError();
  if (error != 0) failInput(outputName_ + ": cannot write: " + std::strerror(error));
  if (code != VORN_AS_OK)
    failCall("standardizer", code, inputName_ + ": closing the standardizer: " + standardizerCodeText(code));
}

std::string Standardizer::rawRecord() const { return withoutLineEnd(raw_.data()); }

}  // namespace vorn::pipeline
