#pragma once
// The quadratic Savitzky–Golay smoothing of the analyser's column levels: the taps that give the centre value
// of the least-squares parabola through 2n + 1 neighbouring columns. Editor thread; no allocation.
#include <array>
#include <cstdint>

struct SmoothingKernel {
  static constexpr int32_t kMaxHalfWidth = 30;  // "Smooth width" is 0 … 30
  int32_t halfWidth = -1;                       // -1 until the first design
  int32_t taps = 0;                             // 2n + 1
  std::array<float, 2 * kMaxHalfWidth + 1> tap{};
};

// Designs the kernel for half-width n (held to 30). Nothing changes when n is the kernel's half-width already;
// n <= 0 leaves a kernel that does not smooth.
void SavitzkyGolayCoefficients(SmoothingKernel& kernel, int32_t n);

// Crout LU decomposition of a 3 × 3 matrix in place, with partial pivoting on rows scaled by their largest
// element; order receives the row permutation. A pivot below 1e-12 in magnitude is taken as 1e-12, so a
// singular matrix still gives finite numbers.
void LuDecompose3(double (&a)[3][3], int32_t (&order)[3]);
// Solves a·x = b in place of b with the decomposition above.
void LuSolve3(const double (&a)[3][3], const int32_t (&order)[3], double (&b)[3]);
