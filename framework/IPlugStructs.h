#pragma once
// Small records passed between the framework, the format wrappers and the plug-in.
#include <cstdint>

// The plug-in interface of the deliverable (QueryPluginApi).
enum EAPI : int {
  kAPIVST2 = 0,
  kAPIVST3 = 1,
  kAPIAU = 2,
  kAPIRTAS = 3,
  kAPIAAX = 4,
  kAPISA = 5  // stand-alone
};

// Hosts the editor treats specially (QueryHostId); every other host is kHostUnknown.
enum EHost : int {
  kHostUnknown = 0,
  kHostCakewalk,
  kHostFruity,
  kHostDigitalPerformer,
  kHostMixbus,
  kHostMulab,
  kHostBitwig
};

// One MIDI message of a block: status byte and two data bytes. The plug-in takes a block's messages before its
// audio, so their sample offsets are not kept.
struct MidiMessage {
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  // The status nibble: 0x8 note off … 0xB control change … 0xE pitch bend.
  int Kind() const { return mStatus >> 4; }
  bool IsControlChange() const { return Kind() == 0xB; }
};

// Tempo, position and transport as the host reports them; positions are -1 while unknown.
struct HostTimeInfo {
  double mTempo = 120.0;
  double mSamplePos = -1.0;
  double mPPQPos = -1.0;
  double mLastBar = -1.0;
  double mCycleStart = -1.0;
  double mCycleEnd = -1.0;
  int mNumerator = 4;
  int mDenominator = 4;
  bool mTransportIsRunning = false;
  bool mTransportLoopEnabled = false;
};
