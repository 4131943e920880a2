// The text codec between the files a pipeline reads and writes (UTF-8, or
// Windows-1252 where a file says so) and the library's single-byte
// Windows-1252 text.  Characters the code page lacks become their nearest
// Latin letters; bytes that are not UTF-8 become '?' and are counted.
#ifndef VORN_PIPELINE_TEXT_LIBRARY_TEXT_H
#define VORN_PIPELINE_TEXT_LIBRARY_TEXT_H

#include <unicode/uversion.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

U_NAMESPACE_BEGIN
class Transliterator;
U_NAMESPACE_END

namespace vorn::pipeline {

// How the fields of an input file are written.
enum class InputEncoding { kUtf8, kCp1252 };

// The bytes of one file that were not UTF-8: how many, and where the first
// one was (its line, and its byte offset from the start of that line's text,
// counted from 0), so that a command can name them once.
struct DecodeReport {
  std::size_t invalidBytes = 0;
  long firstLine = 0;
  std::size_t firstOffset = 0;
};

// Windows-1252 input is the library's text already: the bytes as they are.
std::string passCp1252(std::string_view cp1252);

// The UTF-8 form of the library's text, exact.  The five bytes the code page
// leaves undefined are given as the control characters of the same number,
// so that every byte comes back by toLibraryText.
std::string fromLibraryText(std::string_view cp1252);

// Holds the transliterator, which is made once and is not safe to share
// between threads: one codec per thread.  The runs of characters the code
// page lacks repeat from field to field, so their results are kept (up to
// kMaxKeptRuns, then forgotten all at once).
class TextCodec {
 public:
  TextCodec();
  ~TextCodec();
  TextCodec(const TextCodec &) = delete;
  TextCodec &operator=(const TextCodec &) = delete;

  // utf8 as the library's text; its invalid bytes are added to report,
  // which is placed at line.
  std::string toLibraryText(std::string_view utf8, long line, DecodeReport &report);

  // A field of a file written in encoding, as the library's text.
  std::string decode(InputEncoding encoding, std::string_view text, long line, DecodeReport &report);

 private:
  static constexpr std::size_t kMaxKeptRuns = 4096;

  void appendTransliterated(const std::u32string &codePoints, std::string &out);
  std::string transliterated(const std::u32string &codePoints);

  std::unique_ptr<icu::Transliterator> transliterator_;
  std::unordered_map<std::u32string, std::string> keptRuns_;
};

}  // namespace vorn::pipeline

#endif
