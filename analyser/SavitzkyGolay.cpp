/*
 * Turns a half-width into the weights of a least-squares parabola fit. SavitzkyGolayCoefficients
 * fills a 3 × 3 matrix with power sums, LuDecompose3 factors it in place, and LuSolve3 turns the
 * factors into the polynomial that yields the taps. The solver needs the matrix and order of the
 * same decomposition.
 */
#include "analyser/SavitzkyGolay.h"

#include <algorithm>
#include <cmath>

void LuDecompose3(double (&a)[3][3], int32_t (&order)[3]) {
  constexpr double kTiny = 1e-12;
  double scale[3];
  for (int r = 0; r < 3; ++r) {
    double largest = 0.0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(a[r][c]));
    scale[r] = largest > 0.0 ? 1.0 / largest : 1.0;
  }
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < c; ++r) {
      double sum = a[r][c];
      for (int k = 0; k < r; ++k) sum -= a[r][k] * a[k][c];
      a[r][c] = sum;
    }
    double best = -1.0;
    int pivot = c;
    for (int r = c; r < 3; ++r) {
      double sum = a[r][c];
      for (int k = 0; k < c; ++k) sum -= a[r][k] * a[k][c];
      a[r][c] = sum;
      const double merit = scale[r] * std::fabs(sum);
      if (merit > best) {
        best = merit;
        pivot = r;
      }
    }
    if (pivot != c) {
      // The whole row moves, including the multipliers already stored left of the diagonal, so
      // they stay with their row. scale[c] is not read again, hence the one-way copy.
      std::swap(a[pivot], a[c]);
      scale[pivot] = scale[c];
    }
    order[c] = pivot;
    if (std::fabs(a[c][c]) < kTiny) a[c][c] = a[c][c] < 0.0 ? -kTiny : kTiny;
    for (int r = c + 1; r < 3; ++r) a[r][c] /= a[c][c];
  }
}

void LuSolve3(const double (&a)[3][3], const int32_t (&order)[3], double (&b)[3]) {
  for (int r = 0; r < 3; ++r) {
    // order holds successive swaps, not final positions, so b is permuted step by step during the
    // substitution.
    double sum = b[order[r]];
    b[order[r]] = b[r];
    for (int k = 0; k < r; ++k) sum -= a[r][k] * b[k];
    b[r] = sum;
  }
  for (int r = 2; r >= 0; --r) {
    double sum = b[r];
    for (int k = r + 1; k < 3; ++k) sum -= a[r][k] * b[k];
    b[r] = sum / a[r][r];
  }
}

void SavitzkyGolayCoefficients(SmoothingKernel& kernel, int32_t n) {
  n = std::min(n, SmoothingKernel::kMaxHalfWidth);
  if (n == kernel.halfWidth) return;
  kernel.halfWidth = n;
  kernel.taps = 2 * n + 1;
  if (n <= 0) return;
  // The normal equations of a parabola through the points -n … n: sums of powers, summed in single precision.
  float power[5] = {};
  for (int32_t k = -n; k <= n; ++k) {
    for (int p = 0; p < 5; ++p) power[p] += static_cast<float>(std::pow(static_cast<double>(k), p));
  }
  double m[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = power[r + c];
  }
  int32_t order[3];
  LuDecompose3(m, order);
  // Solving for this unit vector gives the fit's value at the centre. For n = 2 the sums are 5, 0,
  // 10, 0, 34, so c is about 17/35, 0, -1/7 and the taps -3/35, 12/35, 17/35, 12/35, -3/35.
  double c[3] = {1.0, 0.0, 0.0};
  LuSolve3(m, order, c);
  for (int32_t j = -n; j <= n; ++j) {
    kernel.tap[static_cast<size_t>(j + n)] = static_cast<float>(c[0]) + static_cast<float>(c[1]) * j +
                                             static_cast<float>(c[2]) * static_cast<float>(j) * j;
  }
}
