/*
 * Serves a host's C function table from a reference-counted C++ object. Calls arrive with a
 * VmdFactory pointer, which is turned back into the owning object through the self pointer kept
 * beside it and then forwarded. Classes registered beforehand are listed by index and instantiated
 * by identifier. A registry, when given, ties a shared slot to the object's lifetime through the
 * last release.
 */
#include "framework/PluginFactory.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

static_assert(sizeof(VmdClassInfo2) == 440, "class information record is 440 bytes");

std::array<uint8_t, 16> MakeClassId(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
  // As l2, 0x11223344 gives the bytes 22 11 44 33; as l1 it gives 44 33 22 11, and as l3 or l4 11
  // 22 33 44.
  return {static_cast<uint8_t>(l1), static_cast<uint8_t>(l1 >> 8), static_cast<uint8_t>(l1 >> 16),
          static_cast<uint8_t>(l1 >> 24), static_cast<uint8_t>(l2 >> 16), static_cast<uint8_t>(l2 >> 24),
          static_cast<uint8_t>(l2), static_cast<uint8_t>(l2 >> 8), static_cast<uint8_t>(l3 >> 24),
          static_cast<uint8_t>(l3 >> 16), static_cast<uint8_t>(l3 >> 8), static_cast<uint8_t>(l3),
          static_cast<uint8_t>(l4 >> 24), static_cast<uint8_t>(l4 >> 16), static_cast<uint8_t>(l4 >> 8),
          static_cast<uint8_t>(l4)};
}

namespace {
PluginFactory* F(VmdFactory* factory) { return PluginFactory::FromFactory(factory); }

uint32_t OpAddRef(VmdFactory* factory) { return F(factory)->AddRef(); }
uint32_t OpRelease(VmdFactory* factory) { return F(factory)->Release(); }
int32_t OpGetFactoryInfo(VmdFactory* factory, VmdFactoryInfo* info) {
  if (!info) return 0;
  *info = F(factory)->FactoryInfo();
  return 1;
}
int32_t OpCountClasses(VmdFactory* factory) { return F(factory)->CountClasses(); }
int32_t OpGetClassInfo2(VmdFactory* factory, int32_t index, VmdClassInfo2* info) {
  return info && F(factory)->GetClassInfo2(index, info) ? 1 : 0;
}
VmdPlugin* OpCreateInstance(VmdFactory* factory, const uint8_t cid[16], const VmdHostCallbacks* host) {
  // An exception must not cross the C table into the host, so a throw ends as null.
  try {
    return cid ? F(factory)->CreateInstance(cid, host) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// Filled by position, so the order must match the fields of VmdFactoryOps.
const VmdFactoryOps kFactoryOps = {OpAddRef,       OpRelease,       OpGetFactoryInfo,
                                   OpCountClasses, OpGetClassInfo2, OpCreateInstance};
}  // namespace

PluginFactory::PluginFactory(const VmdFactoryInfo& info, Registry registry) : mInfo(info), mRegistry(registry) {
  mView.factory.ops = &kFactoryOps;
  mView.self = this;
}

PluginFactory* PluginFactory::FromFactory(VmdFactory* factory) {
  // The cast below holds only while factory is the first member of a standard-layout CView;
  // reordering the fields stops the build here.
  static_assert(std::is_standard_layout_v<CView> && offsetof(CView, factory) == 0);
  return reinterpret_cast<CView*>(factory)->self;
}

uint32_t PluginFactory::AddRef() { return mRefCount.fetch_add(1) + 1; }

uint32_t PluginFactory::Release() {
  if (mRegistry.lock) {
    // Under the registry lock nobody can hand out this factory while its count reaches zero.
    std::unique_lock<std::mutex> lock(*mRegistry.lock);
    const uint32_t left = mRefCount.fetch_sub(1) - 1;
    if (left != 0) return left;
    // The slot may hold a different factory by now, which has to stay.
    if (*mRegistry.slot == this) *mRegistry.slot = nullptr;
    // Unlocked first, so that the members are destroyed outside the lock.
    lock.unlock();
    delete this;
    return 0;
  }
  const uint32_t left = mRefCount.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

void PluginFactory::RegisterClass(const VmdClassInfo2& info, PlugCreateProc create, WrapperMakeProc make) {
  // The order of registration becomes the index that GetClassInfo2 takes.
  mClasses.push_back(Entry{info, create, make});
}

bool PluginFactory::GetClassInfo2(int index, VmdClassInfo2* info) const {
  if (index < 0 || index >= CountClasses()) return false;
  *info = mClasses[index].info;
  return true;
}

VmdPlugin* PluginFactory::CreateInstance(const uint8_t cid[16], const VmdHostCallbacks* host) {
  for (const Entry& entry : mClasses) {
    // The first match decides: a later entry with the same identifier is not reached, even if make
    // returns null.
    if (std::memcmp(entry.info.cid, cid, 16) != 0) continue;
    IPlugWrapper* wrapper = entry.make(host, entry.create);
    return wrapper ? wrapper->AsPlugin() : nullptr;
  }
  return nullptr;
}
