// The instruction sets that the side-by-side sums are measured with, and the one chooser of
// them for the whole program.
//
// The widest level the processor has is chosen at the first use (AVX-512, AVX2, else the
// x86-64 baseline), so one program runs on every x86-64 machine. Every level gives the same
// bits; tests measure with each one the processor has and expect exactly that.
#pragma once

#include <vector>

namespace clustering {

enum class VectorLevel { Baseline, Avx2, Avx512 };

std::vector<VectorLevel> supportedVectorLevels();
VectorLevel currentVectorLevel();
void useVectorLevel(VectorLevel level);  // for tests; a level the processor lacks is ignored
const char* vectorLevelName(VectorLevel level);

// A kernel written once for each level; `forCurrentLevel` gives the one to run now. Where the
// processor is no x86-64 one, only `baseline` is ever chosen.
template <typename Kernel>
struct LevelForms {
  Kernel baseline;
  Kernel avx2;
  Kernel avx512;

  Kernel forCurrentLevel() const {
    switch (currentVectorLevel()) {
      case VectorLevel::Avx512: return avx512;
      case VectorLevel::Avx2: return avx2;
      case VectorLevel::Baseline: break;
    }
    return baseline;
  }
};

}  // namespace clustering
