/*
 * Decides which instruction set the side-by-side kernels run at. supported asks the processor
 * through the compiler's CPU detection builtins, and chosenLevel holds one level for the whole
 * process, picked at first use as the widest supported one. The public functions list, read, set
 * and name the levels; useVectorLevel overwrites the held level only with a supported one.
 */
#include "common/vector_level.h"

namespace clustering {

namespace {

bool supported(VectorLevel level) {
  if (level == VectorLevel::Baseline) return true;
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (level == VectorLevel::Avx2) return __builtin_cpu_supports("avx2");
  if (level == VectorLevel::Avx512) return __builtin_cpu_supports("avx512f");
#endif
  return false;
}

VectorLevel& chosenLevel() {
  // A function-local static is initialised once, on the first call, and the language makes that
  // start thread-safe; useVectorLevel writes through the returned reference to this same object.
  static VectorLevel chosen = [] {
    VectorLevel widest = VectorLevel::Baseline;
    for (VectorLevel level : {VectorLevel::Avx2, VectorLevel::Avx512}) {
      if (supported(level)) widest = level;
    }
    return widest;
  }();
  return chosen;
}

}  // namespace

std::vector<VectorLevel> supportedVectorLevels() {
  std::vector<VectorLevel> levels;
  for (VectorLevel level : {VectorLevel::Baseline, VectorLevel::Avx2, VectorLevel::Avx512}) {
    if (supported(level)) levels.push_back(level);
  }
  return levels;
}

VectorLevel currentVectorLevel() { return chosenLevel(); }

void useVectorLevel(VectorLevel level) {
  if (supported(level)) chosenLevel() = level;
}

const char* vectorLevelName(VectorLevel level) {
  switch (level) {
    case VectorLevel::Baseline: return "baseline";
    case VectorLevel::Avx2: return "AVX2";
    case VectorLevel::Avx512: return "AVX-512";
  }
  return "?";
}

}  // namespace clustering
