// Writing and merging the frames of the workers' blocks.
#include "pipeline/parallel/block_frames.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

struct CloseFile {
  // unique_ptr does not call its deleter on a null pointer, so a file that failed to open never
  // reaches fclose.
  void operator()(FILE *file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<FILE, CloseFile>;

[[noreturn]] void failFrames(const std::string &path, const std::string &why) {
  failInput(path + ": a worker's output " + why);
}

}  // namespace

// Records must come in ascending order, since a change of block is what closes a frame. With 256
// records to a block, record 257 is the first of block 1 and writes out the frame of block 0. A
// record without output still needs its call, because a block that got none leaves no frame and
// mergeFrames would lose its turn.
void FrameWriter::add(long number, const std::string &text) {
  long block = slice_.blockOf(number);
  if (block != block_ && block_ >= 0) writeFrame();
  block_ = block;
  text_ += text;
}

void FrameWriter::finish() {
  // A worker that had no records writes nothing, and a second call does nothing.
  if (block_ >= 0) writeFrame();
  block_ = -1;
}

void FrameWriter::writeFrame() {
  uint64_t length = text_.size();
  if (std::fwrite(&length, sizeof length, 1, output_) != 1 || std::fwrite(text_.data(), 1, text_.size(), output_) != text_.size())
    failInput(std::string("cannot write a worker's output: ") + std::strerror(errno));
  text_.clear();
}

void mergeFrames(const std::vector<std::string> &paths, const std::function<void(const std::string &)> &write) {
  std::vector<OpenFile> files;
  for (const std::string &path : paths) {
    files.emplace_back(std::fopen(path.c_str(), "rb"));
    if (!files.back()) failFrames(path, std::string("cannot be read: ") + std::strerror(errno));
  }
  std::string text;
  for (size_t block = 0;; ++block) {
    FILE *file = files[block % files.size()].get();
    uint64_t length = 0;
    // No further length means that the blocks are at an end. With three workers and five blocks,
    // the sixth turn falls to the third file, which has given its only frame.
    if (std::fread(&length, sizeof length, 1, file) != 1) break;
    text.resize(length);
    if (std::fread(text.data(), 1, length, file) != length) failFrames(paths[block % files.size()], "ends within a block");
    write(text);
  }
  // Anything left over would belong after a block that is absent, so the merged order could not be
  // right.
  for (size_t f = 0; f < files.size(); ++f)
    if (std::fgetc(files[f].get()) != EOF) failFrames(paths[f], "holds blocks past the end of the file");
}

}  // namespace vorn::pipeline
