#pragma once
// An AAX file's registration as the host program receives it: the host's collection handed to
// ACFRegisterPlugin records every effect descriptor it gives out and what the plug-in puts into it, so
// `info` can show the description as an AAX host reads it.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/PluginEntry.h"

class JsonWriter;

struct AaxComponentRecord {
  int32_t inputStem = 0, outputStem = 0;
  bool sideChain = false;
  uint32_t manufacturerId = 0, productId = 0, nativeTypeId = 0, audioSuiteTypeId = 0;
  std::string midiInputName;
  bool midiInputEnabled = false;
  std::string globalMidiName;
  uint32_t globalMidiChannelMask = 0;
  std::string transportName;
};

struct AaxEffectRecord {
  std::vector<std::string> names;
  std::vector<uint32_t> categories;
  std::vector<AaxComponentRecord> components;
  bool createsEffect = false, createsEditor = false;
  std::string bundleId;  // set when the effect was added to the collection
  bool added = false;
};

struct AaxRegistration {
  int32_t result = 0;
  std::vector<AaxEffectRecord> effects;  // one per descriptor handed out
  std::vector<std::string> manufacturerNames;
  bool versionSet = false;
  uint32_t packageVersion = 0;
};

// Calls the file's ACFRegisterPlugin with a recording collection.
AaxRegistration ReadAaxRegistration(VmdAcfRegisterPluginProc registerPlugin);

// The description as lines of `info` output, and as one JSON value.
void PrintAaxRegistration(const AaxRegistration& registration);
void WriteAaxRegistration(JsonWriter& json, const AaxRegistration& registration);
