#pragma once
// The AAX kit's effect-description calls as the framework and the plug-in use them: a collection hands out
// effect descriptors; a descriptor takes names, a category, algorithm components and creation procedures; the
// collection then takes the finished effect and the package's maker names and version. Every call returns 0
// or a negative kit error. The AAX wrapper adapts a host's VmdAaxCollection to this; tests record the calls.
// Called once, on the host's thread that registers the plug-in file.
#include <cstdint>

#include "framework/PluginEntry.h"

class AaxEffectDescriptor {
 public:
  virtual ~AaxEffectDescriptor() = default;
  virtual int32_t AddName(const char* name) = 0;
  virtual int32_t AddCategory(uint32_t category) = 0;
  virtual int32_t AddComponent(const VmdAaxComponent& component) = 0;
  // kind: VMD_AAX_PROC_*.
  virtual int32_t AddProcPtr(int32_t kind, VmdAaxProc proc) = 0;
};

class AaxCollection {
 public:
  virtual ~AaxCollection() = default;
  // Owned by the collection; null when none can be made.
  virtual AaxEffectDescriptor* NewDescriptor() = 0;
  // descriptor: one this collection handed out.
  virtual int32_t AddEffect(const char* bundleId, AaxEffectDescriptor* descriptor) = 0;
  virtual int32_t SetManufacturerName(const char* name) = 0;
  virtual int32_t SetPackageVersion(uint32_t version) = 0;
};
