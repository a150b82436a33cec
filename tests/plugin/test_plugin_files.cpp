// The three plug-in files as a host sees them: loaded with dlopen, driven only through PluginEntry.h.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RedirectAppData.h"
#include "framework/PluginEntry.h"

namespace {

// Directory holding the built plug-in files, supplied by the build as a string macro.
const std::string kDir = VAROMINDEL_PLUGIN_DIR;

// One loaded plug-in file.
class Library {
public:
  // RTLD_NOW resolves undefined symbols during the load, so a missing one makes dlopen fail here
  // and Loaded() return false, instead of surfacing at a later call. RTLD_LOCAL keeps the file's
  // symbols out of the lookups of files loaded after it.
  explicit Library(const std::string& path, int mode = RTLD_LOCAL) : mHandle(dlopen(path.c_str(), RTLD_NOW | mode)) {}
  // Instances must be destroyed before this runs, because their ops tables and code live in the
  // mapped file.
  ~Library() {
    if (mHandle) dlclose(mHandle);
  }
  // A copy would hold the same handle and close it a second time.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool Loaded() const { return mHandle != nullptr; }
  void* Symbol(const char* name) const { return dlsym(mHandle, name); }

  // A new instance through the file's own entry.
  VmdPlugin* Create() {
    // The entry that is found decides the interface, so the caller need not say which kind of file
    // it loaded. If none of the three names resolves, the result is null.
    if (auto getFactory = reinterpret_cast<VmdGetPluginFactoryProc>(Symbol("GetPluginFactory"))) {
      return FromFactory(getFactory());
    }
    // This entry returns the instance itself, so there is no factory to query or release.
    if (auto vstMain = reinterpret_cast<VmdVstPluginMainProc>(Symbol("VSTPluginMain"))) return vstMain(nullptr);
    if (auto getClassFactory = reinterpret_cast<VmdAcfGetClassFactoryProc>(Symbol("ACFGetClassFactory"))) {
      VmdFactory* factory = nullptr;
      // Here 0 means success and the factory arrives through the pointer argument; any other
      // result yields null.
      return getClassFactory(&factory) == 0 ? FromFactory(factory) : nullptr;
    }
    return nullptr;
  }

private:
  // Takes over the reference the entry handed out and gives it back on both paths, whether or not
  // an instance was made. The instance stays usable after that release.
  static VmdPlugin* FromFactory(VmdFactory* factory) {
    if (!factory) return nullptr;
    VmdClassInfo2 info;
    VmdPlugin* plugin = nullptr;
    // The class id comes from the file's first class, so createInstance runs only once
    // getClassInfo2 has filled info.
    if (factory->ops->getClassInfo2(factory, 0, &info)) plugin = factory->ops->createInstance(factory, info.cid, nullptr);
    factory->ops->release(factory);
    return plugin;
  }
  void* mHandle;
};

VmdPluginInfo Info(VmdPlugin* plugin) {
  VmdPluginInfo info;
  plugin->ops->getInfo(plugin, &info);
  return info;
}

// A bus whose getBusInfo fails is left out, so the failure shows up as a shorter list when the
// names are compared.
std::vector<std::string> BusNames(VmdPlugin* plugin, int direction) {
  std::vector<std::string> names;
  for (int i = 0; i < plugin->ops->getBusCount(plugin, direction); ++i) {
    VmdBusInfo bus;
    if (plugin->ops->getBusInfo(plugin, direction, i, &bus)) names.push_back(bus.name);
  }
  return names;
}

using Names = std::vector<std::string>;

TEST(PluginFilesTest, EachFileExportsOnlyItsEntryPoints) {
  const struct {
    const char* file;
    std::vector<const char*> entries;
  } files[] = {
      {"Varomindel-vst3.so", {"GetPluginFactory", "InitDll", "ExitDll"}},
      {"Varomindel-vst2.so", {"VSTPluginMain", "main"}},
      {"Varomindel-aax.so",
       {"ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory", "ACFCanUnloadNow", "ACFStartup",
        "ACFShutdown", "ACFGetSDKVersion"}},
  };
  for (const auto& f : files) {
    Library lib(kDir + "/" + f.file);
    ASSERT_TRUE(lib.Loaded()) << f.file << ": " << dlerror();
    for (const char* entry : f.entries) EXPECT_NE(lib.Symbol(entry), nullptr) << f.file << " " << entry;
    // The middle name is the mangled form of IPlugBase::LiveInstances(). dlsym sees only dynamic
    // symbols, so null means the name stayed internal to the file.
    for (const char* hidden : {"CreatePluginInstance", "_ZN9IPlugBase13LiveInstancesEv", "DeclareParamTable"}) {
      EXPECT_EQ(lib.Symbol(hidden), nullptr) << f.file << " exports " << hidden;
    }
  }
  Library vst2(kDir + "/Varomindel-vst2.so");
  // Both names must lead to the same function, so a host may look up either one.
  EXPECT_EQ(vst2.Symbol("main"), vst2.Symbol("VSTPluginMain"));
}

TEST(PluginFilesTest, InterfacesShowTheirBusesParametersAndIdentity) {
  const struct {
    const char* file;
    int api;
    int params;
    const char* channels;
    uint32_t chunkId;
    // The VST2 row expects one name per channel, the other two one name per bus. Only the VST3 row
    // has an event input.
    Names inputs, outputs, events;
  } files[] = {
      {"Varomindel-vst3.so", VMD_API_VST3, 303 + 2 + 2080, "1-1 2-2 4-2", 0,
       {"Main input", "Side chain input"}, {"Output"}, {"MIDI Input"}},
      {"Varomindel-vst2.so", VMD_API_VST2, 264, "1-1 2-2 4-2", 0,
       {"Main input left", "Main input right", "Side chain input left", "Side chain input right"},
       {"Output left", "Output right"}, {}},
      {"Varomindel-aax.so", VMD_API_AAX, 264, "2-1 3-2", 0x78717574,
       {"Main input", "Side chain input"}, {"Output"}, {}},
  };
  for (const auto& f : files) {
    Library lib(kDir + "/" + f.file);
    VmdPlugin* plugin = lib.Create();
    ASSERT_NE(plugin, nullptr) << f.file;
    const VmdPluginInfo info = Info(plugin);
    EXPECT_EQ(info.api, f.api) << f.file;
    EXPECT_STREQ(info.effectName, "Varomindel");
    EXPECT_STREQ(info.vendor, "TolvaAudio");
    EXPECT_EQ(info.version, 0x00010600);
    EXPECT_EQ(info.uniqueId, 0x78717574u);
    EXPECT_EQ(info.makerCode, 0x4B775074u);
    EXPECT_EQ(info.numParams, f.params) << f.file;
    EXPECT_EQ(plugin->ops->getParamCount(plugin), f.params) << f.file;
    EXPECT_STREQ(info.channelConfigs, f.channels);
    EXPECT_EQ(info.chunkId, f.chunkId) << f.file;
    EXPECT_EQ(BusNames(plugin, VMD_BUS_INPUT), f.inputs) << f.file;
    EXPECT_EQ(BusNames(plugin, VMD_BUS_OUTPUT), f.outputs) << f.file;
    EXPECT_EQ(BusNames(plugin, VMD_BUS_EVENT_INPUT), f.events) << f.file;
    VmdParamInfo param;
    // 263 is the last index in the files with 264 parameters and also lies within the 2385 of the
    // VST3 file, so one check serves all three.
    ASSERT_TRUE(plugin->ops->getParamInfo(plugin, 263, &param));
    EXPECT_STREQ(param.name, "Midi on/off");
    plugin->ops->destroy(plugin);
  }
}

TEST(PluginFilesTest, Vst3ClassIdentifierThroughTheExportedFactory) {
  Library lib(kDir + "/Varomindel-vst3.so");
  auto getFactory = reinterpret_cast<VmdGetPluginFactoryProc>(lib.Symbol("GetPluginFactory"));
  ASSERT_NE(getFactory, nullptr);
  VmdFactory* a = getFactory();
  VmdFactory* b = getFactory();
  // Both calls return the same object, yet each adds a reference, which is why the releases below
  // count down to 1 and then 0.
  EXPECT_EQ(a, b);
  VmdClassInfo2 info;
  ASSERT_EQ(a->ops->getClassInfo2(a, 0, &info), 1);
  // The last eight bytes repeat makerCode 0x4B775074 ('KwPt') and uniqueId 0x78717574 ('xqut')
  // from the test above, so changing either code there goes together with this identifier.
  const uint8_t cid[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'K', 'w', 'P', 't', 'x', 'q', 'u', 't'};
  EXPECT_EQ(std::memcmp(info.cid, cid, 16), 0);
  EXPECT_EQ(a->ops->release(a), 1u);
  EXPECT_EQ(b->ops->release(b), 0u);
}

TEST(PluginFilesTest, TwoFilesInOneProcessShareNothing) {
  // The same code under two file names counts as two plug-in files, even when the host makes the first
  // file's symbols global.
  const std::filesystem::path scratch =
      std::getenv("VAROMINDEL_TEST_TMP") ? std::getenv("VAROMINDEL_TEST_TMP") : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(scratch);
  // Opening the same file twice would only return the existing handle; a copy is a separate file
  // to the loader and is mapped on its own.
  const std::filesystem::path copy = scratch / "Varomindel-vst3-copy.so";
  std::filesystem::copy_file(kDir + "/Varomindel-vst3.so", copy, std::filesystem::copy_options::overwrite_existing);

  // The order matters: the RTLD_GLOBAL file loads first, so its symbols are already on offer when
  // the other two resolve theirs.
  Library vst3(kDir + "/Varomindel-vst3.so", RTLD_GLOBAL), other(copy.string()), vst2(kDir + "/Varomindel-vst2.so");
  ASSERT_TRUE(other.Loaded()) << dlerror();
  VmdPlugin* a1 = vst3.Create();
  VmdPlugin* a2 = vst3.Create();
  VmdPlugin* b1 = other.Create();
  VmdPlugin* c1 = vst2.Create();
  ASSERT_TRUE(a1 && a2 && b1 && c1);
  // If the copy had bound to the first file's counter, a1 and b1 would both report 3 instead of 2
  // and 1.
  EXPECT_EQ(Info(a1).instancesInFile, 2);
  EXPECT_EQ(Info(b1).instancesInFile, 1);
  EXPECT_EQ(Info(c1).instancesInFile, 1);
  // Each file has its own factory.
  auto fa = reinterpret_cast<VmdGetPluginFactoryProc>(vst3.Symbol("GetPluginFactory"))();
  auto fb = reinterpret_cast<VmdGetPluginFactoryProc>(other.Symbol("GetPluginFactory"))();
  EXPECT_NE(fa, fb);
  fa->ops->release(fa);
  fb->ops->release(fb);
  a2->ops->destroy(a2);
  // Destroying a2 lowers only the count of the file that made it.
  EXPECT_EQ(Info(a1).instancesInFile, 1);
  EXPECT_EQ(Info(b1).instancesInFile, 1);
  for (VmdPlugin* p : {a1, b1, c1}) p->ops->destroy(p);
}

TEST(PluginFilesTest, AudioPassesAndStateHasTheInterfaceForm) {
  for (const char* file : {"Varomindel-vst3.so", "Varomindel-vst2.so", "Varomindel-aax.so"}) {
    Library lib(kDir + "/" + file);
    VmdPlugin* plugin = lib.Create();
    ASSERT_NE(plugin, nullptr) << file;
    plugin->ops->setSampleRate(plugin, 48000.0);
    // The blocks below have 1000 frames, so process is also exercised above the announced maximum.
    plugin->ops->setMaxBlockSize(plugin, 256);
    std::vector<double> left(1000), right(1000), outL(1000), outR(1000);
    // The output stage fades in from silence over its first 50 ms.
    const double* in[2] = {left.data(), right.data()};
    double* out[2] = {outL.data(), outR.data()};
    // Four silent blocks are 4000 frames, about 83 ms at 48 kHz, which is past the 2400 frames of
    // the fade. Without them the ramp would still be scaled by the fade and the exact comparison
    // would fail.
    for (int k = 0; k < 4; ++k) plugin->ops->process(plugin, nullptr, 0, in, out, 1000);
    for (int i = 0; i < 1000; ++i) {
      // The peaks are 0.999 and -0.4995, below full scale, so the gain protection has no reason to
      // act and the output can be compared bit for bit.
      left[i] = 0.001 * i;
      right[i] = -0.0005 * i;
    }
    plugin->ops->process(plugin, nullptr, 0, in, out, 1000);
    EXPECT_EQ(outL, left) << file;
    EXPECT_EQ(outR, right) << file;

    int64_t size = 0;
    const uint8_t* state = plugin->ops->getState(plugin, VMD_STATE_PROGRAM, &size);
    ASSERT_NE(state, nullptr) << file;
    // The size is tested first so that memcmp never reads beyond a short state.
    const bool wrapped = size >= 8 && std::memcmp(state, "pfft", 4) == 0;
    EXPECT_EQ(wrapped, std::string(file) == "Varomindel-vst2.so") << file;
    // Copied so that setState reads a buffer owned by the test, not the memory getState handed
    // out.
    const std::vector<uint8_t> saved(state, state + size);
    EXPECT_EQ(plugin->ops->setState(plugin, VMD_STATE_PROGRAM, saved.data(), size), 1) << file;
    plugin->ops->destroy(plugin);
  }
}

}  // namespace
