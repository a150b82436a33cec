// Filter design cost: a full rebuild of 100 order-20 BESSEL and LEGEND shelves (the worst change a ZERO LATENCY
// block can take), one redesign, per-model designs, and the response products. References in the same run: the
// same shelves with the plain roots found afresh each time (no per-order cache), and the response products
// without rescaling.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/Filter.h"
#include "dsp/Polynomial.h"

namespace {

constexpr double kRate = 48000.0;

std::vector<Filter> WorstSet() {
  std::vector<Filter> filters(kMaxFilters);
  const int types[] = {kLowShelf, kHighShelf, kWeightedShelf, kBand};
  for (int i = 0; i < kMaxFilters; ++i) {
    const double frequency = 20.0 * std::pow(1000.0, i / double(kMaxFilters));
    const double gain = -60.0 + 96.0 * ((i * 37) % 100) / 99.0;
    filters[i].SetAll(kRate, true, kMaxFilterOrder, i % 2 ? kLegendre : kBessel, types[i % 4], kBothChannels,
                      frequency, 1.5, gain, 0, false, 0, nullptr);
  }
  return filters;
}

// 100 filters, all redesigned: the spike when every copy changes at once.
void BM_FullRebuild(benchmark::State& state) {
  std::vector<Filter> filters = WorstSet();
  for (auto _ : state) {
    for (Filter& f : filters) f.Design();
    benchmark::DoNotOptimize(filters.data());
  }
  state.SetItemsProcessed(state.iterations() * kMaxFilters);
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond);

// One changed filter: the cost a single edit adds once the unchanged copies keep their designs.
void BM_SingleRedesign(benchmark::State& state) {
  std::vector<Filter> filters = WorstSet();
  Filter& f = filters[state.range(0)];
  for (auto _ : state) {
    f.Design();
    benchmark::DoNotOptimize(f.stages);
  }
  state.SetLabel(std::string(f.model == kLegendre ? "LEGEND " : "BESSEL ") + FilterTypeShortName(f.type) + " N20");
}
BENCHMARK(BM_SingleRedesign)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// Reference: the same shelves with the plain roots computed afresh for every design.
void BM_FullRebuildUncachedRoots(benchmark::State& state) {
  std::vector<Filter> filters = WorstSet();
  for (auto _ : state) {
    for (Filter& f : filters) {
      const int N = f.order;
      Complex roots[kMaxPolynomialDegree];
      if (f.model == kBessel) {
        Complex c[kMaxPolynomialDegree + 1];
        BesselPolynomial(N, c);
        FindPolynomialRoots(c, N, roots);
      } else {
        int64_t l[kMaxFilterOrder + 1];
        LegendrePolynomial(N, l);
        Complex p[kMaxPolynomialDegree + 1] = {};
        for (int j = 0; j <= N; ++j) p[2 * j] = (j % 2 ? -1.0 : 1.0) * double(l[j]);
        p[0] += 1.0;
        FindPolynomialRoots(p, 2 * N, roots);
      }
      benchmark::DoNotOptimize(roots);
      f.Design();
    }
    benchmark::DoNotOptimize(filters.data());
  }
  state.SetItemsProcessed(state.iterations() * kMaxFilters);
}
BENCHMARK(BM_FullRebuildUncachedRoots)->Unit(benchmark::kMillisecond);

// One design per model and type at orders 2 and 20; BUTTER HIGH CUT order 2 is the cheapest design there is.
void BM_Design(benchmark::State& state) {
  const int model = int(state.range(0)), type = int(state.range(1)), order = int(state.range(2));
  Filter f;
  f.SetAll(kRate, true, order, model, type, kBothChannels, 1000.0, 2.0, 9.0, 3.0, false, 0, nullptr);
  for (auto _ : state) {
    f.Design();
    benchmark::DoNotOptimize(f.stages);
  }
  static const char* const models[] = {"BUTTER", "CHEBY I", "CHEBY II", "BESSEL", "LEGEND"};
  state.SetLabel(std::string(models[model]) + " " + FilterTypeShortName(type) + " N" + std::to_string(order));
}
BENCHMARK(BM_Design)
    ->ArgsProduct({{kButterworth, kChebyshev1, kChebyshev2, kBessel, kLegendre}, {kHighCut, kLowShelf, kBand}, {2, 20}})
    ->Unit(benchmark::kMicrosecond);

// The response of the designed 100-filter set at one frequency after another; `multiply` folds one filter's
// stages at z^-1 = z1, z^-2 = z2 into num and den.
template <typename Multiply>
void RunResponseProducts(benchmark::State& state, Multiply multiply) {
  std::vector<Filter> filters = WorstSet();
  for (Filter& f : filters) f.Design();
  double f = 0.0001;
  for (auto _ : state) {
    const Complex z1 = std::polar(1.0, -2 * 3.141592653589793 * f), z2 = z1 * z1;
    Complex num(1, 0), den(1, 0);
    for (const Filter& filter : filters) multiply(filter, z1, z2, num, den);
    benchmark::DoNotOptimize(std::abs(num / den));
    f = f < 0.49 ? f * 1.001 : 0.0001;
  }
  state.SetItemsProcessed(state.iterations());
}

// Response of a 100-filter set at one frequency, as the analyser and the FIR kernel build take it.
void BM_ResponseProducts(benchmark::State& state) {
  RunResponseProducts(state, [](const Filter& filter, Complex z1, Complex z2, Complex& num, Complex& den) {
    filter.MultiplyResponse(0, z1, z2, num, den);
  });
}
BENCHMARK(BM_ResponseProducts);

// Reference: the same products without rescaling (which underflow for many of these sets).
void BM_ResponseProductsUnscaled(benchmark::State& state) {
  RunResponseProducts(state, [](const Filter& filter, Complex z1, Complex z2, Complex& num, Complex& den) {
    for (int i = 0; i < filter.stageCount; ++i) {
      const BiquadStage& s = filter.stages[i];
      num *= s.b0 + s.b1 * z1 + s.b2 * z2;
      den *= 1.0 + s.a1 * z1 + s.a2 * z2;
    }
  });
}
BENCHMARK(BM_ResponseProductsUnscaled);

}  // namespace

BENCHMARK_MAIN();
