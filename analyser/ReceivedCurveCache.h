#pragma once
// The curve of another instance's published filters, kept per filter: each filter's |H| over the columns is
// held with the coefficients and columns it came from, so a list in which one filter moved recomputes that filter
// alone and multiplies it with the held others. Editor thread only; it allocates on the first update and when the
// columns grow past what it holds, never on an update at a width it has seen.
#include <complex>
#include <cstdint>
#include <vector>

#include "vocab/SendChannel.h"

class ReceivedCurveCache {
public:
  // Brings the curve up to date with `count` published filters over `columns` columns (frequencies in Hz,
  // analysisRate the rate they are read at; columnsVersion moves whenever the frequencies do) and writes
  // AmplitudeToLevel(|H|) × 0.5 of band 0 into channel0 and of band 1 into channel1, as RemoteCurveValues does.
  void Update(const ChannelFilter* filters, int32_t count, const double* frequencies, int32_t columns,
              int32_t analysisRate, uint32_t columnsVersion, double* channel0, double* channel1);

  // |H| per column of band 0 or 1 as the last update combined it (RemoteFilterMagnitude of that band).
  const double* Magnitudes(int32_t band) const { return combined_[band == 1 ? 1 : 0].data(); }

private:
  // One filter's response and what it was computed from; the stages are compared bit for bit.
  struct Entry {
    FilterId identifier;
    int32_t stageCount = 0;
    double stages[kMaxStages][5] = {};
    bool inUse = false;     // held for a filter of the current list
    bool computed = false;  // magnitude holds the response of the stages above over the current columns
  };

  void Reserve(int32_t columns);
  void ComputeEntry(int32_t entry, const ChannelFilter& filter);
  double* MagnitudeOf(int32_t entry) { return magnitudes_.data() + static_cast<size_t>(entry) * capacity_; }

  std::vector<Entry> entries_;
  std::vector<int32_t> entryOf_;           // list position -> entry
  std::vector<double> magnitudes_;         // kChannelFilterCapacity rows of capacity_ columns
  std::vector<std::complex<double>> z1_, z2_;  // e^(-j2πx), e^(-j4πx) per column
  std::vector<double> combined_[2];
  int32_t capacity_ = 0;
  int32_t columns_ = 0;
  int32_t rate_ = 0;
  uint32_t columnsVersion_ = 0;
  bool columnsKnown_ = false;
};
