// The library's texts for its return codes, as the pipelines quote them:
// "text (code N)".
#ifndef VORN_PIPELINE_HOST_CODE_TEXT_H
#define VORN_PIPELINE_HOST_CODE_TEXT_H

#include <cstdint>
#include <string>

namespace vorn::pipeline {

// query is a family's QueryCodeEnum (or one that wraps it).
std::string codeText(void (*query)(int32_t, char *), int32_t code);

}  // namespace vorn::pipeline

#endif
