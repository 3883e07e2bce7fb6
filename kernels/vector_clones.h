// Loops over rows of doubles built twice, for AVX2 and for the baseline, and chosen as the
// program starts (GCC's and clang's function multiversioning): converting 16-bit samples to
// double and dividing take half the time at AVX2's width. A clone computes each element by the
// same IEEE operations in the same order (no fused multiply-add: the build forbids contracting),
// so that both give the same bits.
#pragma once

#if defined(__x86_64__) && !defined(__clang_analyzer__)
#define ZANDREL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZANDREL_VECTOR_CLONES
#endif
