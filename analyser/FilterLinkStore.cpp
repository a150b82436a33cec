/*
 * Finds link group members by linear search, on which membership tests, group lookup and unlinking
 * all rest.
 */
#include "analyser/FilterLinkStore.h"

bool FilterLinkGroup::Holds(const FilterId& id) const { return IndexOf(id) >= 0; }

int32_t FilterLinkGroup::IndexOf(const FilterId& id) const {
  // The second bound keeps the scan inside the array even when count exceeds the capacity.
  for (int32_t i = 0; i < count && i < kCapacity; ++i) {
    if (ids[static_cast<size_t>(i)] == id) return i;
  }
  return -1;
}

void FilterLinkGroup::Append(const FilterId& id) {
  if (!HasRoom() || id.IsZero()) return;
  ids[static_cast<size_t>(count++)] = id;
}

int32_t FilterLinkStore::GroupOf(const FilterId& id) const {
  if (id.IsZero()) return -1;
  int32_t found = -1;
  for (int32_t g = 0; g < kGroups; ++g) {
    // No early exit, so the highest matching group wins.
    if (groups[static_cast<size_t>(g)].Holds(id)) found = g;
  }
  return found;
}

int32_t FilterLinkStore::FirstFreeGroup() const {
  for (int32_t g = 0; g < kGroups; ++g) {
    if (groups[static_cast<size_t>(g)].count == 0) return g;
  }
  return -1;
}

void FilterLinkStore::Unlink(const FilterId& id) {
  // Clear also resets the inverted flag and makes the group free for FirstFreeGroup.
  const int32_t g = GroupOf(id);
  if (g >= 0) groups[static_cast<size_t>(g)].Clear();
}
