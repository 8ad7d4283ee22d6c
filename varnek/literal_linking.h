// The nearest other row of every row as the method reads, plain and slow: every row measured
// against every row. The varnek_literal program runs it, and the tests hold the fast linking
// (fast_linking.h) against it.
#pragma once

#include "varnek/varnek.h"

namespace varnek {

class LiteralLinking final : public NeighbourLinking {
 public:
  std::vector<NeighbourLink> link(const std::vector<GeneRow>& rows, int sampleCount) const override;
};

}  // namespace varnek
