// UTF-8 decoding to Windows-1252 with transliteration of what the code page
// lacks, and the exact way back.
#include "pipeline/text/library_text.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// The code points of the bytes 0x80..0x9F; the five undefined bytes stand
// for the control characters of their own number.
constexpr std::array<char32_t, 32> kHighBytes = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kInvalid = 0xFFFFFFFE;

char32_t codePointOf(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHighBytes[byte - 0x80] : byte; }

// The byte that holds codePoint, or -1 where the code page lacks it.
int cp1252Byte(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  for (std::size_t i = 0; i < kHighBytes.size(); ++i)
    if (kHighBytes[i] == codePoint) return static_cast<int>(0x80 + i);
  return -1;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence at text[at], advancing at past it, or
// kInvalid (advancing one byte) where the sequence is malformed, overlong,
// a surrogate, past U+10FFFF or cut short.
char32_t nextCodePoint(std::string_view text, std::size_t &at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) {
    ++at;
    return kInvalid;
  }
  char32_t codePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[at + i]);
    if (!isContinuation(byte)) {
      ++at;
      return kInvalid;
    }
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kShortest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    ++at;
    return kInvalid;
  }
  at += length;
  return codePoint;
}

void appendUtf8(char32_t codePoint, std::string &out) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// The length of text's leading run of ASCII, eight bytes at a time.
std::size_t asciiPrefix(std::string_view text) {
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

void noteInvalid(DecodeReport &report, long line, std::size_t offset) {
  if (report.invalidBytes++ == 0) {
    report.firstLine = line;
    report.firstOffset = offset;
  }
}

}  // namespace

std::string passCp1252(std::string_view cp1252) { return std::string(cp1252); }

std::string fromLibraryText(std::string_view cp1252) {
  std::size_t ascii = asciiPrefix(cp1252);
  std::string out(cp1252.substr(0, ascii));
  for (std::size_t at = ascii; at < cp1252.size(); ++at) appendUtf8(codePointOf(static_cast<unsigned char>(cp1252[at])), out);
  return out;
}

// Any script to Latin, then Latin to the nearest ASCII letters; only the
// characters the code page lacks are passed through it.
TextCodec::TextCodec() {
  UErrorCode status = U_ZERO_ERROR;
  transliterator_.reset(icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !transliterator_)
    failInput(std::string("cannot make the transliterator of text to Windows-1252: ") + u_errorName(status) +
              " (is the ICU data installed?)");
}

TextCodec::~TextCodec() = default;

std::string TextCodec::transliterated(const std::u32string &codePoints) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32 *>(codePoints.data()),
                                                          static_cast<int32_t>(codePoints.size()));
  transliterator_->transliterate(text);
  std::string cp1252;
  for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
    int byte = cp1252Byte(static_cast<char32_t>(text.char32At(at)));
    cp1252 += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return cp1252;
}

void TextCodec::appendTransliterated(const std::u32string &codePoints, std::string &out) {
  auto kept = keptRuns_.find(codePoints);
  if (kept == keptRuns_.end()) {
    if (keptRuns_.size() == kMaxKeptRuns) keptRuns_.clear();
    kept = keptRuns_.emplace(codePoints, transliterated(codePoints)).first;
  }
  out += kept->second;
}

std::string TextCodec::toLibraryText(std::string_view utf8, long line, DecodeReport &report) {
  std::size_t ascii = asciiPrefix(utf8);
  std::string out(utf8.substr(0, ascii));
  if (ascii == utf8.size()) return out;
  std::u32string notHeld;  // the run of characters the code page lacks
  for (std::size_t at = ascii; at < utf8.size();) {
    std::size_t start = at;
    char32_t codePoint = nextCodePoint(utf8, at);
    int byte = codePoint == kInvalid ? '?' : cp1252Byte(codePoint);
    if (byte < 0) {
      notHeld += codePoint;
      continue;
    }
    if (!notHeld.empty()) {
      appendTransliterated(notHeld, out);
      notHeld.clear();
    }
    if (codePoint == kInvalid) noteInvalid(report, line, start);
    out += static_cast<char>(byte);
  }
  if (!notHeld.empty()) appendTransliterated(notHeld, out);
  return out;
}

std::string TextCodec::decode(InputEncoding encoding, std::string_view text, long line, DecodeReport &report) {
  return encoding == InputEncoding::kCp1252 ? passCp1252(text) : toLibraryText(text, line, report);
}

}  // namespace vorn::pipeline
