#pragma once
// Small pieces shared by the software rasteriser's files: the wide-loop attribute and the
// 0..255 blend product.
#include <cstdint>

// The hottest loops of the rasteriser are plain loops the compiler works several pixels at a
// time. On x86-64 Linux with GCC they are also built for AVX2 (eight pixels a step, where the
// baseline's SSE2 does four and lacks 32-bit multiplies); the loader picks the copy the machine
// can run. Every copy gives the same pixels.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__gnu_linux__) && \
    !defined(QB_BASELINE_LOOPS)
#define QB_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define QB_WIDE_LOOP
#endif

namespace qb {

/// x * y / 255, rounded, for 0..255 inputs.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t t = x * y + 128u;
  return (t + (t >> 8)) >> 8;
}

}  // namespace qb
