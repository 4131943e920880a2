// The output of a worker in frames, one for each of its blocks of records
// (a frame: its length in eight bytes, then the text of the block's
// records), and the merge of the workers' frames back into the file's
// order: block 0 of worker 0, block 1 of worker 1, and so on round, until
// the worker whose turn it is has no frame left.
#ifndef VORN_PIPELINE_PARALLEL_BLOCK_FRAMES_H
#define VORN_PIPELINE_PARALLEL_BLOCK_FRAMES_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/parallel/record_slice.h"

namespace vorn::pipeline {

class FrameWriter {
 public:
  FrameWriter(FILE *output, RecordSlice slice) : output_(output), slice_(slice) {}

  // Adds the text of the record numbered number (from 1).
  void add(long number, const std::string &text);
  // Writes the last block's frame.
  void finish();

 private:
  void writeFrame();

  FILE *output_;
  RecordSlice slice_;
  long block_ = -1;
  std::string text_;
};

// Reads the frames of the files at paths (one a worker, in the workers'
// order) and hands each block's text to write in the file's order.
void mergeFrames(const std::vector<std::string> &paths, const std::function<void(const std::string &)> &write);

}  // namespace vorn::pipeline

#endif
