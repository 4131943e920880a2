// Loading a rules file into a rules handle, line by line, and releasing it.
#include "matcher/rules_loader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "matcher/codes.h"
#include "matcher/field_values.h"
#include "matchkey/matchkey.h"

namespace vorn {
namespace {

// One character more than cbFgets is given to fill, so the last byte keeps its filler and readLine
// can search backward from it.
constexpr int kLineBufferSize = kMaxLineLength + 2;
constexpr const char *kErrorBanner = "*** ERROR ***";

struct Statement {
  const char *keyword;
  void (*read)(RulesLoad &load);
};

// The two adapters give readMatch the signature that the statement table needs.
void readMatchStatement(RulesLoad &load) { readMatch(load, false); }
void readReverseMatch(RulesLoad &load) { readMatch(load, true); }

// Keywords here must match as a whole, unlike the type keywords of a MATCH statement, so the order
// of the rows does not matter.
constexpr Statement kStatements[] = {
    {"VAR", readVar},         {"ARRAY_ADJ", readArrayAdj},     {"ARRAY_SEP", readArraySep},
    {"ARRAY_ITEM", readArrayItem}, {"VARTYPE", readVarType}, {"MATCH", readMatchStatement},
    {"RMATCH", readReverseMatch}, {"CUTOFF", readCutoff}, {"MISSING_WEIGHT", readMissingWeight},
};

// Reporting marks the load as failed but does not stop the line: readStatement goes on with the
// operands that were split before the problem.
void reportSplitProblem(RulesLoad &load, SplitProblem problem) {
  if (problem == kTooManyOperands) reportProblem(load, "Maximum number of operands exceeded");
  if (problem == kOperandTooLarge) reportProblem(load, "Operand too large");
}

void readStatement(RulesLoad &load) {
  reportSplitProblem(load, splitOperands(load.text, &load.line));
  // A blank line or one with only a comment does nothing except end the effect of a preceding
  // ARRAY_SEP.
  if (load.line.count == 0) {
    load.afterArraySep = false;
    return;
  }
  const char *keyword = load.line.operands[0];
  bool recognized = false;
  for (const Statement &statement : kStatements) {
    if (strCmpNoCase(keyword, statement.keyword) != 0) continue;
    statement.read(load);
    recognized = true;
    break;
  }
  if (!recognized) reportProblem(load, "Command not recognized");
  // Set after the statement has been read, so that while it runs the flag still tells about the
  // line before it.
  load.afterArraySep = strCmpNoCase(keyword, "ARRAY_SEP") == 0;
}

// Reads one line of at most kMaxLineLength characters into buffer; a
// longer line is read to its end and reported.  NUL bytes read as blanks.
bool readLine(void *file, char *buffer, bool *tooLong) {
  // The filler makes the terminator the last NUL in the buffer, even when the line itself contains
  // NUL bytes. The backward search below therefore finds the true length, where strlen would stop
  // at the first NUL.
  std::memset(buffer, '\n', kLineBufferSize);
  if (cbFgets(buffer, kLineBufferSize - 1, file) == nullptr) return false;
  size_t length = kLineBufferSize - 1;
  while (length > 0 && buffer[length] != '\0') --length;
  for (size_t i = 0; i < length; ++i) {
    if (buffer[i] == '\0') buffer[i] = ' ';
  }
  *tooLong = false;
  // A last line without a line end, or one that fills the buffer, goes on to the loop below.
  if (length == 0 || buffer[length - 1] == '\n') return true;
  char rest[kLineBufferSize];
  while (cbFgets(rest, kLineBufferSize - 1, file) != nullptr) {
    size_t restLength = std::strlen(rest);
    bool onlyLineEnd = std::strspn(rest, "\r\n") == restLength;
    // A line of exactly 254 characters leaves only its line end for this second read, and that
    // does not make it too long.
    if (!onlyLineEnd) *tooLong = true;
    if (restLength > 0 && rest[restLength - 1] == '\n') break;
  }
  return true;
}

// Compiles every line of file; false when a read failed before its end.
bool readRules(RulesLoad &load, void *file) {
  char text[kLineBufferSize];
  bool tooLong = false;
  // The text belongs to this function's buffer, so problems can be reported with it only while the
  // lines are being read.
  load.text = text;
  while (readLine(file, text, &tooLong)) {
    // Overlong lines are counted too, which keeps the reported numbers in step with the file.
    ++load.lineNumber;
    if (tooLong) {
      reportProblem(load, "Line longer than %d characters", kMaxLineLength);
      load.afterArraySep = false;
      continue;
    }
    readStatement(load);
  }
  // readLine fails both at the end of the file and on a read error; only the first counts as
  // success.
  return cbFeof(file) != 0;
}

// The columns of a candidate record that the variables reach.
int32_t candidateExtent(const VORN_MatchRules &rules) {
  int32_t extent = 0;
  for (int v = 0; v < rules.variableCount; ++v) {
    const MatchVariable &variable = rules.variables[v];
    int32_t length = variable.length < kMaxValueLength ? variable.length : kMaxValueLength;
    // Positions count from 0, so a field at 10 with length 5 reaches 15 columns.
    if (variable.begin + length > extent) extent = variable.begin + length;
    for (int i = 0; variable.isArray && i < variable.itemCount; ++i) {
      int32_t begin = variable.items->candidateBegin[i];
      // Items that were never placed hold -1 and must not enter the sum.
      if (begin != kNotPlaced && begin + length > extent) extent = begin + length;
    }
  }
  return extent;
}

// Opens the files and sizes the buffers: 0 or the code of the failure.
int32_t startLoad(VORN_MatchRules *rules, VORN_MatchKeyContext *context, const char *dictName,
                  const char *messageFile, const char *rulesFile, void **file) {
  // Opened before the other steps; without a name the handle keeps a null message file.
  if (messageFile != nullptr && messageFile[0] != '\0') {
    rules->messageFile = cbFopen(messageFile, "w");
    if (rules->messageFile == nullptr) return kMtMessageFile;
  }
  if (rulesFile == nullptr || rulesFile[0] == '\0') return kMtNoRulesFile;
  *file = cbFopen(rulesFile, "r");
  if (*file == nullptr) return kMtNoRulesFile;
  // The order of the tests matters: the null checks precede strlen, and the length check ensures
  // that the name fits dictName when it is copied below.
  if (context == nullptr || dictName == nullptr || std::strlen(dictName) > kMaxDictNameLength ||
      mkRecordLength(context, dictName, &rules->recordLength) != 0 || rules->recordLength < 0) {
    return kMtInvalidMatchKey;
  }
  copyText(rules->dictName, sizeof rules->dictName, dictName);
  rules->caseRecord = static_cast<char *>(cbMalloc(static_cast<size_t>(rules->recordLength) + 1));
  return rules->caseRecord == nullptr ? kMtNoMemory : kMtOk;
}

// Runs once all lines are compiled. MISSING_WEIGHT may stand after the MATCH statements it applies
// to, and the extent needs the final set of variables.
int32_t finishLoad(VORN_MatchRules *rules) {
  for (int d = 0; d < rules->definitionCount; ++d) rules->definitions[d].missingWeight = rules->missingWeight;
  rules->candidateExtent = candidateExtent(*rules);
  rules->candidateRecord = static_cast<char *>(cbMalloc(static_cast<size_t>(rules->candidateExtent) + 1));
  return rules->candidateRecord == nullptr ? kMtNoMemory : kMtOk;
}

}  // namespace

// Records a problem and returns, so loading continues and one run can report the bad lines of the
// whole file. The failed flag makes loadRules discard the rules at the end.
void reportProblem(RulesLoad &load, const char *format, ...) {
  char problem[kMessageSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(problem, sizeof problem, format, arguments);
  va_end(arguments);
  const char *layout = "%s *** LINE %d *** %s\n    %s\n";
  // The finished problem text is passed as an argument, not as the format, so a percent sign in an
  // operand is printed as it stands.
  msgWrite(load.rules->messageFile, layout, kErrorBanner, load.lineNumber, problem, load.text);
  msgPrintShort(layout, kErrorBanner, load.lineNumber, problem, load.text);
  load.failed = true;
}

int32_t loadRules(VORN_MatchKeyContext *context, const char *rulesFile, const char *dictName,
                  const char *messageFile, VORN_MatchRules **out) {
  // The zeroed memory matters: chains of definitions end at null links, and releaseRules tests the
  // message file for null when a load fails early.
  VORN_MatchRules *rules = allocZeroed<VORN_MatchRules>();
  if (rules == nullptr) return kMtNoMemory;
  std::memcpy(rules->tag, "RULE", 4);
  rules->cutoff = -1.0f;

  void *file = nullptr;
  int32_t code = startLoad(rules, context, dictName, messageFile, rulesFile, &file);
  if (code == kMtOk) {
    RulesLoad load{};
    load.rules = rules;
    load.context = context;
    if (!readRules(load, file)) {
      code = kMtNoRulesFile;
    } else {
      code = load.failed ? kMtSyntaxErrors : finishLoad(rules);
    }
  }
  // startLoad can fail after opening the rules file, so the file is closed here for success and
  // failure alike.
  if (file != nullptr) cbFclose(file);
  if (code != kMtOk) {
    // Also closes the message file and frees buffers already allocated; *out is not touched on
    // failure.
    releaseRules(rules);
    return code;
  }
  *out = rules;
  return kMtOk;
}

// The handle must not be null. What it points to is released first, because the pointers are
// stored in the handle itself.
void releaseRules(VORN_MatchRules *rules) {
  if (rules->messageFile != nullptr) cbFclose(rules->messageFile);
  cbFree(rules->caseRecord);
  cbFree(rules->candidateRecord);
  std::memset(rules->tag, 0, sizeof rules->tag);
  cbFree(rules);
}

}  // namespace vorn
