// Pixel columns on the logarithmic axis, column levels and the Savitzky–Golay smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyser/SavitzkyGolay.h"
#include "analyser/SpectrumColumns.h"
#include "analyser/SpectrumMath.h"

namespace {

std::vector<double> Axis(int32_t top) {
  std::vector<double> table(kLogFrequencySteps + 1);
  FillLogFrequencyTable(top, table.data());
  return table;
}

TEST(SmoothingKernelTest, TapsOfTheQuadraticFit) {
  const struct {
    int32_t n;
    std::vector<double> taps;
  } cases[] = {
      {1, {0, 1, 0}},
      {2, {-3 / 35.0, 12 / 35.0, 17 / 35.0, 12 / 35.0, -3 / 35.0}},
      {5, {-36 / 429.0, 9 / 429.0, 44 / 429.0, 69 / 429.0, 84 / 429.0, 89 / 429.0, 84 / 429.0, 69 / 429.0, 44 / 429.0,
           9 / 429.0, -36 / 429.0}},
  };
  for (const auto& c : cases) {
    SmoothingKernel kernel;
    SavitzkyGolayCoefficients(kernel, c.n);
    ASSERT_EQ(kernel.taps, 2 * c.n + 1);
    for (size_t t = 0; t < c.taps.size(); ++t) EXPECT_NEAR(kernel.tap[t], c.taps[t], 2e-6) << c.n << " tap " << t;
  }
  // The widest kernel still sums to 1; widths past 30 are held there.
  SmoothingKernel kernel;
  SavitzkyGolayCoefficients(kernel, 99);
  EXPECT_EQ(kernel.halfWidth, 30);
  double sum = 0;
  for (int t = 0; t < kernel.taps; ++t) sum += kernel.tap[static_cast<size_t>(t)];
  EXPECT_NEAR(sum, 1.0, 1e-5);
}

TEST(SmoothingKernelTest, LuSolverSurvivesASingularMatrix) {
  double a[3][3] = {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}};
  int32_t order[3];
  LuDecompose3(a, order);
  double b[3] = {1, 0, 0};
  LuSolve3(a, order, b);
  for (double x : b) EXPECT_TRUE(std::isfinite(x));
  // And solves a regular one.
  double m[3][3] = {{0, 2, 1}, {1, 1, 1}, {4, 0, 3}};  // the first pivot must come from another row
  LuDecompose3(m, order);
  double x[3] = {5, 5, 13};  // solution (1, 1, 3)
  LuSolve3(m, order, x);
  EXPECT_NEAR(x[0], 1, 1e-12);
  EXPECT_NEAR(x[1], 1, 1e-12);
  EXPECT_NEAR(x[2], 3, 1e-12);
}

TEST(SmoothingKernelTest, SmoothingKeepsParabolasAndRepeatsTheEdges) {
  const int32_t count = 40;
  std::vector<double> parabola(count), out(count);
  for (int j = 0; j < count; ++j) parabola[j] = 0.5 + 0.01 * j - 0.0004 * j * j;
  for (const int32_t n : {0, 1, 2, 5, 30}) {
    SmoothingKernel kernel;
    SavitzkyGolayCoefficients(kernel, n);
    SmoothLevels(kernel, parabola.data(), count, out.data());
    for (int j = n; j < count - n; ++j) EXPECT_NEAR(out[j], parabola[j], 1e-5) << n << " column " << j;
  }
  // Edge columns stand in for the columns beyond: a constant stays constant up to the last column, even when the
  // kernel is wider than the view.
  std::vector<double> flat(count, 0.7);
  for (const int32_t n : {5, 30}) {
    SmoothingKernel kernel;
    SavitzkyGolayCoefficients(kernel, n);
    SmoothLevels(kernel, flat.data(), count, out.data());
    for (double x : out) EXPECT_NEAR(x, 0.7, 1e-5);
  }
  // A step: width 0 leaves it, width 1 too (taps 0, 1, 0), width 2 rounds it.
  std::vector<double> step(count, 0.0);
  for (int j = 20; j < count; ++j) step[j] = 1.0;
  for (const int32_t n : {0, 1}) {
    SmoothingKernel kernel;
    SavitzkyGolayCoefficients(kernel, n);
    SmoothLevels(kernel, step.data(), count, out.data());
    EXPECT_EQ(out, step) << n;
  }
  SmoothingKernel kernel;
  SavitzkyGolayCoefficients(kernel, 2);
  SmoothLevels(kernel, step.data(), count, out.data());
  EXPECT_NEAR(out[19], 9 / 35.0, 1e-6);
  EXPECT_NEAR(out[20], 26 / 35.0, 1e-6);
}

TEST(SpectrumColumnsTest, ColumnsOfAThousandPixelView) {
  const std::vector<double> axis = Axis(20000);
  SpectrumColumns columns;
  ASSERT_TRUE(columns.Update(1001, 0.0, 100.0, 16384, 44100, axis.data(), 1));
  ASSERT_EQ(columns.Count(), 1001);
  const double* f = columns.Frequencies();
  EXPECT_NEAR(f[0], 10.0, 1e-9);
  EXPECT_NEAR(f[1000], 20000.0, 1e-6);
  for (int j = 0; j <= 1000; j += 97) EXPECT_NEAR(f[j], 10.0 * std::pow(2000.0, j / 1000.0), 1e-9 * f[j]) << j;
  // The grid frequencies fall on the first column at or above them.
  const struct {
    double frequency;
    int column;
  } grid[] = {{100, 303}, {1000, 606}, {10000, 909}};
  for (const auto& g : grid) {
    EXPECT_LT(f[g.column - 1], g.frequency);
    EXPECT_GE(f[g.column], g.frequency);
  }
  EXPECT_NEAR(f[606], 1000.98, 0.01);
  EXPECT_EQ(columns.FirstBins()[606], 371);
  EXPECT_EQ(columns.FirstBins()[605], 369);
  EXPECT_EQ(columns.FirstBins()[607], 374);
  // Nothing changed, nothing recomputed; a new axis version recomputes.
  EXPECT_FALSE(columns.Update(1001, 0.0, 100.0, 16384, 44100, axis.data(), 1));
  EXPECT_TRUE(columns.Update(1001, 0.0, 100.0, 16384, 44100, axis.data(), 2));
}

TEST(SpectrumColumnsTest, ZoomAndDegenerateWidths) {
  const std::vector<double> axis = Axis(20000);
  SpectrumColumns columns;
  columns.Update(641, 10.0, 100.0, 16384, 44100, axis.data(), 1);
  EXPECT_NEAR(columns.Frequencies()[0], 21.3847, 1e-4);
  // One column: the start of the view, no division by zero.
  columns.Update(1, 10.0, 100.0, 16384, 44100, axis.data(), 1);
  ASSERT_EQ(columns.Count(), 1);
  EXPECT_NEAR(columns.Frequencies()[0], 21.3847, 1e-4);
  EXPECT_EQ(columns.FirstBins()[0], 7);
  // Held to the widest view.
  columns.Update(99999, 0.0, 100.0, 16384, 44100, axis.data(), 1);
  EXPECT_EQ(columns.Count(), SpectrumColumns::kMaxColumns);
}

TEST(SpectrumColumnsTest, LevelsTakeEachColumnsLargestBin) {
  const std::vector<double> axis = Axis(20000);
  SpectrumColumns columns;
  columns.Update(1001, 0.0, 100.0, 16384, 44100, axis.data(), 1);
  const int32_t half = 8192;
  std::vector<double> display(half, 0.0), values(1001), levels(1001);
  // A spike inside the bins of column 900 (which spans several bins), negative noise elsewhere.
  const int32_t* first = columns.FirstBins();
  ASSERT_GT(first[901] - first[900], 2);
  for (double& x : display) x = -1.0;
  display[first[900] + 1] = 0.5;
  columns.Levels(display.data(), half, 1.0, values.data(), levels.data());
  for (int j = 0; j < 1001; ++j) {
    EXPECT_EQ(values[j], j == 900 ? 0.5 : 0.0) << j;  // never below 0
    EXPECT_NEAR(levels[j], j == 900 ? 0.933104 : 0.0, 1e-6) << j;
  }
  // The lane's gain applies before the level: +24 dB on 0 dB reads 114/90.
  display[first[900] + 1] = 1.0;
  columns.Levels(display.data(), half, std::exp(24 * 0.1151292546497), values.data(), levels.data());
  EXPECT_NEAR(levels[900], 1.266635, 1e-6);
}

TEST(SpectrumColumnsTest, ColumnsSharingABinLeanTowardsTheNext) {
  const std::vector<double> axis = Axis(20000);
  SpectrumColumns columns;
  columns.Update(1001, 0.0, 100.0, 4096, 44100, axis.data(), 1);
  const int32_t* first = columns.FirstBins();
  // The low end: long runs of columns on one bin.
  int32_t a = 0;
  while (first[a + 1] != first[a]) ++a;
  int32_t length = 1;
  while (first[a + length] == first[a]) ++length;
  ASSERT_GE(length, 3);
  std::vector<double> display(2048, 0.0), values(1001), levels(1001);
  display[first[a]] = 0.01;          // 0.555060
  display[first[a + length]] = 1.0;  // 1
  columns.Levels(display.data(), 2048, 1.0, values.data(), levels.data());
  for (int32_t m = 0; m < length; ++m) {
    EXPECT_NEAR(levels[a + m], 0.555060 + m * (1.0 - 0.555060) / length, 1e-6) << m;
  }
  EXPECT_DOUBLE_EQ(levels[a + length], 1.0);
  // A run that reaches the last column stays flat: a narrow zoom at the top of a small FFT.
  columns.Update(101, 99.0, 100.0, 128, 44100, axis.data(), 1);
  ASSERT_EQ(columns.FirstBins()[99], columns.FirstBins()[100]);
  std::vector<double> small(64, 0.0);
  for (int k = 0; k < 64; ++k) small[k] = 0.001 * (k + 1);
  columns.Levels(small.data(), 64, 1.0, values.data(), levels.data());
  EXPECT_EQ(levels[99], levels[100]);
}

}  // namespace
