// The AAX description against a collection that records every call: the calls in order with their values,
// the missing descriptor, how errors are kept and what is skipped after one, the stem formats, and that the
// two procedures handed over really create a plug-in instance and its editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "editorhost/HeadlessEditor.h"
#include "framework/IPlugAAX.h"
#include "plugin/formats/AaxDescription.h"
#include "tests/plugin/RedirectAppData.h"  // the instance may write its factory presets

namespace {

// Pads to eight upper-case digits, so 0x00010600 becomes "00010600", the form in which kAllCalls
// holds versions and ids.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// Every call as one line; the call numbered failAt (counting from 0) returns failWith.
class RecordingCollection : public AaxCollection, public AaxEffectDescriptor {
 public:
  std::vector<std::string> calls;
  // Index of the call that fails. The default -1 matches no call, because indices start at 0.
  int failAt = -1;
  int32_t failWith = -1;
  bool giveDescriptor = true;
  // The handed-over procedures, sorted by kind, so that a test can call them once the description
  // has finished.
  std::vector<VmdAaxProc> createEffect, createEditor;

  // The recorder is its own descriptor, so calls on the collection and on the descriptor land in
  // one list in their true order. This call bypasses Record: it takes index 0 but ignores failAt,
  // and giveDescriptor alone decides whether it fails.
  AaxEffectDescriptor* NewDescriptor() override {
    calls.push_back("NewDescriptor");
    return giveDescriptor ? this : nullptr;
  }
  // Extra text appears only when the descriptor is not the one NewDescriptor returned, so a match
  // with kAllCalls also proves that the same descriptor came back.
  int32_t AddEffect(const char* bundleId, AaxEffectDescriptor* descriptor) override {
    return Record(std::string("AddEffect ") + bundleId + (descriptor == this ? "" : " (another descriptor)"));
  }
  int32_t SetManufacturerName(const char* name) override { return Record(std::string("SetManufacturerName ") + name); }
  int32_t SetPackageVersion(uint32_t version) override { return Record("SetPackageVersion " + Hex(version)); }
  int32_t AddName(const char* name) override { return Record(std::string("AddName ") + name); }
  int32_t AddCategory(uint32_t category) override { return Record("AddCategory " + std::to_string(category)); }
  int32_t AddComponent(const VmdAaxComponent& c) override {
    return Record("AddComponent in " + std::to_string(c.inputStem) + " out " + std::to_string(c.outputStem) +
                  (c.sideChain ? " side chain" : "") + " maker " + Hex(c.manufacturerId) + " product " +
                  Hex(c.productId) + " native " + Hex(c.nativeTypeId) + " AudioSuite " + Hex(c.audioSuiteTypeId) +
                  " MIDI \"" + c.midiInputName + "\"" + (c.midiInputEnabled ? " on" : " off") + " global \"" +
                  c.globalMidiName + "\" " + Hex(c.globalMidiChannelMask) + " transport \"" + c.transportName + "\"");
  }
  // Files the pointer before Record decides the result, so a refused call still leaves it in the
  // vector. A kind other than VMD_AAX_PROC_CREATE_EFFECT goes to createEditor.
  int32_t AddProcPtr(int32_t kind, VmdAaxProc proc) override {
    (kind == VMD_AAX_PROC_CREATE_EFFECT ? createEffect : createEditor).push_back(proc);
    return Record("AddProcPtr " + std::to_string(kind) + (proc ? "" : " null"));
  }

 private:
  // Logs the call before choosing the result, so a failing call is in the list too. The index is
  // the size after the push less one: with failAt 4 the fifth call returns failWith and the others
  // return 0.
  int32_t Record(std::string call) {
    calls.push_back(std::move(call));
    return static_cast<int>(calls.size()) - 1 == failAt ? failWith : 0;
  }
};

// The full expected log, 13 entries numbered 0 to 12. Each AddComponent entry is two adjacent
// literals joined into one string, so a comma between them would shift the later indices. The
// error test below refers to entries by position and must change along with this list.
const std::vector<std::string> kAllCalls = {
    "NewDescriptor",
    "AddName Varomindel",
    "AddName Vrmd",
    "AddCategory 1",
    "AddComponent in 1 out 1 side chain maker 4B775074 product 78717574 native 45464E31 AudioSuite 45464131 "
    "MIDI \"Varomindel Midi\" on global \"GlobalMIDI\" 0000FFFF transport \"Transport\"",
    "AddComponent in 2 out 2 side chain maker 4B775074 product 78717574 native 45464E32 AudioSuite 45464132 "
    "MIDI \"Varomindel Midi\" on global \"GlobalMIDI\" 0000FFFF transport \"Transport\"",
    "AddProcPtr 0",
    "AddProcPtr 1",
    "AddEffect example.tolvaaudio.aax.Varomindel",
    "SetManufacturerName Tolva Audio",
    "SetManufacturerName Tolva Audio",
    "SetManufacturerName KwPt",
    "SetPackageVersion 00010600",
};

TEST(AaxDescriptionTest, DescribesTheEffectInOrder) {
  RecordingCollection collection;
  EXPECT_EQ(DescribeAaxEffect(collection), 0);
  EXPECT_EQ(collection.calls, kAllCalls);
}

// A null descriptor ends the description at once: the log holds the one request, and neither the
// manufacturer nor the version is set.
TEST(AaxDescriptionTest, WithoutADescriptorNothingElseIsAsked) {
  RecordingCollection collection;
  collection.giveDescriptor = false;
  EXPECT_EQ(DescribeAaxEffect(collection), VMD_AAX_ERR_NO_DESCRIPTOR);
  EXPECT_EQ(collection.calls, std::vector<std::string>{"NewDescriptor"});
}

TEST(AaxDescriptionTest, TheFirstErrorIsReturnedAndOnlyAFailedProcedureSkipsCalls) {
  // Indices into kAllCalls.
  constexpr int kFirstComponent = 4, kEffectProc = 6, kEditorProc = 7, kAddEffect = 8, kLastMaker = 11, kVersion = 12;
  // Each case names the call that fails and the calls that must then be missing. A failed effect
  // procedure suppresses the editor procedure and AddEffect, and a failed editor procedure
  // suppresses AddEffect. The manufacturer and version calls still follow in both cases.
  const struct {
    int failAt;
    std::vector<int> skipped;
  } cases[] = {
      {1, {}},
      {kFirstComponent, {}},
      {kEffectProc, {kEditorProc, kAddEffect}},
      {kEditorProc, {kAddEffect}},
      {kAddEffect, {}},
      {kLastMaker, {}},
      {kVersion, {}},
  };
  for (const auto& c : cases) {
    RecordingCollection collection;
    collection.failAt = c.failAt;
    // A different code for each case, such as -20006 for failAt 6, ties the returned error to the
    // call that produced it.
    collection.failWith = -20000 - c.failAt;
    EXPECT_EQ(DescribeAaxEffect(collection), collection.failWith) << kAllCalls[c.failAt];
    // The expected log is kAllCalls without the skipped entries. The failing call stays in, since
    // Record logs it first: for failAt 6, entries 7 and 8 drop out and 11 remain.
    std::vector<std::string> expected;
    for (int i = 0; i < static_cast<int>(kAllCalls.size()); ++i) {
      if (std::find(c.skipped.begin(), c.skipped.end(), i) == c.skipped.end()) expected.push_back(kAllCalls[i]);
    }
    EXPECT_EQ(collection.calls, expected) << kAllCalls[c.failAt];
  }
}

TEST(AaxDescriptionTest, StemFormatsByChannelCount) {
  // The array index is the channel count. Counts 1 to 8 have a format, while 0, 9 and the negative
  // count tested below give VMD_AAX_STEM_NONE.
  const int expected[] = {VMD_AAX_STEM_NONE, VMD_AAX_STEM_MONO, VMD_AAX_STEM_STEREO, VMD_AAX_STEM_LCR,
                          VMD_AAX_STEM_QUAD, VMD_AAX_STEM_5_0, VMD_AAX_STEM_5_1, VMD_AAX_STEM_6_1,
                          VMD_AAX_STEM_7_1, VMD_AAX_STEM_NONE};
  for (int n = 0; n < 10; ++n) EXPECT_EQ(IPlugAAX::StemFormat(n), expected[n]) << n;
  EXPECT_EQ(IPlugAAX::StemFormat(-1), VMD_AAX_STEM_NONE);
}

TEST(AaxDescriptionTest, TheProceduresCreateAnAaxInstanceAndItsEditor) {
  RecordingCollection collection;
  ASSERT_EQ(DescribeAaxEffect(collection), 0);
  ASSERT_EQ(collection.createEffect.size(), 1u);
  ASSERT_EQ(collection.createEditor.size(), 1u);
  // Both procedures travel as the generic VmdAaxProc and must be cast back to their real
  // signatures before the call. Swapping the two casts would compile but call through the wrong
  // type.
  auto createEffect = reinterpret_cast<VmdAaxCreateEffectProc>(collection.createEffect[0]);
  auto createEditor = reinterpret_cast<VmdAaxCreateEditorProc>(collection.createEditor[0]);
  VmdPlugin* plugin = createEffect(nullptr);
  ASSERT_NE(plugin, nullptr);
  VmdPluginInfo info{};
  plugin->ops->getInfo(plugin, &info);
  EXPECT_EQ(info.api, VMD_API_AAX);
  EXPECT_EQ(info.numParams, 264);
  EXPECT_STREQ(info.channelConfigs, "2-1 3-2");
  {
    // The editor lives in its own block so that its destructor runs before the plug-in it was
    // created from is destroyed.
    HeadlessEditor editor([&](const VmdEditorHost* host) { return createEditor(plugin, host); });
    EXPECT_TRUE(editor.IsOpen());
    EXPECT_EQ(editor.Info().width, 1024);
  }
  // Without a plug-in the editor procedure returns null instead of creating an editor.
  EXPECT_EQ(createEditor(nullptr, nullptr), nullptr);
  plugin->ops->destroy(plugin);
}

// The host's C table, as ACFRegisterPlugin receives it, reaches the description unchanged.
struct CTable {
  RecordingCollection recorder;
  // Only the address of this field is used. It stands for the opaque descriptor that the table
  // hands out and later compares.
  int descriptorHandle = 0;
  // The table's functions are lambdas without captures, as plain function pointers require, so
  // they reach their state through the collection's context, which must point to a CTable.
  static RecordingCollection& R(VmdAaxCollection* c) { return static_cast<CTable*>(c->context)->recorder; }
  static VmdAaxDescriptor* D(VmdAaxCollection* c) {
    return reinterpret_cast<VmdAaxDescriptor*>(&static_cast<CTable*>(c->context)->descriptorHandle);
  }
};

// Runs the same description through IPlugAAX::RegisterPlugin and a C table. The log must equal
// that of the direct call, so the wrapper may not drop, reorder or alter anything.
TEST(AaxDescriptionTest, TheWrapperPassesTheHostsTableThrough) {
  // Initialised by position, so the order must follow the fields of VmdAaxCollectionOps, starting
  // with the structure's own size.
  static const VmdAaxCollectionOps ops = {
      sizeof(VmdAaxCollectionOps),
      [](VmdAaxCollection* c) { return CTable::R(c).NewDescriptor() ? CTable::D(c) : nullptr; },
      [](VmdAaxCollection* c, VmdAaxDescriptor* d, const char* n) { return d == CTable::D(c) ? CTable::R(c).AddName(n) : -1; },
      [](VmdAaxCollection* c, VmdAaxDescriptor*, uint32_t k) { return CTable::R(c).AddCategory(k); },
      [](VmdAaxCollection* c, VmdAaxDescriptor*, const VmdAaxComponent* k) { return CTable::R(c).AddComponent(*k); },
      [](VmdAaxCollection* c, VmdAaxDescriptor*, int32_t k, VmdAaxProc p) { return CTable::R(c).AddProcPtr(k, p); },
      [](VmdAaxCollection* c, const char* b, VmdAaxDescriptor* d) {
        // Translates the opaque handle back to the recorder, which AddEffect expects as its
        // descriptor. A foreign handle yields -1 and leaves no entry, so the log comparison would
        // fail.
        return d == CTable::D(c) ? CTable::R(c).AddEffect(b, &CTable::R(c)) : -1;
      },
      [](VmdAaxCollection* c, const char* n) { return CTable::R(c).SetManufacturerName(n); },
      [](VmdAaxCollection* c, uint32_t v) { return CTable::R(c).SetPackageVersion(v); },
  };
  CTable table;
  VmdAaxCollection collection{&ops, &table};
  EXPECT_EQ(IPlugAAX::RegisterPlugin(&collection, DescribeAaxEffect), 0);
  EXPECT_EQ(table.recorder.calls, kAllCalls);

  // No collection, or a table from an older host that lacks operations, gives no descriptor.
  EXPECT_EQ(IPlugAAX::RegisterPlugin(nullptr, DescribeAaxEffect), VMD_AAX_ERR_NO_DESCRIPTOR);
  VmdAaxCollectionOps shorter = ops;
  // The size now ends just before setPackageVersion, though the pointer itself is still filled in.
  // The refusal therefore has to come from the size and not from a null check.
  shorter.structSize = offsetof(VmdAaxCollectionOps, setPackageVersion);
  VmdAaxCollection old{&shorter, &table};
  EXPECT_EQ(IPlugAAX::RegisterPlugin(&old, DescribeAaxEffect), VMD_AAX_ERR_NO_DESCRIPTOR);
}

}  // namespace
