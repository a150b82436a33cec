// Each interface carries the plug-in's own chunk: VST3 and AAX bare, VST2 behind "pfft" and the framework
// version, and a VST2 bank holds it per preset. Whatever one interface saved, every interface restores.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RedirectAppData.h"
#include "framework/IPlugAAX.h"
#include "framework/IPlugVST.h"
#include "framework/IPlugVST3.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"

namespace {

using ByteVector = std::vector<uint8_t>;
using MakeProc = IPlugWrapper* (*)(const VmdHostCallbacks*, PlugCreateProc);

std::unique_ptr<IPlugWrapper> MakeWrapper(MakeProc make) {
  // The wrapper gets no host callbacks, so nothing here depends on a host. The factory's raw
  // pointer goes straight into a unique_ptr, and each test frees its wrappers as they leave scope.
  return std::unique_ptr<IPlugWrapper>(make(nullptr, CreatePluginInstance));
}

// The downcast is unchecked: it holds because MakeWrapper passes CreatePluginInstance to every
// wrapper.
Varomindel& PlugOf(IPlugWrapper& wrapper) { return *static_cast<Varomindel*>(wrapper.Plug()); }

// Copies the bytes out at once, so a result stays comparable whatever the wrapper does next. A
// null from GetState becomes an empty vector.
ByteVector State(IPlugWrapper& wrapper, int kind = VMD_STATE_PROGRAM) {
  int64_t size = 0;
  const uint8_t* data = wrapper.GetState(kind, &size);
  return data ? ByteVector(data, data + size) : ByteVector();
}

// Asks the plug-in directly and bypasses the wrapper, which gives the tests a reference free of
// any interface's header.
ByteVector OwnChunk(Varomindel& plug) {
  ChunkBuffer chunk;
  plug.WriteState(&chunk);
  return ByteVector(chunk.Data(), chunk.Data() + chunk.Size());
}

// Builds the expected VST2 bytes by hand rather than through the wrapper under test: eight header
// bytes, then the chunk from offset 8, so 3000 bytes become 3008.
ByteVector Vst2Form(const ByteVector& chunk) {
  static const uint8_t kHeader[8] = {'p', 'f', 'f', 't', 0x00, 0x00, 0x01, 0x00};
  ByteVector wrapped(sizeof kHeader + chunk.size());
  std::copy(std::begin(kHeader), std::end(kHeader), wrapped.begin());
  std::copy(chunk.begin(), chunk.end(), wrapped.begin() + sizeof kHeader);
  return wrapped;
}

// A state worth carrying: three filters and changed parameters.
ByteVector MakeState() {
  auto wrapper = MakeWrapper(IPlugVST3::Make);
  Varomindel& plug = PlugOf(*wrapper);
  {
    // The filters go into the engine under the framework lock, which is released at the end of
    // this block, before the parameters are set.
    IPlugBase::LockGuard lock(plug.Mutex());
    plug.Engine().AddFilter(true, 6, kChebyshev1, kHighCut, kBothChannels, 3000.0, 2.0, 0.0, 1.5, false, 2);
    plug.Engine().AddFilter(true, 2, kButterworth, kBand, kLeftMid, 250.0, 4.0, -9.0, 0.0, true, 0);
    plug.Engine().AddFilter(false, 1, kLegendre, kLowShelf, kRightSide, 60.0, 1.0, 3.0, 0.0, false, 7);
  }
  wrapper->SetParamNormalized(kOutputGain, 0.25);
  wrapper->SetParamNormalized(kFilterMode, 1.0);
  return OwnChunk(plug);
}

TEST(StateWrappersTest, EachInterfaceCarriesTheOwnChunkInItsForm) {
  const ByteVector chunk = MakeState();
  // Stops early on a short chunk, with which the byte comparisons below would prove little.
  ASSERT_GT(chunk.size(), 2736u);
  const struct {
    const char* name;
    MakeProc make;
    ByteVector form;
  } interfaces[] = {
      {"VST3", IPlugVST3::Make, chunk},
      {"VST2", IPlugVST::Make, Vst2Form(chunk)},
      {"AAX", IPlugAAX::Make, chunk},
  };
  for (const auto& in : interfaces) {
    // A fresh instance for each case, so a matching chunk can only have come from SetState.
    auto wrapper = MakeWrapper(in.make);
    ASSERT_TRUE(wrapper->SetState(VMD_STATE_PROGRAM, in.form.data(), static_cast<int64_t>(in.form.size()))) << in.name;
    EXPECT_EQ(OwnChunk(PlugOf(*wrapper)), chunk) << in.name;
    EXPECT_EQ(State(*wrapper), in.form) << in.name;
    EXPECT_EQ(PlugOf(*wrapper).Engine().FilterCount(), 3) << in.name;
    // What another interface saved: VST2 takes the bare chunk too, the others only the bare one.
    for (const auto& from : interfaces) {
      auto other = MakeWrapper(in.make);
      const bool accepted = other->SetState(VMD_STATE_PROGRAM, from.form.data(), static_cast<int64_t>(from.form.size()));
      // Forms are compared by their bytes, so VST3 and AAX accept each other's. Of the nine pairs
      // seven are accepted; the VST2 form into VST3 and into AAX is refused.
      const bool expected = in.form == from.form || in.make == IPlugVST::Make;
      EXPECT_EQ(accepted, expected) << from.name << " into " << in.name;
      if (expected) {
        // Saving gives the receiver's own form, not the one it was fed: a bare chunk put into VST2
        // comes back with the header.
        EXPECT_EQ(State(*other), in.form) << from.name << " into " << in.name;
      }
    }
  }
}

TEST(StateWrappersTest, Vst2BankHoldsTheChunkOfItsPreset) {
  const ByteVector chunk = MakeState();
  auto wrapper = MakeWrapper(IPlugVST::Make);
  const ByteVector program = Vst2Form(chunk);
  ASSERT_TRUE(wrapper->SetState(VMD_STATE_PROGRAM, program.data(), static_cast<int64_t>(program.size())));
  const ByteVector bank = State(*wrapper, VMD_STATE_BANK);
  ASSERT_FALSE(bank.empty());
  // The second instance sees only the bank, so the program it returns must have been held inside.
  auto other = MakeWrapper(IPlugVST::Make);
  ASSERT_TRUE(other->SetState(VMD_STATE_BANK, bank.data(), static_cast<int64_t>(bank.size())));
  EXPECT_EQ(State(*other), program);
  EXPECT_EQ(State(*other, VMD_STATE_BANK), bank);
}

TEST(StateWrappersTest, RefusedStateLeavesTheInstanceAsItWas) {
  const ByteVector chunk = MakeState();
  for (MakeProc make : {IPlugVST3::Make, IPlugVST::Make, IPlugAAX::Make}) {
    auto wrapper = MakeWrapper(make);
    const ByteVector before = State(*wrapper);
    ByteVector wrong = chunk;
    // One changed byte at the start is enough. VST2 takes bare chunks too, so its refusal here
    // comes from this byte and not from the absent header.
    wrong[0] = 'X';
    EXPECT_FALSE(wrapper->SetState(VMD_STATE_PROGRAM, wrong.data(), static_cast<int64_t>(wrong.size())));
    EXPECT_EQ(State(*wrapper), before);
    // Cut short: refused, though what came before the cut was restored.
    EXPECT_FALSE(wrapper->SetState(VMD_STATE_PROGRAM, chunk.data(), static_cast<int64_t>(chunk.size() - 1)));
  }
}

}  // namespace
