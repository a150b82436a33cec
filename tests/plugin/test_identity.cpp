/*
 * Pins down what the plug-in tells a host about itself: the configuration for each plug-in
 * interface, the fixed-size class and factory records, and the factory that hands them out. The
 * expected values are written out literally, so a change of identity has to be made here as well.
 * The factory test then follows one shared object from its first request through creating a
 * plug-in to its last release.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RedirectAppData.h"
#include "plugin/PluginIdentity.h"

namespace {

// The length is bounded by the field size, so a field filled to its last byte without a terminator
// is not read past its end.
std::string IdentityField(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Checks from the terminator to the end of the field; a completely full field has nothing left to
// check and passes. Stray bytes there would also upset the memcmp of whole records in the factory
// test.
bool ZeroAfterText(const char* field, size_t size) {
  for (size_t i = strnlen(field, size); i < size; ++i) {
    if (field[i] != 0) return false;
  }
  return true;
}

TEST(IdentityTest, ConfigurationPerInterface) {
  const struct {
    EAPI api;
    const char* channels;
  } cases[] = {{kAPIVST3, "1-1 2-2 4-2"}, {kAPIVST2, "1-1 2-2 4-2"}, {kAPIAAX, "2-1 3-2"}};
  // Only the channel layouts depend on the interface; everything else must come out the same for
  // all three.
  for (const auto& c : cases) {
    const IPlugConfig config = MakePluginConfig(c.api);
    EXPECT_EQ(config.channelIOStr, c.channels);
    EXPECT_EQ(config.nParams, 264);
    EXPECT_EQ(config.nPresets, 1);
    EXPECT_EQ(config.effectName, "Varomindel");
    EXPECT_EQ(config.productName, "");
    EXPECT_EQ(config.mfrName, "TolvaAudio");
    // The packed form of 1.6.0, to be kept in step with the version text in the class record.
    EXPECT_EQ(config.vendorVersion, 0x00010600);
    EXPECT_EQ(config.uniqueId, 0x78717574u);
    EXPECT_EQ(config.mfrId, 0x4B775074u);
    EXPECT_EQ(config.sampleRate, 44100.0);
    EXPECT_TRUE(config.receivesMidi);
  }
}

TEST(IdentityTest, ClassInformationRecord) {
  const VmdClassInfo2 info = Vst3ClassInfo();
  const uint8_t cid[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'K', 'w', 'P', 't', 'x', 'q', 'u', 't'};
  EXPECT_EQ(std::memcmp(info.cid, cid, 16), 0);
  EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
  EXPECT_EQ(IdentityField(info.category, sizeof info.category), "Audio Module Class");
  EXPECT_EQ(IdentityField(info.name, sizeof info.name), "Varomindel");
  EXPECT_EQ(info.classFlags, 2u);
  EXPECT_EQ(IdentityField(info.subCategories, sizeof info.subCategories), "Fx|EQ");
  // The class record leaves the vendor empty; the name is in the factory record.
  EXPECT_EQ(IdentityField(info.vendor, sizeof info.vendor), "");
  EXPECT_EQ(IdentityField(info.version, sizeof info.version), "1.6.0");
  EXPECT_EQ(IdentityField(info.sdkVersion, sizeof info.sdkVersion), "VST 3.6.12");
  EXPECT_TRUE(ZeroAfterText(info.category, sizeof info.category));
  EXPECT_TRUE(ZeroAfterText(info.subCategories, sizeof info.subCategories));
  EXPECT_TRUE(ZeroAfterText(info.sdkVersion, sizeof info.sdkVersion));

  const VmdFactoryInfo factory = Vst3FactoryInfo();
  EXPECT_EQ(IdentityField(factory.vendor, sizeof factory.vendor), "TolvaAudio");
  EXPECT_EQ(factory.flags, 16);
  EXPECT_FALSE(IdentityField(factory.url, sizeof factory.url).empty());
  EXPECT_FALSE(IdentityField(factory.email, sizeof factory.email).empty());
}

TEST(IdentityTest, OneReferenceCountedFactory) {
  // Both calls return the same object and each adds a reference, so the releases below must answer
  // 1 and then 0. That holds only while nothing else in the process keeps a reference.
  VmdFactory* first = GetPluginFactory();
  ASSERT_NE(first, nullptr);
  VmdFactory* second = GetPluginFactory();
  EXPECT_EQ(first, second);
  ASSERT_EQ(first->ops->countClasses(first), 1);
  VmdClassInfo2 info;
  // Success is 1 here, not the 0 of a COM result.
  ASSERT_EQ(first->ops->getClassInfo2(first, 0, &info), 1);
  const VmdClassInfo2 expected = Vst3ClassInfo();
  EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);

  VmdPlugin* plugin = first->ops->createInstance(first, info.cid, nullptr);
  ASSERT_NE(plugin, nullptr);
  VmdPluginInfo pluginInfo;
  plugin->ops->getInfo(plugin, &pluginInfo);
  EXPECT_EQ(pluginInfo.api, VMD_API_VST3);
  EXPECT_STREQ(pluginInfo.effectName, "Varomindel");
  plugin->ops->destroy(plugin);

  EXPECT_EQ(first->ops->release(first), 1u);
  // The object outlives the first release through this second reference; after it neither pointer
  // may be used.
  EXPECT_EQ(second->ops->release(second), 0u);
  // After the last release the next call builds a fresh factory with one reference.
  VmdFactory* fresh = GetPluginFactory();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->ops->countClasses(fresh), 1);
  EXPECT_EQ(fresh->ops->release(fresh), 0u);
}

}  // namespace
