#pragma once
// Filter link groups: up to 25 groups of up to 10 filter identifiers, own and received filters alike, each group
// with an inverted flag that makes linked gains move against each other. Editing one member moves the others.
//
// Threads. The store is a plain record guarded by the framework lock, the lock that every edit of a filter
// already holds: the gestures and the restore change it under that lock, the parameter dispatch, the MIDI handler
// and the state writer read it under it (the audio thread holds it for every block anyway), and the analyser's
// frame copies it under it together with the filter list, then draws from the copy without any lock. So no second
// lock exists that the audio thread could wait on while a frame holds it.
#include <array>
#include <cstdint>

#include "vocab/FilterId.h"

struct FilterLinkGroup {
  static constexpr int32_t kCapacity = 10;

  std::array<FilterId, kCapacity> ids{};
  int32_t count = 0;      // ids[0 .. count - 1] are in use; 0 is a free group
  bool inverted = false;  // linked gains move in the opposite direction

  bool HasRoom() const { return count < kCapacity; }
  bool Holds(const FilterId& id) const;
  // Position of id among the members, -1 when not one.
  int32_t IndexOf(const FilterId& id) const;
  // Nothing when the group is full or id is all zero.
  void Append(const FilterId& id);
  void Clear() { *this = FilterLinkGroup{}; }
  friend bool operator==(const FilterLinkGroup&, const FilterLinkGroup&) = default;
};

struct FilterLinkStore {
  static constexpr int32_t kGroups = 25;

  std::array<FilterLinkGroup, kGroups> groups{};

  bool Contains(const FilterId& id) const { return GroupOf(id) >= 0; }
  // The group holding id (the last one, should a restored state list it twice); -1 when none.
  int32_t GroupOf(const FilterId& id) const;
  // The lowest group without members, -1 when all are in use.
  int32_t FirstFreeGroup() const;
  // Clears the whole group of id: every member loses its links. Nothing for the all-zero id.
  void Unlink(const FilterId& id);
  void ClearAll() { groups = {}; }
  friend bool operator==(const FilterLinkStore&, const FilterLinkStore&) = default;
};
