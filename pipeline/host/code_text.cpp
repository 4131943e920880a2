// Quoting a family's text for a return code.
#include "pipeline/host/code_text.h"

namespace vorn::pipeline {

std::string codeText(void (*query)(int32_t, char *), int32_t code) {
  char text[80] = "";
  query(code, text);
  std::string quoted(text);
  size_t start = quoted.find_first_not_of(" \n");
  size_t end = quoted.find_last_not_of(" \n");
  quoted = start == std::string::npos ? std::string() : quoted.substr(start, end - start + 1);
  return quoted + " (code " + std::to_string(code) + ")";
}

}  // namespace vorn::pipeline
