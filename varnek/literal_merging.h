// The best pair of every merge pass as the method reads, plain and slow: every pair of live
// slots scored from distances measured afresh. The varnek_literal program runs it, and the tests
// hold the fast merging (fast_merging.h) against it.
#pragma once

#include "varnek/varnek.h"

namespace varnek {

class LiteralMerging final : public MergeStep {
 public:
  void start(const std::vector<GeneRow>& rows, int sampleCount, const std::vector<ClusterSlot>& slots) override;
  std::optional<MergePass> bestPair(const std::vector<ClusterSlot>& slots) override;
  void merged(int, int, const std::vector<ClusterSlot>&) override {}

 private:
  const std::vector<GeneRow>* rows_ = nullptr;
  int sampleCount_ = 0;
};

}  // namespace varnek
