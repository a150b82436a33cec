#pragma once
// The editor's controls that the plug-in reaches after building them: the layout moves them, the control
// events, the selected filter, the key catcher and the windows read or change them. The graphics object owns
// every one; the pointers stay valid until the plug-in is destroyed. All null until the editor is built. Set on
// the thread that builds the editor; the controls they point to are touched on the editor's thread only.
#include <array>

#include "editor/EditorLayout.h"

class IControl;
class KQArrowButtonControl;
class KQBitmapControl;
class KQBitmapPickerControl;
class KQCaptionControl;
class KQColorControl;
class KQColorPickerControl;
class KQContactControl;
class KQFaderControl;
class KQFilterInfo;
class KQHelpControl;
class KQKnobMultiControlText;
class KQLogoControl;
class KQMenuSplitter;
class KQMultiPanel;
class KQMultiTextControl;
class KQNumberControl;
class KQPanelControl;
class KQPresetManager;
class KQResizeControl;
class KQSoloSwitchControl;
class KQSwitchControl;
class KQTextButtonControl;
class KQTextControl;
class KQTextInputControl;
class KQTrackControl;
struct TabPage;

// One channel column of the CHANNELS page: the send column, the side-chain column (whose caption line holds
// "CHAIN" and which has no channel caption) or a receive slot's.
struct ChannelColumnControls {
  KQTextControl* text = nullptr;         // "SEND", "SIDE" or "RCV k"
  KQCaptionControl* channel = nullptr;   // the channel list; null in the side-chain column
  KQTextControl* chainText = nullptr;    // "CHAIN", the side-chain column only
  KQTextInputControl* name = nullptr;
  KQColorControl* color = nullptr;
  KQSwitchControl* solo = nullptr;
  KQSwitchControl* hide = nullptr;
};

struct EditorControls {
  static constexpr int kNumReceiveColumns = 8;

  IControl* background = nullptr;
  KQHelpControl* helpButton = nullptr;
  KQFilterInfo* filterInfo = nullptr;
  KQTrackControl* trackControl = nullptr;

  // The preset strip and its row.
  KQMultiPanel* presetStrip = nullptr;
  KQTextButtonControl* presetsButton = nullptr;
  // Up (previous slot), left (previous preset), right (next preset), down (next slot): row order.
  std::array<KQArrowButtonControl*, 4> presetArrows{};
  KQTextControl* presetName = nullptr;
  KQMultiTextControl* compareAB = nullptr;
  std::array<KQTextButtonControl*, 8> quickPresets{};

  // The main panel's four pages, in tab order: MAIN, CHANNELS, TOOLS, GFX (owned by the panel).
  std::array<TabPage*, 4> pages{};

  // The analyser frame, its labels and zoom faders.
  KQPanelControl* analyserFrame = nullptr;
  KQTextControl* vertLabel = nullptr;
  KQTextControl* zoomLabel = nullptr;
  KQTextControl* leftPositionLabel = nullptr;
  KQTextControl* rightPositionLabel = nullptr;
  KQFaderControl* verticalTopFader = nullptr;      // "Vertical top"
  KQFaderControl* verticalBottomFader = nullptr;   // "Vertical bottom"
  KQFaderControl* signalTopFader = nullptr;        // "Signal vertical top"
  KQFaderControl* signalBottomFader = nullptr;     // "Signal vertical bottom"
  KQFaderControl* spectrumLeftFader = nullptr;     // "Spectrum horizontal left"
  KQFaderControl* spectrumRightFader = nullptr;    // "Spectrum horizontal right"

  // Menu section headers by MenuSectionBit; slots without a section stay null.
  std::array<KQMenuSplitter*, kMenuSectionSlots> headers{};

  KQSwitchControl* mode3d = nullptr;

  // The selected filter's row.
  KQTextControl* numberText = nullptr;
  KQArrowButtonControl* previousFilter = nullptr;
  KQNumberControl* filterNumber = nullptr;
  KQArrowButtonControl* nextFilter = nullptr;
  KQTextButtonControl* addButton = nullptr;
  KQTextButtonControl* deleteButton = nullptr;
  KQSoloSwitchControl* soloInvert = nullptr;
  KQCaptionControl* automationChannel = nullptr;
  KQSwitchControl* enable = nullptr;
  KQSwitchControl* lock = nullptr;
  KQBitmapControl* typeSelector = nullptr;
  KQKnobMultiControlText* frequency = nullptr;
  KQKnobMultiControlText* gain = nullptr;
  KQKnobMultiControlText* order = nullptr;
  KQKnobMultiControlText* quality = nullptr;
  KQKnobMultiControlText* ripple = nullptr;
  KQCaptionControl* filterChannel = nullptr;
  KQCaptionControl* model = nullptr;
  KQCaptionControl* filterMode = nullptr;

  // INFO, then the MIDI switches.
  KQSwitchControl* filterInfoSwitch = nullptr;
  KQSwitchControl* midiOn = nullptr;
  KQContactControl* midiClearAll = nullptr;
  KQSwitchControl* midiLearn = nullptr;
  KQSwitchControl* midiClear = nullptr;

  KQTextControl* fftTypeText = nullptr;
  KQCaptionControl* windowCaption = nullptr;
  KQCaptionControl* fftSizeCaption = nullptr;
  KQCaptionControl* blendMethod = nullptr;
  KQCaptionControl* dbTop = nullptr;
  KQCaptionControl* dbSize = nullptr;
  KQSwitchControl* mono = nullptr;
  KQSwitchControl* phase = nullptr;
  KQSwitchControl* swapLR = nullptr;
  KQSwitchControl* mute = nullptr;
  KQKnobMultiControlText* pan = nullptr;

  // The size boxes of the top bar.
  KQCaptionControl* widthBox = nullptr;
  KQTextControl* timesText = nullptr;
  KQCaptionControl* heightBox = nullptr;

  ChannelColumnControls send;
  ChannelColumnControls sideChain;
  std::array<ChannelColumnControls, kNumReceiveColumns> receives{};

  KQLogoControl* logo = nullptr;
  KQLogoControl* secondLogo = nullptr;
  KQTextControl* versionText = nullptr;
  KQResizeControl* resize = nullptr;
  KQColorPickerControl* colorPicker = nullptr;
  KQBitmapPickerControl* bitmapPicker = nullptr;
  KQPresetManager* presetManager = nullptr;
};
