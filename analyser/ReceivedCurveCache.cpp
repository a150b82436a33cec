/*
 * Turns a list of published filters into one level curve per band, redoing the per-column complex
 * arithmetic only for filters whose stages changed. Update first settles the column grid, then
 * ties each list position to an entry, recomputes stale entries, and finally multiplies the held
 * responses into each band's product and converts that to levels. Entries outlive the list order,
 * so a filter that moves to another position keeps its response. A changed grid makes every held
 * response stale at once.
 */
#include "analyser/ReceivedCurveCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "analyser/FilterCurves.h"
#include "analyser/SpectrumMath.h"

namespace {

bool ActsOnBand(const ChannelFilter& f, int32_t band) { return f.channel == kBothChannels || f.channel == band; }

bool Shown(const ChannelFilter& f) { return f.enabled && (ActsOnBand(f, 0) || ActsOnBand(f, 1)); }

// Bounds the published count, so that loops and comparisons sized by it stay inside the stages
// array.
int32_t StageCount(const ChannelFilter& f) { return std::clamp(f.stageCount, 0, kMaxStages); }

}  // namespace

void ReceivedCurveCache::Reserve(int32_t columns) {
  if (entries_.empty()) {
    entries_.resize(kChannelFilterCapacity);
    entryOf_.assign(kChannelFilterCapacity, -1);
  }
  // The buffers only grow: a narrower view uses the front of each row, and the row stride stays
  // capacity_.
  if (columns <= capacity_) return;
  capacity_ = columns;
  magnitudes_.assign(static_cast<size_t>(kChannelFilterCapacity) * capacity_, 1.0);
  z1_.resize(static_cast<size_t>(capacity_));
  z2_.resize(static_cast<size_t>(capacity_));
  for (std::vector<double>& c : combined_) c.assign(static_cast<size_t>(capacity_), 1.0);
  // A new stride moves every row and the refill wiped them, so Update must rebuild the phasors and
  // mark all entries stale.
  columnsKnown_ = false;
}

// The stages multiplied in the order RemoteFilterMagnitude takes them; the products of several filters then
// differ from its joint product only by rounding (its common power-of-two rescaling changes no ratio).
void ReceivedCurveCache::ComputeEntry(int32_t entry, const ChannelFilter& filter) {
  using C = std::complex<double>;
  Entry& e = entries_[static_cast<size_t>(entry)];
  e.stageCount = StageCount(filter);
  std::memcpy(e.stages, filter.stages, sizeof e.stages);
  e.computed = true;
  double* out = MagnitudeOf(entry);
  for (int32_t j = 0; j < columns_; ++j) {
    const C z1 = z1_[static_cast<size_t>(j)], z2 = z2_[static_cast<size_t>(j)];
    C num(1.0, 0.0), den(1.0, 0.0);
    MultiplyPublishedStages(filter, z1, z2, num, den);
    out[j] = std::abs(num / den);
  }
}

void ReceivedCurveCache::Update(const ChannelFilter* filters, int32_t count, const double* frequencies,
                                int32_t columns, int32_t analysisRate, uint32_t columnsVersion, double* channel0,
                                double* channel1) {
  columns = std::max(columns, 0);
  count = std::clamp(count, 0, kChannelFilterCapacity);
  Reserve(columns);
  if (!columnsKnown_ || columnsVersion != columnsVersion_ || columns != columns_ || analysisRate != rate_) {
    columns_ = columns;
    rate_ = analysisRate;
    columnsVersion_ = columnsVersion;
    columnsKnown_ = true;
    for (int32_t j = 0; j < columns_; ++j) {
      // Radians per sample: 12000 Hz at a rate of 48000 gives w = π/2, so z1 is −i and z2 is −1.
      const double w = 2.0 * std::numbers::pi * (frequencies[j] / analysisRate);
      z1_[static_cast<size_t>(j)] = std::polar(1.0, -w);
      z2_[static_cast<size_t>(j)] = std::polar(1.0, -2.0 * w);
    }
    for (Entry& e : entries_) e.computed = false;
  }

  // Each filter of the list takes back an entry that held its identifier, new ones take free entries; whether an
  // entry's response still holds is decided by its stages alone, so repeated identifiers do no harm.
  for (Entry& e : entries_) e.inUse = false;
  // All matches are claimed before any free entry is handed out. If A and B hold entries 0 and 1
  // and the list becomes C, A, B, C must wait, or it could take the entry A is about to claim.
  for (int32_t i = 0; i < count; ++i) {
    const FilterId& id = filters[i].identifier;
    int32_t found = -1;
    // Last update's entry for this position, tried first because an unchanged order then needs no
    // search; the identifier check rejects an outdated guess.
    const int32_t guess = entryOf_[static_cast<size_t>(i)];
    if (guess >= 0 && !entries_[static_cast<size_t>(guess)].inUse &&
        entries_[static_cast<size_t>(guess)].identifier == id) {
      found = guess;
    }
    for (int32_t k = 0; found < 0 && k < kChannelFilterCapacity; ++k) {
      const Entry& e = entries_[static_cast<size_t>(k)];
      if (!e.inUse && e.computed && e.identifier == id) found = k;
    }
    entryOf_[static_cast<size_t>(i)] = found;
    if (found >= 0) entries_[static_cast<size_t>(found)].inUse = true;
  }
  // Cannot run past the end: count is at most the number of entries, and each filter holds just
  // one.
  int32_t free = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (entryOf_[static_cast<size_t>(i)] >= 0) continue;
    while (entries_[static_cast<size_t>(free)].inUse) ++free;
    Entry& e = entries_[static_cast<size_t>(free)];
    e.inUse = true;
    e.computed = false;
    e.identifier = filters[i].identifier;
    entryOf_[static_cast<size_t>(i)] = free;
  }

  for (int32_t i = 0; i < count; ++i) {
    const ChannelFilter& f = filters[i];
    if (!Shown(f)) continue;
    const int32_t k = entryOf_[static_cast<size_t>(i)];
    const Entry& e = entries_[static_cast<size_t>(k)];
    const int32_t stages = StageCount(f);
    // Only the stages in use are compared, so leftovers in unused slots cause no recomputation.
    if (!e.computed || e.stageCount != stages ||
        std::memcmp(e.stages, f.stages, sizeof(double) * 5 * static_cast<size_t>(stages)) != 0) {
      ComputeEntry(k, f);
    }
  }

  const LevelTables& tables = GetLevelTables();
  double* out[2] = {channel0, channel1};
  for (int32_t band = 0; band < 2; ++band) {
    double* product = combined_[band].data();
    std::fill(product, product + columns_, 1.0);
    for (int32_t i = 0; i < count; ++i) {
      // Whatever passes here also passed Shown, so its row is up to date.
      if (!filters[i].enabled || !ActsOnBand(filters[i], band)) continue;
      const double* m = MagnitudeOf(entryOf_[static_cast<size_t>(i)]);
      for (int32_t j = 0; j < columns_; ++j) product[j] *= m[j];
    }
    for (int32_t j = 0; j < columns_; ++j) {
      if (std::isnan(product[j])) product[j] = 0.0;
      out[band][j] = AmplitudeToLevel(tables, product[j]) * 0.5;
    }
  }
}
