// Fuzzes record text: every line of the input is a record, standardized by
// the address and the name standardizers and by the two of them over fixed
// columns, all compiled once from the examples.  Then the input is the
// input file of a specification that reads it as lines, as two-line
// records or as fixed-length binary records (the input's length chooses).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/memory_files.h"
#include "support/standardize_run.h"
#include "vorn/matchkey.h"

namespace {

struct Standardizer {
  VORN_MatchKeyContext *context;
  VORN_StanHandle *stan;
};
std::vector<Standardizer> standardizers;

void closeAll() {
  for (Standardizer &standardizer : standardizers) {
    VORN_asCloseStan(standardizer.stan);
    VORN_mkClose(standardizer.context);
  }
  standardizers.clear();
}

// Each handle has a match-key context of its own: its dictionaries.
void compile(const char *name, const std::string &spec) {
  fuzzfiles::put(name, spec);
  VORN_MatchKeyContext *context = nullptr;
  if (VORN_mkInit(&context) != 0) std::abort();
  VORN_StanHandle *stan = nullptr;
  int16_t keyLength = 0;
  if (VORN_asStanComp(name, &stan, context, &keyLength) != 0 || VORN_asSetNewFormats(stan) != 0) std::abort();
  standardizers.push_back({context, stan});
}

// The specifications that read records.txt, compiled in each run.
const char *const kFileSpecs[] = {
    "STANDARDIZE usname (1 40)\nSTANDARDIZE usaddr (41 60)\nTYPE UNIX\nRECORD 100\nCLEANUPINPUT\n"
    "INFILE records.txt\n",
    "STANDARDIZE usname (1-30) \"X\"\nSTANDARDIZE usaddr LINE 2 (1 40)\nTYPE ASCII\nRECORD 100\n"
    "LINESINREC 2\nDELIMITER ITEM ;\nAUXOUTFILE aux.txt\nMOVE {LN} NEWLINE ORIGINAL_RECORD {SN}\n"
    "INFILE records.txt\n",
    "STANDARDIZE usaddr (1 60)\nTYPE BINARY\nRECORD 64\nSKIP 1\nINFILE records.txt\n",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzstan::startWithExamples("usaddr");
  compile("addr.stn", fuzzstan::interactiveSpec("usaddr"));
  compile("name.stn", fuzzstan::interactiveSpec("usname"));
  compile("both.stn",
          "STANDARDIZE usname (1 40)\nSTRIPLIST \" .'`;:\"\nSTANDARDIZE usaddr (41 60)\n"
          "INTERACTIVE\nRECORD 100\nKEYORDER usname usaddr\n");
  fuzzfiles::keepOpenStreams();
  std::atexit(closeAll);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> records;
  std::string text(reinterpret_cast<const char *>(data), size);
  for (size_t start = 0; start <= text.size() && records.size() < 16;) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    records.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (Standardizer &standardizer : standardizers) {
    fuzzstan::standardizeRecords(standardizer.stan, records, records.size());
  }
  fuzzfiles::put("file.stn", kFileSpecs[size % 3]);
  fuzzstan::runWithInput("records.txt", data, size, "file.stn", std::vector<std::string>(16));
  return 0;
}
