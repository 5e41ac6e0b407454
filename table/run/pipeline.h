#pragma once
// Runs a line-oriented job over an input on several threads with output in
// input order. A BlockReader cuts the input into blocks of whole lines,
// workers process blocks into results of their own, and the calling thread
// writes the results strictly in block order. So a job whose block results
// merge in order gives the same output for every number of workers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "table/run/block_reader.h"

namespace korvin {

struct BlockView {
  std::string_view text;
  long long first_line = 1;
  std::uint64_t index = 0;  // 0 for the first block of the run
  bool waited = false;      // the input waited after it: what is done should be shown
};

struct PipelineOptions {
  int jobs = 1;  // 1: everything on the calling thread, no threads at all
  int blocks_per_worker = 3;
};

enum class PipelineEnd { kInputDone, kStopped };

// The number of results a run keeps at once: the bound on the memory it uses.
std::size_t pipeline_slots(const PipelineOptions& options);

// process(slot, block) fills result slot (0 <= slot < pipeline_slots) on a
// worker; write(slot) takes it on the calling thread, in block order, and
// returns false to stop the run: then the reader and the workers stop
// promptly and kStopped is returned. A slot is reused for a later block only
// after its write. Read errors end the input: see reader.error().
PipelineEnd run_block_pipeline(BlockReader& reader, const PipelineOptions& options,
                               const std::function<void(std::size_t, const BlockView&)>& process,
                               const std::function<bool(std::size_t)>& write);

// The same with a result of type Result per slot. process(block, result) must
// set every part of result: a slot's result still holds an earlier block's,
// so that buffers keep their capacity.
template <class Result, class Process, class Write>
PipelineEnd run_pipeline(BlockReader& reader, const PipelineOptions& options, Process&& process,
                         Write&& write) {
  std::vector<Result> results(pipeline_slots(options));
  return run_block_pipeline(
      reader, options,
      [&](std::size_t slot, const BlockView& block) { process(block, results[slot]); },
      [&](std::size_t slot) -> bool { return write(results[slot]); });
}

// The processors this process may run on (its CPU affinity mask), at least 1.
int available_processors();

}  // namespace korvin
