/*
 * Finds each gene's nearest centroid with the centroids laid out transposed, so that one vector
 * register holds one sample of several centroids. reassignGenes lays out the means once and picks
 * the sums kernel for the current vector level. It then walks the genes four at a time: the kernel
 * fills one row of squared distances per gene, a lane per cluster, and the nearest cluster is
 * chosen from that row. The AVX kernels split the lanes into rounds of up to four registers. Like
 * the baseline, they round each lane's running sum to single precision after every sample.
 */
#include "korrin/fast_reassign.h"

#include <algorithm>

#include "common/squared_distance.h"
#include "common/squared_distance_lanes.h"
#include "common/vector_level.h"

namespace korrin {

namespace {

using clustering::plusSquaredDifference;
using clustering::VectorLevel;

// The lanes of the means are padded to a whole number of the widest registers; the padding lanes
// hold zero means whose sums are never looked at.
constexpr std::size_t LanesPerRegister512 = 8;
// Four doubles fill a 256-bit register. Since laneCount is a multiple of 8, it is also a multiple
// of 4, so an AVX2 round never covers part of a register.
constexpr std::size_t LanesPerRegister256 = 4;
// Genes measured together, so that each sample of the means is loaded once for all of them and
// their sums overlap in time.
constexpr int GenesTogether = 4;
// Registers of means measured together; more clusters are measured in further rounds.
constexpr int MeanRegistersTogether = 4;

// Value s of cluster c at values[s * laneCount + c].
struct MeansSideBySide {
  std::size_t laneCount = 0;
  std::vector<double> values;
};

MeansSideBySide sideBySide(const std::vector<Centroid>& centroids, int sampleCount) {
  MeansSideBySide means;
  // Example: 10 clusters give (10 + 7) / 8 x 8 = 16 lanes, of which lanes 10 to 15 are padding.
  means.laneCount = (centroids.size() + LanesPerRegister512 - 1) / LanesPerRegister512 * LanesPerRegister512;
  // Zero-filled, so the padding lanes that the kernels load hold defined values.
  means.values.assign(static_cast<std::size_t>(sampleCount) * means.laneCount, 0.0);
  for (std::size_t c = 0; c < centroids.size(); ++c) {
    for (std::size_t s = 0; s < static_cast<std::size_t>(sampleCount); ++s) {
      // Widened to double once here, so every kernel takes differences and squares in double.
      means.values[s * means.laneCount + c] = static_cast<double>(centroids[c][s]);
    }
  }
  return means;
}

// sums[g * laneCount + lane] for the genes g < geneCount and every lane. Plain C++: each lane's
// sum alone, in sample order; a compiler that vectorises it keeps the lanes apart.
void baselineSums(const float* const* genes, int geneCount, const MeansSideBySide& means, int sampleCount,
                  float* sums) {
  for (int g = 0; g < geneCount; ++g) {
    float* out = sums + static_cast<std::size_t>(g) * means.laneCount;
    // The output row is reused from one group of genes to the next, so each gene's sums start
    // again at zero.
    std::fill(out, out + means.laneCount, 0.0f);
    for (int s = 0; s < sampleCount; ++s) {
      const double value = static_cast<double>(genes[g][s]);
      const double* column = means.values.data() + static_cast<std::size_t>(s) * means.laneCount;
      for (std::size_t lane = 0; lane < means.laneCount; ++lane) {
        out[lane] = plusSquaredDifference(out[lane], value, column[lane]);  // rounded to single precision
      }
    }
  }
}

#if defined(__x86_64__)

using clustering::narrowedToSingle;
using clustering::roundedToSingle;

// `Genes` genes against `Registers` registers of means from `column0` on (the lanes of one round).
template <int Genes, int Registers>
__attribute__((target("avx512f"))) void avx512Round(const float* const* genes, const double* column0,
                                                    std::size_t laneCount, int sampleCount, float* sums) {
  // One accumulator per gene and register stays live across the whole sample loop. Each sample's
  // means are thus loaded once and shared by all the genes of the round.
  __m512d sum[Genes][Registers];
  for (int g = 0; g < Genes; ++g) {
    for (int r = 0; r < Registers; ++r) sum[g][r] = _mm512_setzero_pd();
  }
  for (int s = 0; s < sampleCount; ++s) {
    const double* column = column0 + static_cast<std::size_t>(s) * laneCount;
    __m512d mean[Registers];
    for (int r = 0; r < Registers; ++r) mean[r] = _mm512_loadu_pd(column + r * LanesPerRegister512);
    for (int g = 0; g < Genes; ++g) {
      const __m512d value = _mm512_set1_pd(static_cast<double>(genes[g][s]));
      // The rounding is applied after every sample, not once at the end, which keeps each lane on
      // the same running single-precision sum as the baseline.
      for (int r = 0; r < Registers; ++r) sum[g][r] = roundedToSingle(plusSquaredDifference(sum[g][r], value, mean[r]));
    }
  }
  for (int g = 0; g < Genes; ++g) {
    for (int r = 0; r < Registers; ++r) {
      // The eight lanes of a register go to the gene's row of sums as floats, offset by the
      // register's first lane within the round.
      _mm256_storeu_ps(sums + static_cast<std::size_t>(g) * laneCount + r * LanesPerRegister512,
                       narrowedToSingle(sum[g][r]));
    }
  }
}

// The same round as avx512Round with four lanes per register. _mm256_cvtpd_ps turns the four
// rounded sums into floats for a 128-bit store.
template <int Genes, int Registers>
__attribute__((target("avx2"))) void avx2Round(const float* const* genes, const double* column0, std::size_t laneCount,
                                               int sampleCount, float* sums) {
  __m256d sum[Genes][Registers];
  for (int g = 0; g < Genes; ++g) {
    for (int r = 0; r < Registers; ++r) sum[g][r] = _mm256_setzero_pd();
  }
  for (int s = 0; s < sampleCount; ++s) {
    const double* column = column0 + static_cast<std::size_t>(s) * laneCount;
    __m256d mean[Registers];
    for (int r = 0; r < Registers; ++r) mean[r] = _mm256_loadu_pd(column + r * LanesPerRegister256);
    for (int g = 0; g < Genes; ++g) {
      const __m256d value = _mm256_set1_pd(static_cast<double>(genes[g][s]));
      for (int r = 0; r < Registers; ++r) sum[g][r] = roundedToSingle(plusSquaredDifference(sum[g][r], value, mean[r]));
    }
  }
  for (int g = 0; g < Genes; ++g) {
    for (int r = 0; r < Registers; ++r) {
      _mm_storeu_ps(sums + static_cast<std::size_t>(g) * laneCount + r * LanesPerRegister256,
                    _mm256_cvtpd_ps(sum[g][r]));
    }
  }
}

using RoundKernel = void (*)(const float* const*, const double*, std::size_t, int, float*);

// The round kernel of `Level` for `Genes` genes and 1 to MeanRegistersTogether registers.
template <VectorLevel Level, int Genes>
RoundKernel roundKernel(int registers) {
  // if constexpr keeps the AVX-512 table out of the AVX2 instantiation and the other way round.
  // registers must lie in 1 to 4, since it indexes the table at registers - 1.
  if constexpr (Level == VectorLevel::Avx512) {
    static constexpr RoundKernel kernels[] = {avx512Round<Genes, 1>, avx512Round<Genes, 2>, avx512Round<Genes, 3>,
                                              avx512Round<Genes, 4>};
    return kernels[registers - 1];
  } else {
    static constexpr RoundKernel kernels[] = {avx2Round<Genes, 1>, avx2Round<Genes, 2>, avx2Round<Genes, 3>,
                                              avx2Round<Genes, 4>};
    return kernels[registers - 1];
  }
}

// The genes' sums for every lane, in rounds of at most MeanRegistersTogether registers.
template <VectorLevel Level>
void vectorSums(const float* const* genes, int geneCount, const MeansSideBySide& means, int sampleCount, float* sums) {
  const std::size_t lanesPerRegister = Level == VectorLevel::Avx512 ? LanesPerRegister512 : LanesPerRegister256;
  // This division is exact because laneCount is a multiple of 8. Example: 20 clusters give 24
  // lanes, which is 3 AVX-512 registers in one round, or 6 AVX2 registers in rounds of 4 and 2.
  const int registerCount = static_cast<int>(means.laneCount / lanesPerRegister);
  for (int first = 0; first < registerCount; first += MeanRegistersTogether) {
    const int registers = std::min(MeanRegistersTogether, registerCount - first);
    const std::size_t firstLane = static_cast<std::size_t>(first) * lanesPerRegister;
    const double* column0 = means.values.data() + firstLane;
    // A full group of four takes the four-gene kernel, which writes each gene's row at g x
    // laneCount. A short final group is measured one gene at a time, each gene into its own row.
    if (geneCount == GenesTogether) {
      roundKernel<Level, GenesTogether>(registers)(genes, column0, means.laneCount, sampleCount, sums + firstLane);
      continue;
    }
    for (int g = 0; g < geneCount; ++g) {
      roundKernel<Level, 1>(registers)(genes + g, column0, means.laneCount, sampleCount,
                                       sums + static_cast<std::size_t>(g) * means.laneCount + firstLane);
    }
  }
}

#endif

using SumsKernel = void (*)(const float* const* genes, int geneCount, const MeansSideBySide& means, int sampleCount,
                            float* sums);

#if defined(__x86_64__)
// This is the table that forCurrentLevel reads. Off x86-64 every entry is the baseline.
constexpr clustering::LevelForms<SumsKernel> SumsKernels{baselineSums, vectorSums<VectorLevel::Avx2>,
                                                         vectorSums<VectorLevel::Avx512>};
#else
constexpr clustering::LevelForms<SumsKernel> SumsKernels{baselineSums, baselineSums, baselineSums};
#endif

}  // namespace

void FastReassignStep::reassignGenes(const std::vector<GeneRow>& rows, int sampleCount,
                                     const std::vector<Centroid>& centroids, std::vector<int>& membership) const {
  const MeansSideBySide means = sideBySide(centroids, sampleCount);
  // The kernel is picked once per call, from the level held at that moment.
  const SumsKernel measureSums = SumsKernels.forCurrentLevel();
  // Room for four genes' rows of laneCount sums, reused for every group.
  std::vector<float> sums(static_cast<std::size_t>(GenesTogether) * means.laneCount);
  for (std::size_t first = 0; first < rows.size(); first += GenesTogether) {
    // The last group may be short: for example, 10 rows give groups of 4, 4 and 2.
    const int geneCount = static_cast<int>(std::min<std::size_t>(GenesTogether, rows.size() - first));
    // Only the first geneCount entries are set, and only those are passed on to be read.
    const float* genes[GenesTogether];
    for (int g = 0; g < geneCount; ++g) genes[g] = rows[first + static_cast<std::size_t>(g)].values.data();
    measureSums(genes, geneCount, means, sampleCount, sums.data());
    for (int g = 0; g < geneCount; ++g) {
      const float* distances = sums.data() + static_cast<std::size_t>(g) * means.laneCount;
      // The choice starts from cluster 0 and needs at least one centroid. A strict < keeps the
      // lowest cluster among equal sums, and a NaN sum never replaces the best. The padding lanes
      // are never looked at, since c stops at centroids.size().
      int bestCluster = 0;
      float best = distances[0];
      for (std::size_t c = 1; c < centroids.size(); ++c) {
        if (distances[c] < best) {
          best = distances[c];
          bestCluster = static_cast<int>(c);
        }
      }
      membership[first + static_cast<std::size_t>(g)] = bestCluster;
    }
  }
}

}  // namespace korrin
