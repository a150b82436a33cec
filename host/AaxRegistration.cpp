/*
 * Builds a C callback table whose functions write into a Recorder, reached through the
 * collection's context pointer. ReadAaxRegistration keeps the Recorder and the collection on its
 * stack, lets the plug-in call back while its register function runs, then copies the records into
 * a plain AaxRegistration. Descriptor handles are therefore valid only during that call.
 * PrintAaxRegistration and WriteAaxRegistration only read the finished copy, and share the helpers
 * that name stems and format codes.
 */
#include "host/AaxRegistration.h"

#include <cstdio>
#include <deque>

#include "host/IdentityText.h"
#include "host/Json.h"

namespace {

// The collection's state behind its C table. Descriptor handles point at the effect records, which a deque
// keeps in place.
struct Recorder {
  AaxRegistration registration;
  std::deque<AaxEffectRecord> effects;
};

// The context is the Recorder that ReadAaxRegistration stored there; the callbacks rely on it
// without a check.
Recorder& R(VmdAaxCollection* c) { return *static_cast<Recorder*>(c->context); }
// Reverses the cast made when the descriptor was handed out, so only a handle from that callback
// may come here. The callers test for null first.
AaxEffectRecord& E(VmdAaxDescriptor* d) { return *reinterpret_cast<AaxEffectRecord*>(d); }
// A null C string becomes an empty one, because constructing a std::string from null is undefined.
std::string Text(const char* text) { return text ? text : ""; }

// Also the answer to a missing component or procedure.
constexpr int32_t kBadDescriptor = -1;

// The initialisers are positional, so the functions must stay in the order of the fields of
// VmdAaxCollectionOps. The lambdas capture nothing, which is what lets them convert to plain
// function pointers; their state comes in through the arguments.
const VmdAaxCollectionOps kOps = {
    sizeof(VmdAaxCollectionOps),
    [](VmdAaxCollection* c) { return reinterpret_cast<VmdAaxDescriptor*>(&R(c).effects.emplace_back()); },
    [](VmdAaxCollection*, VmdAaxDescriptor* d, const char* name) {
      if (!d) return kBadDescriptor;
      E(d).names.push_back(Text(name));
      return 0;
    },
    [](VmdAaxCollection*, VmdAaxDescriptor* d, uint32_t category) {
      if (!d) return kBadDescriptor;
      E(d).categories.push_back(category);
      return 0;
    },
    [](VmdAaxCollection*, VmdAaxDescriptor* d, const VmdAaxComponent* c) {
      if (!d || !c) return kBadDescriptor;
      // Filled by position in the field order of AaxComponentRecord. Several neighbours have the
      // same type, so two swapped values would still compile.
      E(d).components.push_back({c->inputStem, c->outputStem, c->sideChain != 0, c->manufacturerId, c->productId,
                                 c->nativeTypeId, c->audioSuiteTypeId, Text(c->midiInputName),
                                 c->midiInputEnabled != 0, Text(c->globalMidiName), c->globalMidiChannelMask,
                                 Text(c->transportName)});
      return 0;
    },
    [](VmdAaxCollection*, VmdAaxDescriptor* d, int32_t kind, VmdAaxProc proc) {
      if (!d || !proc) return kBadDescriptor;
      // Only the presence of these two kinds is noted; the procedure is neither stored nor called.
      // Other kinds are accepted without a trace.
      if (kind == VMD_AAX_PROC_CREATE_EFFECT) E(d).createsEffect = true;
      if (kind == VMD_AAX_PROC_CREATE_EDITOR) E(d).createsEditor = true;
      return 0;
    },
    [](VmdAaxCollection*, const char* bundleId, VmdAaxDescriptor* d) {
      if (!d) return kBadDescriptor;
      E(d).bundleId = Text(bundleId);
      // A separate flag, because a null bundle id is recorded as an empty string and the
      // descriptor still counts as added.
      E(d).added = true;
      return 0;
    },
    [](VmdAaxCollection* c, const char* name) {
      R(c).registration.manufacturerNames.push_back(Text(name));
      return 0;
    },
    [](VmdAaxCollection* c, uint32_t version) {
      // Lets the output tell a package version of 0 from one that was never set.
      R(c).registration.versionSet = true;
      R(c).registration.packageVersion = version;
      return 0;
    },
};

const char* StemName(int32_t stem) {
  static const char* const kNames[] = {"none", "mono", "stereo", "LCR", "quad", "5.0", "5.1", "6.1", "7.1"};
  // The stem number is the index, so the table needs an entry for each number up to
  // VMD_AAX_STEM_7_1, in order: 1 is mono, 2 is stereo.
  return stem >= 0 && stem <= VMD_AAX_STEM_7_1 ? kNames[stem] : "unknown";
}

std::string TypeId(uint32_t id) {
  char hex[16];
  // Takes 10 characters and the terminator, which fits the 16 bytes.
  std::snprintf(hex, sizeof hex, "0x%08X", id);
  return FourCC(id) + " (" + hex + ")";
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  // The comma goes in front of a part once there is text before it: "A" and "B" give "A, B".
  for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
  return text;
}

}  // namespace

AaxRegistration ReadAaxRegistration(VmdAcfRegisterPluginProc registerPlugin) {
  Recorder recorder;
  VmdAaxCollection collection{&kOps, &recorder};
  // Must not be null. The callbacks run inside this call; when it returns a failure, whatever was
  // recorded up to then is still returned.
  recorder.registration.result = registerPlugin(&collection);
  recorder.registration.effects.assign(recorder.effects.begin(), recorder.effects.end());
  return recorder.registration;
}

void PrintAaxRegistration(const AaxRegistration& r) {
  std::printf("AAX registration:   %s (%d)\n", r.result == 0 ? "described" : "failed", r.result);
  for (size_t e = 0; e < r.effects.size(); ++e) {
    const AaxEffectRecord& effect = r.effects[e];
    std::printf("AAX effect %zu:       %s\n", e + 1, Joined(effect.names).c_str());
    for (uint32_t category : effect.categories) {
      std::printf("  Category:         %u%s\n", category, category == 1 ? " (equaliser)" : "");
    }
    // A descriptor that was handed out but never added stays in the list and is marked here, so an
    // unfinished registration remains visible.
    std::printf("  Bundle id:        %s\n", effect.added ? effect.bundleId.c_str() : "(not added)");
    for (size_t k = 0; k < effect.components.size(); ++k) {
      const AaxComponentRecord& c = effect.components[k];
      std::printf("  Component %zu:      %s in, %s out%s\n", k + 1, StemName(c.inputStem), StemName(c.outputStem),
                  c.sideChain ? ", 1-channel side chain" : "");
      std::printf("    Type ids:       native %s, AudioSuite %s\n", TypeId(c.nativeTypeId).c_str(),
                  TypeId(c.audioSuiteTypeId).c_str());
      std::printf("    Ids:            manufacturer %s, product %s\n", FourCC(c.manufacturerId).c_str(),
                  FourCC(c.productId).c_str());
      std::printf("    MIDI:           input \"%s\" (%s), global \"%s\" channels 0x%04X; transport \"%s\"\n",
                  c.midiInputName.c_str(), c.midiInputEnabled ? "on" : "off", c.globalMidiName.c_str(),
                  c.globalMidiChannelMask, c.transportName.c_str());
    }
    // The comma appears only when both procedures were registered.
    std::printf("  Procedures:       %s%s%s\n", effect.createsEffect ? "create effect" : "",
                effect.createsEffect && effect.createsEditor ? ", " : "", effect.createsEditor ? "create editor" : "");
  }
  std::printf("AAX manufacturer:   %s\n", Joined(r.manufacturerNames).c_str());
  if (r.versionSet) std::printf("AAX package:        version %s\n", VersionText(static_cast<int>(r.packageVersion)).c_str());
}

// Writes one complete object into the caller's writer and prints nothing, so it can be nested in a
// larger document. Begin and End calls must stay paired.
void WriteAaxRegistration(JsonWriter& json, const AaxRegistration& r) {
  json.BeginObject();
  json.Key("result").Number(r.result);
  json.Key("effects").BeginArray();
  for (const AaxEffectRecord& effect : r.effects) {
    json.BeginObject();
    json.Key("names").BeginArray();
    for (const std::string& name : effect.names) json.String(name);
    json.EndArray();
    json.Key("categories").BeginArray();
    for (uint32_t category : effect.categories) json.Number(category);
    json.EndArray();
    json.Key("bundleId");
    // Null means the effect was not added; an empty string means it was added without an id.
    if (effect.added) {
      json.String(effect.bundleId);
    } else {
      json.Null();
    }
    json.Key("components").BeginArray();
    for (const AaxComponentRecord& c : effect.components) {
      json.BeginObject();
      json.Key("inputStem").String(StemName(c.inputStem));
      json.Key("outputStem").String(StemName(c.outputStem));
      json.Key("sideChain").Bool(c.sideChain);
      json.Key("manufacturerId").String(FourCC(c.manufacturerId));
      json.Key("productId").String(FourCC(c.productId));
      // The type ids are plain numbers here, while the manufacturer and product ids are text
      // codes; the printed form shows type ids both ways.
      json.Key("nativeTypeId").Number(c.nativeTypeId);
      json.Key("audioSuiteTypeId").Number(c.audioSuiteTypeId);
      json.Key("midiInput").String(c.midiInputName);
      json.Key("midiInputEnabled").Bool(c.midiInputEnabled);
      json.Key("globalMidi").String(c.globalMidiName);
      json.Key("globalMidiChannelMask").Number(c.globalMidiChannelMask);
      json.Key("transport").String(c.transportName);
      json.EndObject();
    }
    json.EndArray();
    json.Key("createsEffect").Bool(effect.createsEffect);
    json.Key("createsEditor").Bool(effect.createsEditor);
    json.EndObject();
  }
  json.EndArray();
  json.Key("manufacturerNames").BeginArray();
  for (const std::string& name : r.manufacturerNames) json.String(name);
  json.EndArray();
  json.Key("packageVersion");
  if (r.versionSet) {
    json.String(VersionText(static_cast<int>(r.packageVersion)));
  } else {
    json.Null();
  }
  json.EndObject();
}
