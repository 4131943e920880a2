// The hand-built standardizer handle of the runtime's tests.
#include "runtime_fixture.h"

#include <cstring>

#include "frame/memory.h"
#include "matchkey/matchkey.h"
#include "standardizer/compiler/pattern_filter.h"
#include "standardizer/compiler/program_gen.h"
#include "standardizer/runtime/engine.h"
#include "tokenizer/tokenizer.h"
#include "vorn/matchkey.h"

namespace vorn::testing {

// Assembles in memory a standardizer handle with one address process, so that a test can state its
// own patterns and program. SetUp creates the match-key context, the handle, its buffers and the
// tokenizer; a test then calls makePatterns, addAction and setProgram, in that order, because
// actions hang on the arrays makePatterns allocates and setProgram builds the pattern filter from
// the handle. Results are read back from the match-key context and the token table, which the
// handle shares with the fixture.
const char kAddressDictionary[] =
    "HN N 10 S\n"
    "PD C 2 S\n"
    "SN C 20 S\n"
    "ST C 4 S\n"
    "UT C 4 S\n"
    "UN C 6 S\n"
    "SX C 4 S\n";

namespace {

// Each row gives a word, its standard abbreviation and its class. Abbreviations have rows of their
// own, so STREET and ST both end as ST with class T.
constexpr char kClassTable[] =
    "STREET ST T\n"
    "ST ST T\n"
    "AVENUE AVE T\n"
    "AVE AVE T\n"
    "NORTH N D\n"
    "N N D\n"
    "APT APT U\n"
    "UNIT UNIT U\n";

}  // namespace

// The context comes first, since addProcess loads the dictionary and class table into it. A failed
// ASSERT here skips the test body but not TearDown, which is why TearDown tests stan_ for null.
void RuntimeFixture::SetUp() {
  ASSERT_EQ(VORN_mkInit(&context_), 0);
  stan_ = allocZeroed<StanHandle>();
  std::memcpy(stan_->magic, "STAN", 4);
  stan_->processFirstFormat[1] = stan_->processFirstFormat[2] = -1;
  for (int p = 0; p < kMaxProcesses; ++p) stan_->processOrder[p] = static_cast<int16_t>(p);
  addProcess(0, "ADDR", kAddressDictionary, kClassTable);
  stan_->processDictFile[0] = dupText("ADDR.dct");
  for (char **buffer : {&stan_->outputChunk, &stan_->normalizedLine, &stan_->workingString, &stan_->recordText}) {
    *buffer = allocZeroed<char>(kWorkBufferSize);
  }
  stan_->linesInRecord = 1;
  stan_->recordType = 'U';
  stan_->interactive = 1;
  stan_->upperCaseLiterals = 1;
  stan_->auxOutputList = allocZeroed<AuxList>();
  stan_->programs = allocZeroed<CompiledPrograms>();
  stan_->mkContext = context_;
  ASSERT_EQ(tkInit(&stan_->tkContext), 0);
}

// Processes are added in ascending order, because processCount becomes process + 1. The dictionary
// must be loaded before VORN_mkGetLen can give the key length, from which the contents buffer is
// sized with one more for the terminator.
void RuntimeFixture::addProcess(int process, const char *dictName, const char *dictionary,
                                const char *classes) {
  std::string table = "ClsTbl" + std::to_string(process);
  std::string path = dir_.write(std::string(dictName) + ".dct", dictionary);
  ASSERT_EQ(VORN_mkDictLoad(context_, dictName, dictName, path.c_str()), 0);
  path = dir_.write(std::string(dictName) + ".cls", classes);
  int errorRow = 0;
  ASSERT_EQ(tkLoadClassTable(context_->registry, table.c_str(), path.c_str(), &errorRow), 0);
  stan_->processCount = static_cast<int16_t>(process + 1);
  stan_->processFirstFormat[process] = 0;
  std::strcpy(stan_->sepList[process], kDefaultSepList);
  std::strcpy(stan_->stripList[process], kDefaultStripList);
  std::strcpy(stan_->processName[process], dictName);
  std::strcpy(stan_->classTableName[process], table.c_str());
  stan_->processDictName[process] = dupText(dictName);
  VORN_mkGetLen(context_, dictName, &stan_->processMatchKeyLength[process]);
  stan_->processMatchKeyContents[process] = allocZeroed<char>(stan_->processMatchKeyLength[process] + 1);
  stan_->formattedFieldText[process] = allocZeroed<char>(kFormattedFieldSize);
}

void RuntimeFixture::TearDown() {
  if (stan_ != nullptr) {
    // The tokenizer is released here and its pointer cleared, so VORN_asCloseStan does not meet it
    // again.
    tkRelease(stan_->tkContext);
    stan_->tkContext = nullptr;
    EXPECT_EQ(VORN_asCloseStan(static_cast<VORN_StanHandle *>(stan_)), 0);
  }
  VORN_mkClose(context_);
}

// Allocates one pattern more than asked for, as the empty end of the list, and counts it: for
// count 1, patternCount is 2 and records[1].next is null. The pointers in patterns all lead into
// one block.
Pattern *RuntimeFixture::makePatterns(int count, int process) {
  stan_->patternCount[process] = static_cast<int16_t>(count + 1);
  Pattern *records = allocZeroed<Pattern>(count + 1);
  stan_->patterns[process] = allocZeroed<Pattern *>(count + 1);
  stan_->patternActions[process] = allocZeroed<PatternAction *>(count + 1);
  stan_->patternClassFlags[process] = allocZeroed<ClassSummary>(count + 1);
  for (int i = 0; i <= count; ++i) {
    stan_->patterns[process][i] = &records[i];
    records[i].next = i < count ? &records[i + 1] : nullptr;
    records[i].lineText = dupText("pattern");
    for (int16_t &process : records[i].matchKeyProcess) process = -1;
  }
  return records;
}

namespace {

// Appends a new action before the empty record that ends list.
PatternAction *appendAction(PatternAction **list, int16_t command) {
  if (*list == nullptr) *list = allocZeroed<PatternAction>();
  PatternAction *last = *list;
  while (last->next != nullptr) last = last->next;
  PatternAction *end = allocZeroed<PatternAction>();
  // The old end record becomes the new action and a fresh empty one is linked behind it, so
  // pointers returned earlier stay valid.
  last->command = command;
  last->fromNumber = last->toNumber = kUnsetNumber;
  last->next = end;
  end->previous = last;
  return last;
}

}  // namespace

PatternAction *RuntimeFixture::addAction(int pattern, int16_t command, int process) {
  return appendAction(&stan_->patternActions[process][pattern], command);
}

PostAction *RuntimeFixture::addPostAction(int16_t command) {
  return appendAction(&stan_->postActions[0], command);
}

void RuntimeFixture::setProgram(const std::vector<Ins> &program, int process) {
  CompiledPrograms *programs = stan_->programs;
  cbFree(programs->instructionArray[process]);
  cbFree(programs->failAddressArray[process]);
  programs->instructionArray[process] = allocZeroed<int16_t>(program.size() + kProgramSlack);
  programs->failAddressArray[process] = allocZeroed<int32_t>(program.size() + kProgramSlack);
  for (size_t i = 0; i < program.size(); ++i) {
    programs->instructionArray[process][i] = program[i].instruction;
    programs->failAddressArray[process][i] = program[i].fail;
  }
  // Set before resolveFailTargets, which gets only the programs and the process number and so has
  // to find the length there.
  programs->instructionCount[process] = static_cast<int32_t>(program.size());
  resolveFailTargets(programs, process);
  releasePatternFilter(programs->patternFilter[process]);
  buildPatternFilter(stan_, process);
}

char *RuntimeFixture::defineVariable(const char *name) {
  UserVariables &vars = stan_->userVars;
  std::strcpy(vars.names[vars.count], name);
  return vars.values[vars.count++];
}

// Runs the program directly on the text, without reading or laying out a record. The fields are
// cleared first, so values of an earlier run cannot remain.
int32_t RuntimeFixture::run(const char *text) {
  EXPECT_EQ(VORN_mkClear(context_, "ADDR"), 0);
  return runPatternProgram(stan_, 0, text, false);
}

// Strips the padding on both sides, so a field holding only blanks comes back as an empty string.
std::string RuntimeFixture::field(const char *name) {
  char value[kFieldLengthMax + 1] = "";
  EXPECT_EQ(VORN_mkGet(context_, "ADDR", name, value), 0) << name;
  std::string text = value;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string RuntimeFixture::tokenValue(int position) {
  return stan_->tkContext->tables[0][position - 1].value;
}

char RuntimeFixture::tokenClass(int position) {
  return stan_->tkContext->tables[0][position - 1].tokenClass;
}

}  // namespace vorn::testing
