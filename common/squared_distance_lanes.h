// The step of the distance rule (squared_distance.h) on registers of several sums at once, for
// the kernels that measure side by side. Each lane is a sum of its own, so every lane's bits are
// those of the scalar step; the kernels that use these are compiled for the level they name.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

namespace clustering {

// sum + (a - b)^2 in each lane, each operation rounded to double.
__attribute__((target("avx2"))) inline __m256d plusSquaredDifference(__m256d sum, __m256d a, __m256d b) {
  const __m256d difference = _mm256_sub_pd(a, b);
  return _mm256_add_pd(sum, _mm256_mul_pd(difference, difference));
}

__attribute__((target("avx512f"))) inline __m512d plusSquaredDifference(__m512d sum, __m512d a, __m512d b) {
  const __m512d difference = _mm512_sub_pd(a, b);
  return _mm512_add_pd(sum, _mm512_mul_pd(difference, difference));
}

// Each lane rounded to single precision and held in double again: the single-precision step is
// roundedToSingle(plusSquaredDifference(sum, a, b)), as its scalar form is.
__attribute__((target("avx2"))) inline __m256d roundedToSingle(__m256d sums) {
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(sums));
}

// (The zero-masked conversions with every lane selected convert as the plain ones do; GCC 12
// takes the plain ones' unused placeholder for an uninitialised value.)
__attribute__((target("avx512f"))) inline __m256 narrowedToSingle(__m512d sums) {
  return _mm512_maskz_cvtpd_ps(0xFF, sums);
}

__attribute__((target("avx512f"))) inline __m512d roundedToSingle(__m512d sums) {
  return _mm512_maskz_cvtps_pd(0xFF, narrowedToSingle(sums));
}

}  // namespace clustering

#endif
