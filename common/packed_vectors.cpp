/*
 * Measures squared distances from queries to the vectors of a PackedVectors, through kernel tables
 * that hold a plain, an AVX2 and an AVX-512 form; forCurrentLevel picks one on each call. measure
 * walks the blocks that cover [first, last) four at a time into a local buffer and copies out only
 * the wanted entries, and measureTile does the same for up to four queries at once. The
 * constructor lays out zeroed, aligned whole blocks, and assign keeps per-vector and per-block
 * counts of non-finite vectors, which decide whether a bounded sum may stop early. cappedRoots
 * turns sums into capped roots in place.
 */
#include "common/packed_vectors.h"

#include <cmath>
#include <cstring>
#include <new>

#include "common/squared_distance_lanes.h"

namespace clustering {

namespace {

// The aligned loads _mm512_load_pd (64 bytes) and _mm256_load_pd (32 bytes) need this. A block is
// sampleCount * 8 doubles, a multiple of 64 bytes, so every block and every sample row in it
// starts on 64 bytes, and the upper half at +4 starts on 32.
constexpr std::size_t Alignment = 64;  // one block sample: eight doubles, one cache line
constexpr int Lanes = PackedVectors::Lanes;
// How often a bounded sum looks whether every lane of its group has passed the bound.
constexpr int SamplesBetweenBoundChecks = 8;

// Sums the blocks [firstBlock, firstBlock + Group) into sums[(b - firstBlock) * Lanes + lane].
// With `mayStop`, the group is left at a check once every one of its lanes lies above `bound`.
using GroupKernel = void (*)(const double* query, const double* firstBlockValues, std::size_t blockSize,
                             int sampleCount, int groupBlocks, bool mayStop, double bound, double* sums);

// Plain C++: each lane's sum alone, in sample order. Any compiler vectorising it keeps the lanes
// apart, so it stays exact.
void baselineGroup(const double* query, const double* blocks, std::size_t blockSize, int sampleCount,
                   int groupBlocks, bool mayStop, double bound, double* sums) {
  // Each block stops on its own here: the break leaves only this block's sample loop, and the next
  // block starts from zero. All eight lanes must pass, the unused lanes of a last block included.
  for (int b = 0; b < groupBlocks; ++b) {
    const double* block = blocks + static_cast<std::size_t>(b) * blockSize;
    double lane[Lanes] = {};
    for (int s = 0; s < sampleCount; ++s) {
      const double q = query[s];
      const double* values = block + static_cast<std::size_t>(s) * Lanes;
      for (int k = 0; k < Lanes; ++k) lane[k] = plusSquaredDifference(lane[k], values[k], q);
      if (mayStop && (s + 1) % SamplesBetweenBoundChecks == 0) {
        bool allAbove = true;
        for (int k = 0; k < Lanes; ++k) allAbove = allAbove && lane[k] > bound;
        if (allAbove) break;
      }
    }
    // Lane k of block b lands at sums[b * Lanes + k], the layout that measure reads back.
    std::memcpy(sums + static_cast<std::size_t>(b) * Lanes, lane, sizeof lane);
  }
}

// A negative value gives a root that is not a number. The comparison is then false, so the result
// is `cap`, the same as the SIMD minimum gives.
void baselineCappedRoots(double* values, std::size_t count, double cap) {
  for (std::size_t k = 0; k < count; ++k) {
    const double root = std::sqrt(values[k]);
    values[k] = root < cap ? root : cap;
  }
}

#if defined(__x86_64__)

// Four blocks side by side, one register each, so that the additions of four sums overlap.
template <int Group>
__attribute__((target("avx512f"))) void avx512Blocks(const double* query, const double* blocks,
                                                     std::size_t blockSize, int sampleCount, bool mayStop,
                                                     double bound, double* sums) {
  // One accumulator per block. The break ends the sample loop for the whole group, so it needs all
  // Group * 8 lanes above the bound. The ordered compare counts a lane that is not a number as not
  // above.
  __m512d sum[Group];
  for (int g = 0; g < Group; ++g) sum[g] = _mm512_setzero_pd();
  const __m512d limit = _mm512_set1_pd(bound);
  for (int s = 0; s < sampleCount; ++s) {
    const __m512d q = _mm512_set1_pd(query[s]);
    for (int g = 0; g < Group; ++g) {
      const __m512d values =
          _mm512_load_pd(blocks + static_cast<std::size_t>(g) * blockSize + static_cast<std::size_t>(s) * Lanes);
      sum[g] = plusSquaredDifference(sum[g], values, q);
    }
    if (mayStop && (s + 1) % SamplesBetweenBoundChecks == 0) {
      bool allAbove = true;
      for (int g = 0; g < Group; ++g) allAbove = allAbove && _mm512_cmp_pd_mask(sum[g], limit, _CMP_GT_OQ) == 0xFF;
      if (allAbove) break;
    }
  }
  for (int g = 0; g < Group; ++g) _mm512_storeu_pd(sums + static_cast<std::size_t>(g) * Lanes, sum[g]);
}

// measure passes 1 to 4 blocks, so the default case takes the single block.
__attribute__((target("avx512f"))) void avx512Group(const double* query, const double* blocks, std::size_t blockSize,
                                                    int sampleCount, int groupBlocks, bool mayStop, double bound,
                                                    double* sums) {
  switch (groupBlocks) {
    case 4: avx512Blocks<4>(query, blocks, blockSize, sampleCount, mayStop, bound, sums); break;
    case 3: avx512Blocks<3>(query, blocks, blockSize, sampleCount, mayStop, bound, sums); break;
    case 2: avx512Blocks<2>(query, blocks, blockSize, sampleCount, mayStop, bound, sums); break;
    default: avx512Blocks<1>(query, blocks, blockSize, sampleCount, mayStop, bound, sums); break;
  }
}

// A block is two registers of four lanes; two blocks side by side give four sums in flight.
template <int Group>
__attribute__((target("avx2"))) void avx2Blocks(const double* query, const double* blocks, std::size_t blockSize,
                                                int sampleCount, bool mayStop, double bound, double* sums) {
  // sum[g] covers block g / 2, lanes 0–3 when g is even and 4–7 when it is odd. Storing them at g
  // * 4 gives the same sums[b * Lanes + lane] layout as the other kernels.
  __m256d sum[2 * Group];
  for (int g = 0; g < 2 * Group; ++g) sum[g] = _mm256_setzero_pd();
  const __m256d limit = _mm256_set1_pd(bound);
  for (int s = 0; s < sampleCount; ++s) {
    const __m256d q = _mm256_set1_pd(query[s]);
    for (int g = 0; g < 2 * Group; ++g) {
      const double* values =
          blocks + static_cast<std::size_t>(g / 2) * blockSize + static_cast<std::size_t>(s) * Lanes + (g % 2) * 4;
      sum[g] = plusSquaredDifference(sum[g], _mm256_load_pd(values), q);
    }
    if (mayStop && (s + 1) % SamplesBetweenBoundChecks == 0) {
      bool allAbove = true;
      for (int g = 0; g < 2 * Group; ++g) {
        allAbove = allAbove && _mm256_movemask_pd(_mm256_cmp_pd(sum[g], limit, _CMP_GT_OQ)) == 0xF;
      }
      if (allAbove) break;
    }
  }
  for (int g = 0; g < 2 * Group; ++g) _mm256_storeu_pd(sums + static_cast<std::size_t>(g) * 4, sum[g]);
}

// Blocks are taken in pairs, each pair checking its own bound. For example, 3 blocks give a pair
// at b = 0 and then a single block at b = 2.
__attribute__((target("avx2"))) void avx2Group(const double* query, const double* blocks, std::size_t blockSize,
                                               int sampleCount, int groupBlocks, bool mayStop, double bound,
                                               double* sums) {
  for (int b = 0; b < groupBlocks; b += 2) {
    const double* first = blocks + static_cast<std::size_t>(b) * blockSize;
    double* out = sums + static_cast<std::size_t>(b) * Lanes;
    if (groupBlocks - b >= 2) {
      avx2Blocks<2>(query, first, blockSize, sampleCount, mayStop, bound, out);
    } else {
      avx2Blocks<1>(query, first, blockSize, sampleCount, mayStop, bound, out);
    }
  }
}

// Several queries against one or two blocks: each block sample is loaded once for all of them,
// which spares the memory traffic when the vectors do not fit the processor's caches.
template <int Queries, int Blocks>
__attribute__((target("avx512f"))) void avx512Tile(const double* const* queries, const double* blocks,
                                                   std::size_t blockSize, int sampleCount, double* sums,
                                                   std::size_t stride) {
  // No bound here: every sum is full. Query q's blocks go to sums[q * stride + b * Lanes], and
  // each block sample is loaded once for all the queries.
  __m512d sum[Queries][Blocks];
  for (int q = 0; q < Queries; ++q) {
    for (int b = 0; b < Blocks; ++b) sum[q][b] = _mm512_setzero_pd();
  }
  for (int s = 0; s < sampleCount; ++s) {
    __m512d values[Blocks];
    for (int b = 0; b < Blocks; ++b) {
      values[b] = _mm512_load_pd(blocks + static_cast<std::size_t>(b) * blockSize + static_cast<std::size_t>(s) * Lanes);
    }
    for (int q = 0; q < Queries; ++q) {
      const __m512d query = _mm512_set1_pd(queries[q][s]);
      for (int b = 0; b < Blocks; ++b) sum[q][b] = plusSquaredDifference(sum[q][b], values[b], query);
    }
  }
  for (int q = 0; q < Queries; ++q) {
    for (int b = 0; b < Blocks; ++b) _mm512_storeu_pd(sums + q * stride + static_cast<std::size_t>(b) * Lanes, sum[q][b]);
  }
}

// One block, loaded as a lower and an upper half of four lanes for each sample. Both halves are
// used by every query before the next sample.
template <int Queries>
__attribute__((target("avx2"))) void avx2Tile(const double* const* queries, const double* block, int sampleCount,
                                              double* sums, std::size_t stride) {
  __m256d sum[Queries][2];
  for (int q = 0; q < Queries; ++q) sum[q][0] = sum[q][1] = _mm256_setzero_pd();
  for (int s = 0; s < sampleCount; ++s) {
    const __m256d low = _mm256_load_pd(block + static_cast<std::size_t>(s) * Lanes);
    const __m256d high = _mm256_load_pd(block + static_cast<std::size_t>(s) * Lanes + 4);
    for (int q = 0; q < Queries; ++q) {
      const __m256d query = _mm256_set1_pd(queries[q][s]);
      sum[q][0] = plusSquaredDifference(sum[q][0], low, query);
      sum[q][1] = plusSquaredDifference(sum[q][1], high, query);
    }
  }
  for (int q = 0; q < Queries; ++q) {
    _mm256_storeu_pd(sums + q * stride, sum[q][0]);
    _mm256_storeu_pd(sums + q * stride + 4, sum[q][1]);
  }
}

// The tile kernels for one to four queries, against one block or two.
template <int Blocks>
__attribute__((target("avx512f"))) void avx512TileFor(int queryCount, const double* const* queries,
                                                      const double* blocks, std::size_t blockSize, int sampleCount,
                                                      double* sums, std::size_t stride) {
  // Callers pass 1 to 4 queries, so the default case is the single query.
  switch (queryCount) {
    case 4: avx512Tile<4, Blocks>(queries, blocks, blockSize, sampleCount, sums, stride); break;
    case 3: avx512Tile<3, Blocks>(queries, blocks, blockSize, sampleCount, sums, stride); break;
    case 2: avx512Tile<2, Blocks>(queries, blocks, blockSize, sampleCount, sums, stride); break;
    default: avx512Tile<1, Blocks>(queries, blocks, blockSize, sampleCount, sums, stride); break;
  }
}

__attribute__((target("avx512f"))) void avx512Tiles(int queryCount, const double* const* queries,
                                                    const double* blocks, std::size_t blockSize, int sampleCount,
                                                    int blockCount, double* sums, std::size_t stride) {
  // measureTile passes 1 or 2 blocks here, the most that the AVX-512 TileForm allows.
  if (blockCount == 2) {
    avx512TileFor<2>(queryCount, queries, blocks, blockSize, sampleCount, sums, stride);
  } else {
    avx512TileFor<1>(queryCount, queries, blocks, blockSize, sampleCount, sums, stride);
  }
}

// One block at a time.
__attribute__((target("avx2"))) void avx2Tiles(int queryCount, const double* const* queries, const double* block,
                                               std::size_t, int sampleCount, int, double* sums, std::size_t stride) {
  // The block size and block count are unused because the AVX2 TileForm takes one block per call.
  switch (queryCount) {
    case 4: avx2Tile<4>(queries, block, sampleCount, sums, stride); break;
    case 3: avx2Tile<3>(queries, block, sampleCount, sums, stride); break;
    case 2: avx2Tile<2>(queries, block, sampleCount, sums, stride); break;
    default: avx2Tile<1>(queries, block, sampleCount, sums, stride); break;
  }
}

// The minimum takes its second operand when the first is not a number, so a root that is not a
// number gives `cap`.
// (The zero-masked forms with every lane set, since GCC 12 takes the plain ones' undefined
// pass-through for an uninitialised value.)
__attribute__((target("avx512f"))) void avx512CappedRoots(double* values, std::size_t count, double cap) {
  // Full groups of eight go through unmasked.
  const __m512d limit = _mm512_set1_pd(cap);
  constexpr __mmask8 All = 0xFF;
  std::size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    _mm512_storeu_pd(values + k, _mm512_maskz_min_pd(All, _mm512_maskz_sqrt_pd(All, _mm512_loadu_pd(values + k)), limit));
  }
  if (k < count) {
    // 1 to 7 values remain. With 3 left, the mask is (1 << 3) - 1 = 0b111. The masked load zeroes
    // the other lanes, and the masked store writes only these three.
    const __mmask8 rest = static_cast<__mmask8>((1u << (count - k)) - 1);
    const __m512d root = _mm512_maskz_sqrt_pd(All, _mm512_maskz_loadu_pd(rest, values + k));
    _mm512_mask_storeu_pd(values + k, rest, _mm512_maskz_min_pd(All, root, limit));
  }
}

// The remainder falls to the plain loop. For example, count 10 gives two groups of four, then 2
// plain values.
__attribute__((target("avx2"))) void avx2CappedRoots(double* values, std::size_t count, double cap) {
  const __m256d limit = _mm256_set1_pd(cap);
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) _mm256_storeu_pd(values + k, _mm256_min_pd(_mm256_sqrt_pd(_mm256_loadu_pd(values + k)), limit));
  baselineCappedRoots(values + k, count - k, cap);
}

#endif

// Several queries against `blockCount` blocks (at most the level's TileForm::blocks):
// sums[q * stride + (b - first block) * Lanes + lane].
using TileKernel = void (*)(int queryCount, const double* const* queries, const double* blocks, std::size_t blockSize,
                            int sampleCount, int blockCount, double* sums, std::size_t stride);

// Each query is summed in full through the plain group kernel. This form's TileForm allows one
// block per call.
void baselineTiles(int queryCount, const double* const* queries, const double* blocks, std::size_t blockSize,
                   int sampleCount, int blockCount, double* sums, std::size_t stride) {
  for (int q = 0; q < queryCount; ++q) {
    baselineGroup(queries[q], blocks, blockSize, sampleCount, blockCount, false, 0.0, sums + q * stride);
  }
}

// The tile kernel of a level, with how many blocks one call may take. measureTile steps by
// `blocks` and sizes its buffer for two.
struct TileForm {
  TileKernel kernel;
  int blocks;  // blocks that one call takes at the most
};

using RootsKernel = void (*)(double* values, std::size_t count, double cap);

#if defined(__x86_64__)
// Three forms for each table, one per level.
constexpr LevelForms<GroupKernel> GroupKernels{baselineGroup, avx2Group, avx512Group};
constexpr LevelForms<TileForm> TileForms{{baselineTiles, 1}, {avx2Tiles, 1}, {avx512Tiles, 2}};
constexpr LevelForms<RootsKernel> RootsKernels{baselineCappedRoots, avx2CappedRoots, avx512CappedRoots};
#else
// Without x86-64 every level uses the plain kernels.
constexpr LevelForms<GroupKernel> GroupKernels{baselineGroup, baselineGroup, baselineGroup};
constexpr LevelForms<TileForm> TileForms{{baselineTiles, 1}, {baselineTiles, 1}, {baselineTiles, 1}};
constexpr LevelForms<RootsKernel> RootsKernels{baselineCappedRoots, baselineCappedRoots, baselineCappedRoots};
#endif

// Sets the size of measure's buffer (4 * Lanes sums) and the most blocks a group kernel is given.
constexpr int GroupBlocks = 4;

// Example: first = 5, last = 30 gives blocks 0 to 3 (lastBlock = 29 / 8). That is one group
// covering vectors 0–31, from = 5 and to = 30, so out[0..24] = sums[5..29]. Early stopping needs
// mayStopAtAll and every block of the group to be finite.
void measure(const double* query, bool mayStopAtAll, const PackedVectors& vectors, int first, int last, double bound,
             double* out) {
  // An empty range returns here, before a block is measured or `out` is written.
  if (first >= last) return;
  const GroupKernel kernel = GroupKernels.forCurrentLevel();
  const std::size_t blockSize = static_cast<std::size_t>(vectors.sampleCount()) * Lanes;
  const int lastBlock = (last - 1) / Lanes;
  double sums[GroupBlocks * Lanes];
  for (int block = first / Lanes; block <= lastBlock; block += GroupBlocks) {
    const int groupBlocks = lastBlock - block + 1 < GroupBlocks ? lastBlock - block + 1 : GroupBlocks;
    bool mayStop = mayStopAtAll;
    for (int b = 0; b < groupBlocks && mayStop; ++b) mayStop = vectors.blockFinite(block + b);
    kernel(query, vectors.block(block), blockSize, vectors.sampleCount(), groupBlocks, mayStop, bound, sums);
    const int groupFirst = block * Lanes;
    const int from = first > groupFirst ? first : groupFirst;
    const int to = last < groupFirst + groupBlocks * Lanes ? last : groupFirst + groupBlocks * Lanes;
    for (int k = from; k < to; ++k) out[k - first] = sums[k - groupFirst];
  }
}

// The most queries a tile kernel takes.
constexpr int TileQueries = 4;

// Up to TileQueries queries against the blocks of [first, last), as many blocks at a time as the
// level's tile kernel takes.
void measureTile(const double* const* queries, int queryCount, const PackedVectors& vectors, int first, int last,
                 double* out, std::size_t outStride) {
  // Each query's sums sit 2 * Lanes apart in the local buffer, room for the two blocks an AVX-512
  // tile writes. This has no empty-range check of its own: squaredDistancesMany makes it.
  const TileForm tile = TileForms.forCurrentLevel();
  const std::size_t blockSize = static_cast<std::size_t>(vectors.sampleCount()) * Lanes;
  const int lastBlock = (last - 1) / Lanes;
  constexpr std::size_t Stride = 2 * Lanes;
  double sums[TileQueries * Stride];
  for (int block = first / Lanes; block <= lastBlock; block += tile.blocks) {
    const int blocks = lastBlock - block + 1 < tile.blocks ? lastBlock - block + 1 : tile.blocks;
    tile.kernel(queryCount, queries, vectors.block(block), blockSize, vectors.sampleCount(), blocks, sums, Stride);
    const int tileFirst = block * Lanes;
    const int from = first > tileFirst ? first : tileFirst;
    const int to = last < tileFirst + blocks * Lanes ? last : tileFirst + blocks * Lanes;
    for (int q = 0; q < queryCount; ++q) {
      for (int k = from; k < to; ++k) out[q * outStride + static_cast<std::size_t>(k - first)] = sums[q * Stride + static_cast<std::size_t>(k - tileFirst)];
    }
  }
}

}  // namespace

// Queries are split into chunks of four. For example, 10 queries give chunks of 4, 4 and 2, with
// chunk q writing from out + q * outStride.
void squaredDistancesMany(const double* const* queries, int queryCount, const PackedVectors& vectors, int first,
                          int last, double* out, std::size_t outStride) {
  if (first >= last) return;
  for (int q = 0; q < queryCount; q += TileQueries) {
    const int count = queryCount - q < TileQueries ? queryCount - q : TileQueries;
    measureTile(queries + q, count, vectors, first, last, out + static_cast<std::size_t>(q) * outStride, outStride);
  }
}

// Pairs with the aligned operator new[] of the constructor. The alignment must be the same one.
void PackedVectors::AlignedDelete::operator()(double* values) const {
  ::operator delete[](values, std::align_val_t(Alignment));
}

// Example: capacity 10 with 3 samples gives 2 blocks of 24 doubles, so 48. A capacity or sample
// count of zero still allocates one double so the pointer is set. Zeroing keeps the unused lanes
// finite, so they can be measured.
PackedVectors::PackedVectors(int capacity, int sampleCount)
    : sampleCount_(sampleCount),
      nonFinite_(static_cast<std::size_t>(capacity), 0),
      nonFinitePerBlock_(static_cast<std::size_t>((capacity + Lanes - 1) / Lanes), 0) {
  // Whole blocks, so that the last block's unused lanes can be measured like the others.
  const std::size_t count =
      static_cast<std::size_t>((capacity + Lanes - 1) / Lanes) * static_cast<std::size_t>(blockSize());
  const std::size_t allocated = count > 0 ? count : 1;
  values_.reset(static_cast<double*>(::operator new[](allocated * sizeof(double), std::align_val_t(Alignment))));
  std::memset(values_.get(), 0, allocated * sizeof(double));
}

// Writes sample s of the vector into its lane of the block. Then the block count changes by the
// new flag minus the old one. For example, refilling a non-finite vector with finite values
// subtracts 1, so the count stays the number of non-finite vectors in the block.
void PackedVectors::assign(int index, const double* values) {
  for (int s = 0; s < sampleCount_; ++s) values_[offset(index, s)] = values[s];
  const char nonFinite = allFinite(values, sampleCount_) ? 0 : 1;
  char& kept = nonFinite_[static_cast<std::size_t>(index)];
  nonFinitePerBlock_[static_cast<std::size_t>(index / Lanes)] += nonFinite - kept;
  kept = nonFinite;
}

// mayStop is false, so the bound is ignored and every sum is full.
void squaredDistances(const double* query, const PackedVectors& vectors, int first, int last, double* out) {
  measure(query, false, vectors, first, last, 0.0, out);
}

// Early stopping also needs every block of a group to be finite, which measure checks.
void squaredDistancesBounded(const double* query, bool queryFinite, const PackedVectors& vectors, int first, int last,
                             double bound, double* out) {
  measure(query, queryFinite, vectors, first, last, bound, out);
}

// The level is looked up on each call.
void cappedRoots(double* values, std::size_t count, double cap) {
  RootsKernels.forCurrentLevel()(values, count, cap);
}

}  // namespace clustering
