/*
 * Presents a plug-in to an AAX host in two separate ways. As a wrapper instance it reports the
 * identity and the audio buses of one plug-in. As static registration it checks the host's C
 * function table, puts a C++ collection in front of it for the length of one describe call, and
 * turns channel counts into stem formats for the components described.
 */
#include "framework/IPlugAAX.h"

#include <memory>
#include <new>
#include <vector>

// Gives null both when the allocation fails and when Create refuses, so the caller gets either a
// wrapper whose Create succeeded or nothing.
IPlugWrapper* IPlugAAX::Make(const VmdHostCallbacks* host, PlugCreateProc create) {
  auto* wrapper = new (std::nothrow) IPlugAAX(host);
  if (wrapper && !wrapper->Create(create)) {
    delete wrapper;
    wrapper = nullptr;
  }
  return wrapper;
}

void IPlugAAX::GetInfo(VmdPluginInfo* info) {
  IPlugWrapper::GetInfo(info);
  // Set after the base call, so that whatever the base writes into info cannot replace it.
  info->chunkId = Plug()->GetUniqueID();
}

int IPlugAAX::NBuses(int direction) const {
  // The second input bus exists only with side-chain capacity. An unknown direction has 0 buses,
  // which makes GetBusInfo refuse any index for it.
  if (direction == VMD_BUS_INPUT) return SideChainCapacity() > 0 ? 2 : 1;
  if (direction == VMD_BUS_OUTPUT) return 1;
  return 0;
}

bool IPlugAAX::GetBusInfo(int direction, int index, VmdBusInfo* info) const {
  if (index < 0 || index >= NBuses(direction)) return false;
  FillAudioBusInfo(direction, index, info);
  return true;
}

// ---- Registration -------------------------------------------------------------------------------------------

namespace {

// The host's C table seen through the kit interface. Descriptors live as long as this view.
class HostCollection final : public AaxCollection {
 public:
  explicit HostCollection(VmdAaxCollection* c) : mC(c) {}

  AaxEffectDescriptor* NewDescriptor() override {
    VmdAaxDescriptor* handle = mC->ops->newDescriptor(mC);
    if (!handle) return nullptr;
    // Each descriptor is allocated on its own, so the pointers already handed out stay valid when
    // the vector grows.
    mDescriptors.push_back(std::make_unique<Descriptor>(mC, handle));
    return mDescriptors.back().get();
  }
  int32_t AddEffect(const char* bundleId, AaxEffectDescriptor* descriptor) override {
    // The cast holds only for descriptors made by NewDescriptor of this class. A null descriptor
    // goes to the host as a null handle.
    return mC->ops->addEffect(mC, bundleId, descriptor ? static_cast<Descriptor*>(descriptor)->handle : nullptr);
  }
  int32_t SetManufacturerName(const char* name) override { return mC->ops->setManufacturerName(mC, name); }
  int32_t SetPackageVersion(uint32_t version) override { return mC->ops->setPackageVersion(mC, version); }

 private:
  struct Descriptor final : AaxEffectDescriptor {
    Descriptor(VmdAaxCollection* c, VmdAaxDescriptor* h) : collection(c), handle(h) {}
    int32_t AddName(const char* name) override { return collection->ops->addName(collection, handle, name); }
    int32_t AddCategory(uint32_t category) override {
      return collection->ops->addCategory(collection, handle, category);
    }
    int32_t AddComponent(const VmdAaxComponent& component) override {
      return collection->ops->addComponent(collection, handle, &component);
    }
    int32_t AddProcPtr(int32_t kind, VmdAaxProc proc) override {
      return collection->ops->addProcPtr(collection, handle, kind, proc);
    }
    VmdAaxCollection* collection;
    VmdAaxDescriptor* handle;
  };

  VmdAaxCollection* mC;
  std::vector<std::unique_ptr<Descriptor>> mDescriptors;
};

bool Complete(const VmdAaxCollection* c) {
  // The size is tested before any operation is read, since a shorter table would not contain the
  // later pointers.
  if (!c || !c->ops || c->ops->structSize < sizeof(VmdAaxCollectionOps)) return false;
  const VmdAaxCollectionOps& o = *c->ops;
  return o.newDescriptor && o.addName && o.addCategory && o.addComponent && o.addProcPtr && o.addEffect &&
         o.setManufacturerName && o.setPackageVersion;
}

}  // namespace

int32_t IPlugAAX::RegisterPlugin(VmdAaxCollection* collection, DescribeProc describe) {
  if (!Complete(collection) || !describe) return VMD_AAX_ERR_NO_DESCRIPTOR;
  try {
    // The view and its descriptors are destroyed when describe returns, so describe must not keep
    // pointers to them.
    HostCollection view(collection);
    return describe(view);
  } catch (...) {
    // Nothing may cross the C boundary; a failed allocation is as good as no descriptor.
    return VMD_AAX_ERR_NO_DESCRIPTOR;
  }
}

int32_t IPlugAAX::StemFormat(int channels) {
  // Counts on the stem constants being consecutive: 6 channels give VMD_AAX_STEM_MONO + 5, while 0
  // or 9 give VMD_AAX_STEM_NONE.
  return channels >= 1 && channels <= 8 ? VMD_AAX_STEM_MONO + channels - 1 : VMD_AAX_STEM_NONE;
}

int32_t IPlugAAX::DescribeAlgorithm(AaxEffectDescriptor& descriptor, const AaxAlgorithm& algorithm) {
  VmdAaxComponent component{};
  component.inputStem = StemFormat(algorithm.mainChannels);
  component.outputStem = StemFormat(algorithm.outputChannels);
  component.sideChain = algorithm.sideChain ? 1 : 0;
  component.manufacturerId = algorithm.manufacturerId;
  component.productId = algorithm.productId;
  component.nativeTypeId = algorithm.nativeTypeId;
  component.audioSuiteTypeId = algorithm.audioSuiteTypeId;
  // Only the pointers of the three names are copied, so the strings must stay alive at least until
  // AddComponent returns.
  component.midiInputName = algorithm.midiInputName;
  component.midiInputEnabled = 1;
  component.globalMidiName = algorithm.globalMidiName;
  component.globalMidiChannelMask = algorithm.globalMidiChannelMask;
  component.transportName = algorithm.transportName;
  return descriptor.AddComponent(component);
}
