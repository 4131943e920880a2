// The names that pattern files refer to: match-key fields of the
// processes' dictionaries and the handle's user variables.
#include <cstring>

#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {

int findFieldProcess(StanHandle *stan, const char *field) {
  char value[kFieldLengthMax + 1];
  for (int p = 0; processExists(stan, p); ++p) {
    if (stan->processDictName[p] == nullptr) continue;
    if (mkGet(stan->mkContext, stan->processDictName[p], field, value) == 0) return p;
  }
  return -1;
}

int findUserVar(const StanHandle *stan, const char *name) {
  for (int i = 0; i < stan->userVars.count; ++i) {
    if (std::strcmp(stan->userVars.names[i], name) == 0) return i;
  }
  return -1;
}

bool defineUserVar(StanHandle *stan, const char *name) {
  UserVariables &vars = stan->userVars;
  // The table holds at most kMaxUserVars - 1 names. Duplicates are not looked for here, and
  // findUserVar would return the earlier entry.
  if (vars.count + 1 >= kMaxUserVars) return false;
  copyText(vars.names[vars.count], kUserVarNameSize, name);
  vars.values[vars.count][0] = '\0';
  ++vars.count;
  return true;
}

}  // namespace vorn
