/*
 * Registers an equaliser with an AAX host's collection: a descriptor gets names, a category and
 * one algorithm per channel pair, then two creation procedures, and is added to the collection.
 * Maker names and the package version go to the collection last. Error codes run through Keep,
 * whose argument is evaluated even after an earlier failure, so later steps still run. The plug-in
 * object and its editor come into being only when the registered procedures are called.
 */
#include "plugin/formats/AaxDescription.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "framework/IPlugAAX.h"
#include "framework/IPlugBase.h"
#include "plugin/PluginIdentity.h"

namespace {

constexpr const char* kEffectNames = "Varomindel\nVrmd";
constexpr const char* kManufacturerNames = "Tolva Audio\nTolva Audio\nKwPt";
constexpr const char* kMidiInputName = "Varomindel Midi";
constexpr const char* kGlobalMidiName = "GlobalMIDI";
constexpr uint32_t kAllMidiChannels = 0xFFFF;
constexpr const char* kTransportName = "Transport";

// Starting with one empty part keeps back() valid. "Varomindel\nVrmd" gives two names; empty text
// gives one empty name, not none.
std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> parts(1);
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      parts.emplace_back();
    } else {
      parts.back() += *c;
    }
  }
  return parts;
}

// The first error of a run of calls is the one the host gets.
void Keep(int32_t& result, int32_t error) {
  if (result == 0) result = error;
}

// The plug-in object, through the framework's creation procedure and its static lock.
VmdPlugin* CreateEffect(const VmdHostCallbacks* host) {
  IPlugWrapper* wrapper = IPlugAAX::Make(host, CreatePluginInstance);
  return wrapper ? wrapper->AsPlugin() : nullptr;
}

VmdEditor* CreateEditor(VmdPlugin* plugin, const VmdEditorHost* host) {
  return plugin ? plugin->ops->openEditor(plugin, host) : nullptr;
}

}  // namespace

int32_t DescribeAaxEffect(AaxCollection& collection) {
  AaxEffectDescriptor* descriptor = collection.NewDescriptor();
  if (!descriptor) return VMD_AAX_ERR_NO_DESCRIPTOR;
  int32_t result = 0;
  for (const std::string& name : SplitLines(kEffectNames)) Keep(result, descriptor->AddName(name.c_str()));
  Keep(result, descriptor->AddCategory(kAaxEqualizerCategory));

  const auto pairs = ParseChannelIO(kChannelIOAax);
  // Stops at the shorter of the two lists, so a pair added to kChannelIOAax without new type
  // identifiers is left undescribed.
  for (size_t k = 0; k < pairs.size() && k < std::size(kAaxNativeTypeIds); ++k) {
    const auto [in, out] = pairs[k];
    AaxAlgorithm algorithm;
    // Surplus inputs count as side chain: 4 in, 2 out gives 2 main channels with a side chain; 1
    // in, 2 out gives 1 without.
    algorithm.mainChannels = std::min(in, out);
    algorithm.outputChannels = out;
    algorithm.sideChain = in > out;
    algorithm.manufacturerId = kMakerCode;
    algorithm.productId = kPluginUniqueId;
    algorithm.nativeTypeId = kAaxNativeTypeIds[k];
    algorithm.audioSuiteTypeId = kAaxAudioSuiteTypeIds[k];
    algorithm.midiInputName = kMidiInputName;
    algorithm.globalMidiName = kGlobalMidiName;
    algorithm.globalMidiChannelMask = kAllMidiChannels;
    algorithm.transportName = kTransportName;
    Keep(result, IPlugAAX::DescribeAlgorithm(*descriptor, algorithm));
  }

  int32_t procs = descriptor->AddProcPtr(VMD_AAX_PROC_CREATE_EFFECT, reinterpret_cast<VmdAaxProc>(&CreateEffect));
  if (procs == 0) procs = descriptor->AddProcPtr(VMD_AAX_PROC_CREATE_EDITOR, reinterpret_cast<VmdAaxProc>(&CreateEditor));
  // Only procs decides whether the effect is added; an earlier error kept in result does not hold
  // it back.
  Keep(result, procs == 0 ? collection.AddEffect(kAaxBundleId, descriptor) : procs);

  for (const std::string& name : SplitLines(kManufacturerNames)) Keep(result, collection.SetManufacturerName(name.c_str()));
  Keep(result, collection.SetPackageVersion(kPluginVersion));
  return result;
}
