// The plug-in object's life and the editor's frame: construction (the host's thread that creates the instance;
// it also builds the editor), destruction, the sample rate, and the editor's open, resize, frame and look (editor
// thread; from any other thread the look and the layout wait for the editor's next frame).
#include "plugin/Varomindel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analyser/OscControl.h"
#include "editor/KQFilterInfo.h"
#include "vocab/PresetFiles.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQRmsMeterControl.h"
#include "gui/KQTextInput.h"
#include "plugin/ui/HoverWindowAdapters.h"
#include "plugin/FactoryPresets.h"
#include "plugin/ui/HelpTexts.h"
#include "gui/KQPanels.h"
#include "plugin/ui/ControlChannels.h"
#include "plugin/ParamTable.h"
#include "plugin/PluginIdentity.h"

Varomindel::Varomindel(const PlugInstanceInfo& instance) : IPlugBase(MakePluginConfig(instance.api), instance) {
  mLook = std::make_unique<GuiLook>();
  InstallSendChannelsForControls();
  InitColorPalette(mPalette);
  // Every other member has its start value from the class definition.
  AppendParams(kAppendedParams);
  // Held here until attached, so a failing step in between does not leak it.
  auto graphics = std::make_unique<IGraphics>(this, 1024, 600, 25);
  mEngine = std::make_unique<AudioProcessor>();
  mEngine->RunWorkerThread();
  mPost = std::make_unique<AudioPostProcessor>();
  // The capture rings: the audio thread fills them, the analyser view reads them.
  mCapture = std::make_unique<AnalyserCapture>();
  mGainProtection = std::make_unique<GainProtection>();
  ApplySampleRate();
  // The first layout, at 1024 x 600, before the parameters count: the editor is built at its places.
  mLayout.Compute(false, 0, 0, static_cast<int32_t>(kConstructionMenuMask), true);
  NameBuses();
  graphics->EnableMouseOver(true);
  graphics->EnableTooltips(true);
  mLook->LoadBitmaps(graphics.get());
  DeclareParams();
  BuildEditor(graphics.get());
  AttachEditorGraphics(graphics.release());
  AssignHelpTexts(*GetGUI());
  ShowPanelPage();
  MakeDefaultPreset("-");
  InstallFactoryPresets();
  // Filter 1, and the filter controls enabled or greyed for the selection (on the editor's first frame).
  SelectFilter(1);
}

Varomindel::~Varomindel() {
  ReleaseSendChannelOnDestroy();
  mGainProtection.reset();
  // The worker reads the filter list, so it is joined before the engine goes.
  mEngine->StopWorkerThread();
  mEngine.reset();
  mPost.reset();
  mCapture.reset();
  mLook.reset();
}

void Varomindel::NameBuses() {
  if (QueryPluginApi() == kAPIVST2) {
    SetInputLabel(0, "Main input left");
    SetInputLabel(1, "Main input right");
    SetInputLabel(2, "Side chain input left");
    SetInputLabel(3, "Side chain input right");
    SetOutputLabel(0, "Output left");
    SetOutputLabel(1, "Output right");
  } else {
    SetInputBusLabel(0, "Main input");
    SetInputBusLabel(1, "Side chain input");
    SetOutputBusLabel(0, "Output");
  }
}

void Varomindel::DeclareParams() { DeclareParamTable(Params(), mPalette); }

void Varomindel::ApplySampleRate() {
  // A host rate below 1 Hz would truncate to 0, at which no filter can be designed.
  const int rate = std::max(1, static_cast<int>(GetSampleRate()));
  mSampleRate = rate;
  mCapture->SetSampleRate(rate);
  mCapture->ResizeRings();
  // The analyser view takes the rate over at its next frame and redraws in full.
  if (mAnalyser) mAnalyser->MarkViewChanged();
  if (mMeter) mMeter->SetSampleRate(rate);
  mGainProtection->ApplySampleRate(rate);
  // Every filter clamped to 10 .. rate/2 - 1 Hz and marked dirty; crossfade and hold follow the rate.
  mEngine->SetSampleRate(rate);
  mPost->SetSampleRate(rate);
  mHostTime.mTempo = std::trunc(QueryHostTempo());
  QueryHostTimeInfo(&mHostTime);
}

void Varomindel::InstallFactoryPresets() {
  // A file that cannot be written is left for the next instance to try again; the host learns the first and why.
  VmdFactoryPresetInstall& report = mFactoryInstall;
  for (const FactoryPresetFile& file : FactoryPresetFiles()) {
    const PresetFileStatus status = InstallFactoryFile(file.fileName, file.stored);
    const int cause = errno;
    if (status == PresetFileStatus::kAlreadyPresent) continue;
    ++report.missing;
    if (status == PresetFileStatus::kOk) {
      ++report.installed;
      continue;
    }
    if (status == PresetFileStatus::kNoPath) report.noFolder = 1;
    if (report.firstFailed[0]) continue;
    std::snprintf(report.firstFailed, sizeof report.firstFailed, "%s", file.fileName.c_str());
    if (status == PresetFileStatus::kWriteFailed) {
      std::snprintf(report.reason, sizeof report.reason, "%s", std::strerror(cause));
    }
  }
}

bool Varomindel::GetFactoryPresetInstall(VmdFactoryPresetInstall* report) const {
  *report = mFactoryInstall;
  return true;
}

void Varomindel::ResetProcessing(bool switchingOff) {
  LockGuard lock(Mutex());
  if (!switchingOff) ApplySampleRate();
}

void Varomindel::EditorResized(int width, int height) {
  if (width != mLayout.width || height != mLayout.height) {
    mLayout.width = width;
    mLayout.height = height;
    // Straight into the parameters: the host is not told and nothing is dispatched.
    PlugParam* widthParam = GetParam(kDisplayWidth);
    PlugParam* heightParam = GetParam(kDisplayHeight);
    if (widthParam->Value() != width) widthParam->Set(width);
    if (heightParam->Value() != height) heightParam->Set(height);
    mAnalyser->MarkViewChanged();
  }
  ApplyLayout();
}

void Varomindel::ApplyLookParam(int index) {
  unsigned group = 0;
  if (index >= kTextR && index <= kTextB) group = kLookMain;
  else if (index >= kSecR && index <= kSecB) group = kLookSecondary;
  else if (index >= kViewR && index <= kViewB) group = kLookView;
  else if (index >= kBackR && index <= kBackB) group = kLookBack;
  if (!group) return;
  // Host automation and restores arrive on other threads; the look is drawn from on the editor's.
  if (!IsEditorThread()) {
    mLookPosted.fetch_or(group, std::memory_order_acq_rel);
    return;
  }
  ApplyLookGroups(group);
}

void Varomindel::ApplyLookGroups(unsigned groups) {
  auto value = [this](int index) { return static_cast<int>(GetParam(index)->Value()); };
  if (groups & kLookMain) mLook->SetMainColor(value(kTextR), value(kTextG), value(kTextB));
  if (groups & kLookSecondary) {
    mLook->TintBackground(value(kSecR), value(kSecG), value(kSecB));
    mLook->RefreshControlBitmaps();
  }
  if (groups & kLookView) mLook->SetViewColor(value(kViewR), value(kViewG), value(kViewB));
  if (groups & kLookBack) mLook->SetBackgroundColor(value(kBackR), value(kBackG), value(kBackB));
  // The analyser redraws with the view and background colours; every control with the main and secondary.
  if (IGraphics* graphics = GetGUI()) graphics->SetAllDirty();
}

void Varomindel::OnEditorFrame() {
  if (const unsigned groups = mLookPosted.exchange(0, std::memory_order_acq_rel)) ApplyLookGroups(groups);
  if (mPanelPosted.exchange(false, std::memory_order_acq_rel)) ShowPanelPage();
  if (mPresetHeaderPosted.exchange(false, std::memory_order_acq_rel)) ShowRestoredPresetHeader();
  // The audio thread or a restore changed the selection or the selected filter.
  if (mFilterRowRefresh.load(std::memory_order_relaxed)) ShowSelectedFilter();
  if (mResizePosted.exchange(false, std::memory_order_acq_rel)) ResizeEditorToParams();
  if (TakeMidiBindingsChanged() && mFilterInfo) mFilterInfo->ShowMidiBindings();
  SyncChannelNames();
  FollowInfoWindowFilter();
}

void Varomindel::FollowInfoWindowFilter() {
  KQFilterInfo* window = mFilterInfo;
  if (!window || !window->IsShown() || window->Received()) return;
  LockGuard lock(Mutex());
  const Filter* there = mEngine->GetFilter(window->OwnFilterNumber() - 1);
  if (there && there->identifier == window->Identifier()) return;
  // A load, a restore, a delete elsewhere or a receiver's request changed the list under the window: it follows
  // its filter to its new place, and closes, pinned or not, when the filter is gone.
  for (int i = 0; i < mEngine->FilterCount(); ++i) {
    const Filter* f = mEngine->GetFilter(i);
    if (f->identifier == window->Identifier()) {
      window->ShowOwnFilter(i + 1, *f, nullptr);
      return;
    }
  }
  window->Close();
}

void Varomindel::SyncChannelNames() {
  static_assert(kStateNumChannelNames == 2 + EditorControls::kNumReceiveColumns);
  std::array<KQTextInputControl*, kStateNumChannelNames> inputs{mEditor.send.name, mEditor.sideChain.name};
  for (size_t k = 0; k < mEditor.receives.size(); ++k) inputs[2 + k] = mEditor.receives[k].name;
  LockGuard lock(Mutex());
  const bool restored = mChannelNamesPosted.exchange(false, std::memory_order_acq_rel);
  for (size_t i = 0; i < inputs.size(); ++i) {
    KQTextInputControl* input = inputs[i];
    StateChannelName& name = mChannelNames[i];
    if (!input) continue;
    if (restored) {
      input->SetText(name.data());
      input->StoreChannelName();  // the send name reaches a channel this instance already owns
    } else if (std::strncmp(input->GetText(), name.data(), name.size()) != 0) {
      const size_t length = strnlen(input->GetText(), name.size() - 1);
      std::memcpy(name.data(), input->GetText(), length);
      name[length] = '\0';
    }
  }
}

void Varomindel::ResizeEditorToParams() {
  if (!IsEditorThread()) {
    mResizePosted.store(true, std::memory_order_release);
    return;
  }
  IGraphics* graphics = GetGUI();
  const int width = static_cast<int>(GetParam(kDisplayWidth)->Value());
  const int height = static_cast<int>(GetParam(kDisplayHeight)->Value());
  if (graphics && (width != mLayout.width || height != mLayout.height)) graphics->Resize(width, height);
}

void Varomindel::OnEditorOpen() {
  // The window opens at the stored size, laid out for the stored display mode and sections.
  ResizeEditorToParams();
  UpdateEditorLayout();
}

void Varomindel::ShowPanelPage() {
  if (!IsEditorThread()) {
    mPanelPosted.store(true, std::memory_order_release);
    return;
  }
  if (!mMainPanel) return;
  mMainPanel->SetScrollMode(GetParam(kAllInOne)->Value() == 1.0);
  mMainPanel->SetValueFromParam(GetParam(kPanel)->GetNormalized());
  mMainPanel->ShowSelectedPage();
}

void Varomindel::UpdateEditorLayout() {
  mAnalyser->MarkViewChanged();
  ApplyLayout();
  if (IGraphics* graphics = GetGUI()) graphics->SetAllDirty();
}
