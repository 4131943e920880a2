// The texts of the compile messages and the line reporter of the
// specification file.
#include "standardizer/compiler/compile_messages.h"

#include <cstring>

#include "frame/messages.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// The index of a text is its message number, so the order of the entries is the contract:
// cutCommandLine, for one, reports plain 6 and 7, which must stay "Maximum number of operands
// exceeded" and "Operand too large". Inserting or deleting an entry in the middle shifts every
// later number. The empty strings, such as 23 to 26 or 190, hold their places for that reason. The
// last seven entries, 199 to 205, have to agree with the constants named beside them. With fewer
// entries than kCompileMessageCount the rest would be null pointers, which compileMessage would
// hand out; with more, the array does not compile.
const char *const kTexts[kCompileMessageCount] = {
    "Unrecognized command following MOVE",                                                // 0
    "VORNCB_Malloc failure for Stan->Aux->outputs in getMoveArgs",                        // 1
    "Literal following MOVE missing end quotes",                                          // 2
    "Match key name following MOVE has more than 2 chars",                                // 3
    "Unrecognized arg for MOVE in getMoveArgs",                                           // 4
    "Too many total MOVE args in getMoveArgs",                                            // 5
    "Maximum number of operands exceeded",                                                // 6
    "Operand too large",                                                                  // 7
    "Maximum number of formats exceeded",                                                 // 8
    "LINE requires at least one numeric operand",                                         // 9
    "Non-negative numeric operand expected",                                              // 10
    "LINE with a hyphen requires two numbers",                                            // 11
    "illegal char (e.g. space) following opening quote in user literal in FORMAT spec",   // 12
    "missing closing quote for user literal (or illegal preceding char) in FORMAT spec",  // 13
    "Each field specification must have form (n m) or (n-m)",                             // 14
    "VORNCB_Malloc failed for TokenArea2 in ProcessMisc",                                 // 15
    "Invalid Command, only one operand permitted",                                        // 16
    "TYPE must be ASCII, UNIX or BINARY",                                                 // 17
    "MOVE commands must follow AUXOUTFILE command",                                       // 18
    "Invalid PROCESSORDER command",                                                       // 19
    "Warning: PROCESSORDER: following Process_Name is not a current process:\n",          // 20
    "KEYORDER: num key names too large",                                                  // 21
    "Process name not found following PROCESSFILE statement",                             // 22
    "",                                                                                   // 23
    "",                                                                                   // 24
    "",                                                                                   // 25
    "",                                                                                   // 26
    "VORNCB_Malloc failure for StanHandle in VORN_StanComp\n",                            // 27
    "VORNCB_Malloc failed for Control Block\n",                                           // 28
    "**** Standardizer Specifications File not found ****\n",                             // 29
    "PROCESSORDER must follow all STANDARDIZE commands\n",                                // 30
    "KEYORDER must follow all STANDARDIZE commands\n",                                    // 31
    "number of processes exceeds MAX_PROCESSES\n",                                        // 32
    "Arg to SEPLIST must be a quoted string",                                             // 33
    "Too many chars in SEPLIST string",                                                   // 34
    "Too many chars in STRIPLIST string",                                                 // 35
    "unrecognized command\n",                                                             // 36
    "specified record size is too large\n",                                               // 37
    "cannot have both DELIMITER LINE and DELIMITER RECORD\n",                             // 38
    "RECORD command missing",                                                             // 39
    "**** Compilation terminated due to errors ****",                                     // 40
    "error from VORN_mkGet in VORN_StanComp\n",                                           // 41
    "VORN_mkGet err in VORN_StanComp: bad matchKey name in MOVE statement\n",             // 42
    "VORNCB_Malloc failure for FormattedField in VORN_StanComp\n",                        // 43
    "VORNCB_Malloc failed for inputLine in mkDictionaries",                               // 44
    "VORNCB_Malloc failed for temp in mkDictionaries",                                    // 45
    " error opening dictionary file:\n",                                                  // 46
    "error in dictionary file:\n",                                                        // 47
    "VORNCB_Malloc failure for processMatchKeyContents\n",                                // 48
    "VORNCB_Malloc failed for inputLine in BuildPatternsActions",                         // 49
    "error opening processPatternFile:\n",                                                // 50
    "pattern lines and actions sets out of synch\n",                                      // 51
    "VORNCB_Malloc cannot allocate Pattern struct - too many patterns\n",                 // 52
    "VORNCB_Malloc failure for patterns in file:\n",                                      // 53
    "VORNCB_Malloc failure for patternClassFlags in file:\n",                             // 54
    "",                                                                                   // 55
    "VORNCB_Malloc failure for pattern actions in file:\n",                               // 56
    "",                                                                                   // 57
    "VORNCB_Malloc failure for instructionArray in file:\n",                              // 58
    "VORNCB_Malloc failure for failAddressArray in file:\n",                              // 59
    "VORNCB_Malloc failure for post actions in file:\n",                                  // 60
    "",                                                                                   // 61
    "VORNCB_Malloc failed for pattern line string in InitializePatStruc\n",               // 62
    "VORNCB_Malloc failed for inputLine in BuildPattern_ActionStrucs\n",                  // 63
    "VORNCB_Malloc failed for inputLine2 in BuildPattern_ActionStrucs\n",                 // 64
    "VORNCB_Malloc failed for temp in BuildPattern_ActionStrucs\n",                       // 65
    "VORNCB_Malloc failed for dummy in BuildPattern_ActionStrucs\n",                      // 66
    "Error: more than one class found in single pattern section:\n",                      // 67
    "Error: End_of_field class must be last:\n",                                          // 68
    "Error: MultiRetype pattern must stand alone:\n",                                     // 69
    "",                                                                                   // 70
    "",                                                                                   // 71
    "Error: match key field name not found:\n",                                           // 72
    "Error: match key incorrectly specified:\n",                                          // 73
    "improper use of range:\n",                                                           // 74
    "Error: incorrect grammar for MultiRetype:\n",                                        // 75
    "Warning: MultiRetype num too large - set to MAX_TOKENS:\n",                          // 76
    "Error: NULL Class can only be used in RETYPE action:\n",                             // 77
    "Error: negation qualifier may not precede float_qualifier\n",                        // 78
    "Error: float qualifier needs following class:\n",                                    // 79
    "Error: two float specifiers must be followed by a pattern field separator\n",        // 80
    "          or a range specification or must end the pattern line:\n",                 // 81
    "Error: float specifier followed by negated class may only occur\n",                  // 82
    "       for operand 1:\n",                                                            // 83
    "Error: negative range values on match_all_classes not allowed\n",                    // 84
    "Error: negation qualifier may not precede single_token_specifier\n",                 // 85
    "Error: float from right qualifier can only occur in first field\n",                  // 86
    "Error: float_from_right qualifier needs following class:\n",                         // 87
    "Error: fixed position qualifier can only occur in first field\n",                    // 88
    "Error: bad numeric position for fixed position qualifier:\n",                        // 89
    "Error: bad numeric position for fixed position qualifier:\n",                        // 90
    "",                                                                                   // 91
    "Error: improper input in line:\n",                                                   // 92
    "VORNCB_Malloc failed for PatternAction struct in BuildPattern_ActionStrucs\n",       // 93
    "Error: invalid command in line:\n",                                                  // 94
    "VORNCB_Malloc failed for PostAction struct\n",                                       // 95
    "invalid POST action in line:\n",                                                     // 96
    "\\POST_END  statement missing \n",                                                   // 97
    "Error: string too long:\n",                                                          // 98
    "Error: error opening value file:\n",                                                 // 99
    "Error: too many user files \n",                                                      // 100
    "VORNCB_Malloc failure for pValue->charValue:\n",                                     // 101
    "Error: too many values specified - use value file instead\n",                        // 102
    "Error: improper test value\n",                                                       // 103
    " error using ! in relational condition:\n",                                          // 104
    "Error: too many expressions within single condition specified\n",                    // 105
    "Error: literal may not occur in arithmetic expression:\n",                           // 106
    "Error: missing logical operator in condition:\n",                                    // 107
    "Error: match key field - missing END_MK_FIELD char:\n",                              // 108
    "Error: user variable name too long:\n",                                              // 109
    "Error: condition attribute (LEN,etc.) not referencing left entity\n",                // 110
    "Error: lvalue missing in condition expression or invalid literal:\n",                // 111
    "Error: rvalue missing in condition expression:\n",                                   // 112
    "Error: relation operator missing:\n",                                                // 113
    "Error: all logical ops within one condition must be the same\n",                     // 114
    "Error: starting range error:\n",                                                     // 115
    "Error: ending range error:\n",                                                       // 116
    "Error: bad range specification\n",                                                   // 117
    "Error: range: 0 is an illegal value for range specification\n",                      // 118
    "bad command in getActArgs:\n",                                                       // 119
    "Error: error in operand spec:\n",                                                    // 120
    "Error: len  and  LEN  are reserved keywords:\n",                                     // 121
    "Error: pict  and  PICT  are reserved keywords:\n",                                   // 122
    "Error: user variable name not found for CONVERT:\n",                                 // 123
    "Error: error from VORN_mkGet within getActArgs\n",                                   // 124
    "Error: match key field name not found:\n",                                           // 125
    "Error: too few chars in match key field name:\n",                                    // 126
    "Error: invalid formatted field:\n",                                                  // 127
    "VORNCB_Malloc failed for Action->toActionEntity.userCharValue\n",                    // 128
    "Error: invalid char in  action specifier (in getActArgs)\n",                         // 129
    "Error: invalid arg:\n",                                                              // 130
    "Error: error in Pattern file:\n",                                                    // 131
    "VORNCB_Malloc failed for Action->toActionEntity.fileName\n",                         // 132
    "Error: error opening convert file:\n",                                               // 133
    "convert table not found:\n",                                                         // 134
    "invalid convert table format:\n",                                                    // 135
    "no memory for convert table load:\n",                                                // 136
    "bad table size for convert table:\n",                                                // 137
    "key in convert table too long:\n",                                                   // 138
    "invalid entry in convert tbl:\n",                                                    // 139
    "invalid weight in convert tbl:\n",                                                   // 140
    "Error: invalid char in  action specifier (in getActArgs)\n",                         // 141
    "Error: TKN has invalid following class:\n",                                          // 142
    "Error: TEMP or TKN arg required for CONVERT(_P/_S):\n",                              // 143
    "Error: invalid command arg:\n",                                                      // 144
    "Error: error in operand spec in getRetypeArgs:\n",                                   // 145
    "Error: invalid char in  RETYPE ...  action specifier\n",                             // 146
    "VORNCB_Malloc failed for Action->value\n",                                           // 147
    "Error: user variable name not found in RETYPE:\n",                                   // 148
    "Error: retype value must be literal or user variable:\n",                            // 149
    "Error: RETYPE abbrev value: too many chars:\n",                                      // 150
    "VORNCB_Malloc failed for Action->abbrevValue\n",                                     // 151
    "Error: RETYPE abbrev value: too many chars in range spec:\n",                        // 152
    "Error: retype abbrev value must be literal or user variable:\n",                     // 153
    "Error: ** grabs all tokens - cannot be followed by end_of_field class\n",            // 154
    "Error: max number of fields exceeded in current pattern\n",                          // 155
    "VORNCB_Malloc failure for process...Name",                                           // 156
    "VORNCB_Realloc failure for process...Name",                                          // 157
    "VORNCB_Malloc failure for processMatchKey",                                          // 158
    "VORNCB_Malloc failure for dictMkName",                                               // 159
    "Error: float qualified class follows universal class",                               // 160
    "Error: for PICT, only  =  and  !=  are valid relational operators",                  // 161
    "VORNCB_Malloc failure for processMatchKeyFields",                                    // 162
    "error from tkInit",                                                                  // 163
    "VORNCB_Malloc failed for tmpStrngs/dlmLnRc/StnLn/curLn in VORN_StanComp\n",          // 164
    "VORNCB_Malloc failed for Aux in VORN_StanComp\n",                                    // 165
    "VORNCB_Malloc failed for Sc in VORN_StanComp\n",                                     // 166
    "Error: current operand reference lacks referent\n",                                  // 167
    "Error: subroutine statements and subroutine end statements out of synch\n",          // 168
    "Error: VORNCB_Malloc failure for subRoutines\n",                                     // 169
    "Error: VORNCB_Malloc failure for subRoutineCalls\n",                                 // 170
    "Error: subroutine calls but no subroutines\n",                                       // 171
    "Error: bad subroutine name\n",                                                       // 172
    "Error: VORNCB_Malloc failure for subRoutines[].name\n",                              // 173
    "Error: VORNCB_Malloc failure for subRoutineCalls[].name\n",                          // 174
    "Error: more than one subroutine call for current pattern\n",                         // 175
    "Error: subroutine calls may be followed by no commands or by EXIT\n",                // 176
    "Error: subroutine calls cannot be made from within subroutines\n",                   // 177
    "Error: CALL subroutine name not found\n",                                            // 178
    "Error: RETURN statement within main \n",                                             // 179
    "Error: must have main pattern/action section before first \\SUB \n",                 // 180
    "Error: two subroutines within the same process have the same name\n",                // 181
    "Error: number of user variables > MAX_USER_VARS\n",                                  // 182
    "Error: for PICT, must use quoted string as in \"ncn\"\n",                            // 183
    "Error: for PICT, quoted string must consist only of n/c\n",                          // 184
    "Error: arithmetic operator missing:\n",                                              // 185
    "Error: missing arithmetic operand:\n",                                               // 186
    "Error: unqualified eol class may not be first element of pattern:\n",                // 187
    "Error: end_of_field class may not be qualified:\n",                                  // 188
    "Error: not/float qualifier for end_of_line class is illegal:\n",                     // 189
    "",                                                                                   // 190
    "Error: fixed position arg must be non-zero\n",                                       // 191
    "Error: not qualifier cannot be used with numeric alpha class\n",                     // 192
    "Error: user variable in condition is undefined\n",                                   // 193
    "Error: pattern only positions to newline - no operands specified\n",                 // 194
    "Error: matchKey field len > %d\n",                                                   // 195
    "Error: class immediately follows newline positioning - use '|'\n",                   // 196
    "Error: action references end_of_line_class\n",                                       // 197
    "Error: logical operators within conditions are single & or |\n",                     // 198
    "SEPLIST must follow a STANDARDIZE command",         // kMsgSeplistBeforeProcess
    "STRIPLIST must follow a STANDARDIZE command",       // kMsgStriplistBeforeProcess
    "DELIMITER requires a character",                    // kMsgDelimiterCharacter
    "STANDARDIZE requires a process name",               // kMsgProcessNameMissing
    "output file not specified or error opening it:\n",  // kMsgOutputFileNotOpened
    "VORN_asStanComp: no match-key context given\n",     // kMsgNoMatchKeyContext
    "File name too long: 149 characters at most (AUXOUTFILE: 151)",  // kMsgFileNameTooLong
};

}  // namespace

// Looks a number up in kTexts and gives an empty string for one outside the table, so the caller
// can pass the result to a %s without a test. That covers the -1 that cutCommandLine leaves in
// *errorMessage when a line was cut without trouble. For example, 7 gives "Operand too large",
// while -1 gives "". An empty result does not prove that the number was out of range, since 23 or
// 55 lies inside the table and is empty too. Nor does a text identify its number: 72 and 125 read
// the same, as do 89 and 90, and 129 and 141.
const char *compileMessage(int number) {
  // Both ends need the test because number is a signed int used directly as an index: a negative
  // value would read before the table, and kCompileMessageCount itself is already one past the
  // last entry, so the comparison has to be >= and not >.
  if (number < 0 || number >= kCompileMessageCount) return "";
  // The pointer goes straight to the string literal in the table; nothing is copied. It stays
  // valid for the whole run, and the caller must neither free it nor write through it. The text
  // comes back exactly as stored, which matters because the entries are not uniform: some end in a
  // newline, such as 36, and others do not, such as 39. Whoever prints one has to allow for both
  // forms.
  return kTexts[number];
}

// Prints the text alone, with no line number and no newline of its own, so whether the output line
// is closed depends on the entry. After 50, "error opening processPatternFile:" with its newline,
// the next output starts on a fresh line; after 40 it continues on the same one. The text goes
// through "%s" instead of serving as the format, so a percent sign in it is printed as it stands:
// 195 comes out with its %d unreplaced, and a caller that wants the number filled in has to format
// the text from compileMessage itself. An unknown number adds no characters to the output.
void printCompileMessage(int number) { msgPrint("%s", compileMessage(number)); }

// Prints the first line of text, set in by one blank and closed by exactly one newline, whatever
// ending the text carries. This suits the messages that end in a colon and a newline, where the
// offending line or name is expected to come next. For example, "COPY [1]\r\n", "COPY [1]\n" and
// "COPY [1]" all print as " COPY [1]" and a newline. An empty text still prints the blank and the
// newline. The text must be a terminated string and not null, because it is scanned before
// anything is printed; it is not changed, so a caller can go on using its line buffer.
void printFollowUp(const char *text) {
  // strcspn counts the characters before the first carriage return or newline, or up to the
  // terminator when there is neither, so a last line without an ending is printed in full. For
  // "*A\r\n" the length is 2. Testing for both characters matters for lines with a two-character
  // ending: stopping only at the newline would leave the carriage return in the output. Anything
  // after the first ending is dropped.
  size_t length = std::strcspn(text, "\r\n");
  // The precision in %.*s ends the output after length characters, which avoids copying the text
  // or writing a terminator into the caller's buffer. The cast is required, not cosmetic: the star
  // takes an int from the variable arguments, and a size_t there may have another width, which
  // would upset the reading of the arguments after it.
  msgPrint(" %.*s\n", static_cast<int>(length), text);
}

// Reports a message together with the place in the specification file it belongs to. The place is
// not passed in but taken from the handle, so specLineNumber and specLine must still describe the
// line in question when this is called; once the reader has moved on, the report would point at
// the wrong line. The function only prints: the handle is const, so marking the line as kLineError
// or ending the compilation is left to the caller. The handle itself must not be null. For errors
// in the companion files, whose lines the handle's two fields do not describe, printCompileMessage
// and printFollowUp are the fitting pair.
void reportAtSpecLine(const StanHandle *stan, int number) {
  msgPrint("%s *** LINE %d *** %s\n    %s\n", "*** ERROR ***", stan->specLineNumber,
           compileMessage(number), stan->specLine != nullptr ? stan->specLine : "");
}

}  // namespace vorn
