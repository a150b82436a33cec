// The help text table and its assignment to the editor's controls. Any thread for the texts; the builder's thread
// for the assignment.
#include "plugin/ui/HelpTexts.h"

#include <array>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "vocab/EditorTags.h"
#include "vocab/Params.h"

namespace {

// Indices first, first + step, … up to last share one text.
struct HelpRow {
  // A single index becomes the range from itself to itself with step 1, so the loop in MakeLookup
  // runs exactly once for it. The three constructors differ in their number of arguments, which
  // lets a table row be written as two, three or four values in braces.
  constexpr HelpRow(int32_t index, const char* text) : HelpRow(index, index, 1, text) {}
  // Covers every index between the two ends, both included, so a row of this form relies on its
  // indices being consecutive in their enum. {kLight1X, kLight1Z, text} reaches the coordinate in
  // the middle only because its index lies between the two. An unrelated index inserted there
  // would take the same text without a compile error, unless a later row replaced it.
  constexpr HelpRow(int32_t first, int32_t last, const char* text) : HelpRow(first, last, 1, text) {}
  // The other two constructors end here. The step must be positive: with 0 the loop in MakeLookup
  // would never get past last, and since the tables are built during compilation, the build would
  // fail rather than the program hang.
  constexpr HelpRow(int32_t first, int32_t last, int32_t step, const char* text)
      : first(first), last(last), step(step), text(text) {}
  // last is included, not one past the end, and need not be hit exactly: first 10, last 33, step 8
  // covers 10, 18 and 26. A last below first covers nothing and raises no error, so swapped ends
  // show up only as a missing help text.
  int32_t first, last, step;
  // Points at a string literal, which lives as long as the program, so nothing owns or frees it.
  // MakeLookup copies the pointer, not the characters, and all indices of a row share one string.
  const char* text;
};

// One field of every receive slot.
constexpr HelpRow EveryReceiveSlot(ReceiveSlotField field, const char* text) {
  // Slots are numbered from 1 here, so the range runs from the field in slot 1 to the same field
  // in slot kNumReceiveSlots. Stepping by kReceiveSlotSize lands on that field in each slot and
  // skips the other fields between. With a slot size of 6 and the field at index 100 in slot 1,
  // eight slots would give 100, 106 and so on up to 142. This holds only while the slots lie
  // exactly kReceiveSlotSize indices apart.
  return HelpRow(ReceiveSlotParamIndex(1, field), ReceiveSlotParamIndex(kNumReceiveSlots, field), kReceiveSlotSize,
                 text);
}

// Three rows of kParamRows refer to this text, so its wording changes in one place. Adjacent
// literals are joined with nothing between them, which is why a piece that continues on the next
// line ends with its own space.
constexpr const char* kSoloText =
    "Solo signal\n"
    "Turns solo on for this signal and turns off all signals that are not solo (the outgoing signal isn't "
    "modified).";
// Used by three rows as well. The single line feed separates the title from the description and
// has to stay when the wording changes.
constexpr const char* kHideText =
    "Hide signal\n"
    "Hides this signal.";

// The rows may stand in any order, because MakeLookup files them by index. Where two rows name the
// same index, the later one silently replaces the earlier. A parameter without a row is not an
// error: its entry stays "", and AssignHelpTexts then tries the tag of the control. A new
// parameter therefore needs a row here only if its controls should show a text of their own.
constexpr HelpRow kParamRows[] = {
    {kFunction, "Function\n"
        "Choose the analyzation function you want to use (oscilloscope, spectrum analyzer, waterfall, "
        "gonio meter or one of the combined views)."},
    {kBypass, "Bypass\n"
        "Bypasses the complete analyzation, processing and user interface."},
    {kFreeze, "Freeze\n"
        "Freezes just the real time analyzation. The user interface and processing stay fully "
        "functional."},
    {kFreezeAllToggle, "Freeze all / Global freeze\n"
        "Freezes all instances of Varomindel. The text \"Freeze All\" will be shown in the "
        "analyzation window to remind you that everything has been frozen by the user."},
    {kFilterMode, "Filter mode\n"
        "Choose between zero latency (with phase shift), linear phase (with latency just for the "
        "current signal) or zero phase (with latency for your whole DAW session)."},
    {kPhaseOn, "Phase switch\n"
        "Switches the phase of the outgoing signal."},
    {kMonoOn, "Mono mode\n"
        "Mixes the outgoing signal to mono."},
    {kGainProtectionOn, "Gain protection on/off\n"
        "Turns the gain protection on/off to protect your ears and speakers."},
    {kGainProtectionAt, "Gain protection level\n"
        "Applies a gain protection to the outgoing signal at this dB level."},
    {kOutputGain, "RMS, peak, peak hold & gain\n"
        "Shows the different levels and applies the choosen output gain. The gain knob will be "
        "automatically colored red and lowered if the gain protection is active."},
    {kSwapLROn, "Swap L/R switch\n"
        "Swaps the left and right input channel."},
    {kAnalyserWindow, "FFT window function\n"
        "Choose from 7 different FFT window functions."},
    {kFftAverage, "FFT average\n"
        "Controls the average time of the FFT/spectrum analyzer."},
    {kFftSize, "FFT size\n"
        "Adjust the window size of the FFT function to a value between 128 and 65536. Higher values "
        "are more detailed but need more CPU time."},
    {kAnalyserTilt, "Tilt/Slope\n"
        "Spectrum weightning from -6 to +6 dB for a better visualization."},
    {kNyquistMode, "Nyquist mode\n"
        "The spectrum high frequency will be set up to nyquist frequency = half sample rate."},
    {kCorrelator, "Correlation meter\n"
        "Turns the correlation meter on/off. The red zone means that something in the signal is out "
        "of phase and should be corrected to avoid phase cancellations. The blue zone means that the "
        "L/R channels are in phase with a frequency boost. The middle means that no problems are "
        "detected."},
    {k3dMode, "3d mode\n"
        "Turns the 3d visualization mode on/off."},
    {kDisplayWidth, "Display resolution width\n"
        "Directly input the display width."},
    {kDisplayHeight, "Display resolution height\n"
        "Directly input the display height."},
    {kAllInOne, "All in one\n"
        "All controls are dynamically muxed into one scrollable panel (depending on the current "
        "display width)."},
    {kTwoChannelsOn, "Two channel mode\n"
        "Displays two channels (L/R or M/S) of all displayed signals."},
    {kMidSideOn, "M/S (mid/side) mode\n"
        "Switches from stereo L/R=left/right to M/S=mid/side mode."},
    {kFilledOn, "Filled spectrum\n"
        "Fills the main spectrum with a solid pattern considering blending type and amount (in 2D "
        "mode)."},
    {kAntialiasOn, "Antialias\n"
        "Applies an antialias Filter to the drawing of the spectrums display."},
    {kSmoothWidth, "Smoothing factor\n"
        "Smoothes the spectrum display by applying a smoothing algorithm for better visualization."},
    {kBlend, "Blending\n"
        "This is the amount of spectrum display blending for better visualization, adjust it to your "
        "needs (2D mode only)."},
    {kBlendMethod, "Blend type\n"
        "Choose from 5 different types of graphical blending types (2D only)."},
    {kVerticalTop, "Filter response vertical top position\n"
        "Sets the vertical top position of the filter response."},
    {kVerticalBottom, "Filter response vertical bottom position\n"
        "Sets the vertical bottom position of the filter response."},
    {kSpectrumLeft, "Horizontal left position\n"
        "This is the horizontal left position in the spectrum. Also use the right mouse button at the "
        "spectrum display to move the display."},
    {kSpectrumRight, "Horizontal right position\n"
        "This is the horizontal right position in the spectrum. Also use the right mouse button at "
        "the spectrum display to move the display."},
    {kSignalTop, "Signal vertical top position\n"
        "Sets the vertical top position of the signal."},
    {kSignalBottom, "Signal vertical bottom position\n"
        "Sets the vertical bottom position of the signal."},
    {kShowPost, "Signal pre\n"
        "Shows/hides the input signal before the filter processing."},
    {kExternFill, "Filled external spectrums\n"
        "Fills the external spectrums (side chain and receives) with a solid pattern considering "
        "blending type and amount (in 2D mode)."},
    {kExternShift, "External shift\n"
        "Shifts the externals signals (side chain and receives) by the choosen amount of dB to the "
        "top or to the bottom."},
    {kGridBack, "Grid at the back\n"
        "Turns the grid at the back on/off (or the first grid in 2D mode)."},
    {kGridBottom, "Grid at the bottom\n"
        "Turns the grid at the bottom on/off (or the second grid in 2D mode)."},
    {kTextR, kTextB, "Main RGB\n"
        "Sets the red, green and blue color values of the main text elements."},
    {kSecR, kSecB, "Secondary RGB\n"
        "Sets the red, green and blue color values of control elements and the secondary background."},
    {kViewR, kViewB, "View RGB\n"
        "Sets the red, green and blue color values of the analyzation view elements."},
    {kBackR, kBackB, "Background RGB\n"
        "Sets the red, green and blue color values of the analyzation view background."},
    {kSyncToReceives, "Sync to receives\n"
        "Syncs the analyzation offset of all receives to the current instance of Varomindel."},
    {kChannelSend, "Send channel\n"
        "Choose the channel where to send the output signal to. Use an other instance of Varomindel "
        "to receive and compare this sent signal."},
    {kSendColor, "Signal color\n"
        "Choose the color of the signal spectrum with the mouse button."},
    // The send, the side chain and the eight receive slots share one solo and one hide text.
    {kSendSoloOn, kSoloText},
    {kSideChainSoloOn, kSoloText},
    EveryReceiveSlot(kReceiveSoloField, kSoloText),
    {kSendHideOn, kHideText},
    {kSideChainHideOn, kHideText},
    EveryReceiveSlot(kReceiveHideField, kHideText),
    {kSideChainColor, "Side chain color\n"
        "Choose the color of the side chained signal spectrum with the mouse button."},
    EveryReceiveSlot(kReceiveChannelField, "Receive channel\n"
        "Choose the channel from where to receive a sent signal and compare it with the incoming "
        "signal. Use an other instance of Varomindel to send a signal. Channels with '*' are used "
        "channels."),
    EveryReceiveSlot(kReceiveColorField, "Receive color\n"
        "Choose the color of the received signal spectrum with the mouse button."),
    {kBarWidth, "Bar width\n"
        "Sets the bar width of the filled spectrums in the 3D mode (minimum = solid light, maximum = "
        "solid dark)."},
    {kChannelGap, "Channel gap\n"
        "Sets the Z-coordinate gap between multiple spectrums in the 3D mode."},
    {kContour, "Contour\n"
        "Sets the spectrum contour intensity in the 3D mode."},
    {kContourZNew, "Contour Z position\n"
        "Turns a near Z-coordinate mode on/off for spectrum contours in 3D mode. The contours of "
        "spectrums far away shine through nearer spectrums."},
    {kSpread, "Gfx spreading\n"
        "Sets the horizontal display spreading (width) in 3D mode."},
    {kThreading, "3D Threading\n"
        "Turns the multi threading cpu usage on to maximize the 3D performance."},
    {kLight1On, "Light 1\n"
        "Turns the first light on/off in 3D mode."},
    {kLight1Color, "Light 1 color\n"
        "Choose the color of the first light in 3D mode."},
    {kLight1X, kLight1Z, "Light 1 position\n"
        "Sets the X, Y and Z coordinates of the first light in 3D mode. A small triangle will appear "
        "if the light is inside your view."},
    {kLight2On, "Light 2\n"
        "Turns the second light on/off in 3D mode."},
    {kLight2Color, "Light 2 color\n"
        "Choose the color of the second light in 3D mode."},
    {kLight2X, kLight2Z, "Light 2 position\n"
        "Sets the X, Y and Z coordinates of the second light in 3D mode. A small triangle will appear "
        "if the light is inside your view."},
    {kMatEmissive, "Emissive light factor\n"
        "Sets the model emissive light factor in 3D mode."},
    {kMatAmbient, "Ambient light factor\n"
        "Sets the model ambient light factor in 3D mode."},
    {kMatDiffuse, "Diffuse light factor\n"
        "Sets the lights diffuse factor shining on the model in 3D mode."},
    {kMatSpecular, "Specular light factor\n"
        "Sets the lights specular factor reflecting from the model in 3D mode."},
    {kAmbientColor, "Ambient light color\n"
        "Sets the ambient light color in 3D mode."},
    {kPerspective, "Perspective\n"
        "Turns the perspective correction on/off in 3D mode."},
    {kFilterInfoOn, "Info\n"
        "Shows/hides the filter info box when hovering over the filter circles or selecting a filter "
        "and shows/hides the channel control."},
    {kShowRmsMeter, "RMS meter\n"
        "Shows/hides the RMS meter and gain control."},
    {kRmsTopDb, "RMS top dB\n"
        "Sets the top dB position of the RMS meter and gain control."},
    {kRmsDbSize, "RMS dB size\n"
        "Sets the dB size of the RMS meter and gain control."},
    {kTransitionTime, "Transition time\n"
        "Adjusts the transition time when fading between filter changes, handle with care."},
    {kTransitionHold, "Transition hold\n"
        "Adjusts the minimum transition hold time after fading to a new filter change, handle with "
        "care."},
    {kParallelOn, "Parallel view\n"
        "Shows all active channels in parallel mode instead of showing them in overlay mode."},
    {kMonoMixAverageSum, "Mono mix average sum\n"
        "Turns the much quicker average sum method on/off used for the sum calculation of the "
        "spectrum analyzer mono mix."},
    {kMixShift, "Shift\n"
        "Shifts the signal (send) by the choosen amount of dB to the top or to the bottom."},
    {kAudioMuteOn, "Mute\n"
        "Mutes the outgoing audio signal."},
    {kMixPan, "Pan\n"
        "Adjusts the L/R panning for the outgoing audio signal."},
    {kMidiOn, "MIDI on/off\n"
        "Enables/disables the built-in MIDI input handling."},
    {kFilterNr, "Filter number\n"
        "The filter number of the selected filter."},
    {kCurrentEnabled, "Filter enabled\n"
        "Enables/disables the selected filter."},
    {kCurrentLocked, "Filter locked\n"
        "Locks and protects the selected filter against unwanted changes and automation."},
    {kCurrentFrequency, "Filter frequency\n"
        "Sets and shows the frequency of the selected filter."},
    {kCurrentGain, "Filter gain\n"
        "Sets and shows the gain of the selected filter (if available)."},
    {kCurrentQuality, "Filter quality/width\n"
        "Sets and shows the quality=width of the selected filter (if available)."},
    {kCurrentRipple, "Filter ripple\n"
        "Sets the ripple of the selected filter (if available)."},
    {kCurrentType, "Filter type\n"
        "Sets the type (e.g. high cut) of the selected filter."},
    {kCurrentModel, "Filter model\n"
        "Sets the model (e.g. Butterworth) of the selected filter."},
    {kCurrentFilterChannel, "Filter channel\n"
        "Sets to which audio channel (first=left/mid, second=right/side or both) the filter is "
        "applied."},
    {kCurrentAutomationChannel, "Filter automation channel\n"
        "Sets the automation channel of the selected filter. Use the choosen automation channel for "
        "the Varomindel parameters in your DAW."},
    {kCurrentOrder, "Filter order\n"
        "Sets the filter order (steepness) of the selected filter."},
    {kMidiLearnOn, "MIDI learn\n"
        "Learns a MIDI control to filter parameter mapping. Touch and change a frequency, gain or Q "
        "knob or value in the filter popup window before."},
    {kMidiClearOn, "MIDI clear\n"
        "Clears a MIDI control to filter parameter mapping. Touch your MIDI control afterwards and "
        "the related mapping will be deleted."},
    {kMidiClearAll, "MIDI clear all\n"
        "Clears all MIDI to filter parameter mappings of the current instance."},
};
// Keyed by editor tag instead of parameter index. The two kinds of number go into separate
// lookups, so a tag and a parameter with the same value do not collide. These texts are reached
// only for controls whose parameter gives none. The quick preset row needs the tags from
// kTagQuickPresetA to kTagQuickPresetH to be consecutive, since it writes every tag in between.
constexpr HelpRow kTagRows[] = {
    {kTagPresetsButton, "Presets\n"
        "Opens/closes the preset manager."},
    {kTagQuickPresetA, kTagQuickPresetH, "Quickly load/save preset\n"
        "Loads this global quick preset. Long holding the left mouse button down for 2 seconds saves "
        "the current settings to this global quick preset."},
    {kTagCompareAB, "A/B comparison\n"
        "Compares the last two quickly loaded presets from A-H."},
    {kTagPreviousSlot, "Previous slot\n"
        "Navigates to the previous slot."},
    {kTagPreviousPreset, "Previous preset\n"
        "Navigates to the previous preset of the slot."},
    {kTagNextPreset, "Next preset\n"
        "Navigates to the next preset of the slot."},
    {kTagNextSlot, "Next slot\n"
        "Navigates to the next slot."},
    {kTagPreviousFilter, "Previous filter\n"
        "Navigates to the previous filter."},
    {kTagNextFilter, "Next filter\n"
        "Navigates to the next filter."},
    {kTagAddFilter, "Add filter\n"
        "Adds a filter (use also a mouse double click at the spectrum to add a filter)."},
    {kTagDeleteFilter, "Delete filter\n"
        "Deletes the selected filter."},
    {kTagSoloInvertFilter, "Solo and invert filter\n"
        "Deactivates all other filters than the selected one. And instead of hearing the selected "
        "filter itself, the filter will be inverted to recognize the affected spectrum range of it "
        "e.g. what will be cutted away by a high cut filter or to find a resonance with a notch "
        "filter."},
};

// Sizes the tag lookup so that kTagLogo is its last valid position. A tag with a higher value gets
// "" from TagHelpText, and a row for it in kTagRows would not compile. If such a tag is to have a
// text, this bound has to move with it.
constexpr int32_t kNumEditorTags = kTagLogo + 1;

// Turns the rows, which are short to write, into an array with one entry per index, which is quick
// to read. The caller must name N, as nothing in the argument tells the size of the index space. R
// is deduced from the array, so adding a row needs no count to be changed. Taking the array by
// reference keeps its length known, which the loop over the rows depends on.
template <size_t N, size_t R>
constexpr std::array<const char*, N> MakeLookup(const HelpRow (&rows)[R]) {
  std::array<const char*, N> texts{};
  // Replaces the null pointers left by the initialisation with "", so an index that no row covers
  // still leads to a readable string. AssignHelpTexts reads the first character of a result
  // without a null check, which a null entry would break.
  texts.fill("");
  for (const HelpRow& row : rows) {
    // A row 10, 34, 8 writes entries 10, 18, 26 and 34; a row for the single index 7 writes entry
    // 7 and stops at 8. The subscript has no range check of its own here. Both lookups are
    // constexpr, however, and a write outside the array is not allowed in a constant expression,
    // so a negative or too large index in a row stops the build.
    for (int32_t i = row.first; i <= row.last; i += row.step) texts[static_cast<size_t>(i)] = row.text;
  }
  return texts;
}

// Being constexpr, the lookup is complete before any code runs: there is no start-up order to
// respect, and nothing changes it later, so threads can read it without a lock. Its size must stay
// the same as the bound that ParamHelpText tests.
constexpr auto kParamTexts = MakeLookup<kNumParams>(kParamRows);
// Built in the same way, with kNumEditorTags as both its size here and the bound in TagHelpText.
constexpr auto kTagTexts = MakeLookup<kNumEditorTags>(kTagRows);

}  // namespace

// The result is never null and is not the caller's to free. An index inside the table without a
// row and an index outside it both give "", so the caller needs one test for either case.
const char* ParamHelpText(int32_t index) {
  // The range test has to come before the cast: -1 converted to size_t becomes the largest value
  // of that type and would read far outside the array. As written, -1 and kNumParams both give "",
  // and kNumParams - 1 is the last entry read.
  return index >= 0 && index < kNumParams ? kParamTexts[static_cast<size_t>(index)] : "";
}

// Accepts any number, so AssignHelpTexts can pass on the tag of a control without first checking
// that it is one of the editor's tags.
const char* TagHelpText(int32_t tag) {
  return tag >= 0 && tag < kNumEditorTags ? kTagTexts[static_cast<size_t>(tag)] : "";
}

// Makes one pass over the controls that exist at the time of the call, so a control added
// afterwards gets nothing from the tables. A table text replaces one that a builder set earlier; a
// builder's own text survives only where both lookups come back empty.
void AssignHelpTexts(IGraphics& graphics) {
  for (int32_t i = 0; i < graphics.NControls(); ++i) {
    IControl* control = graphics.GetControl(i);
    // The parameter is asked first, so a control that has both a parameter text and a tag text
    // shows the parameter's. Several controls bound to one parameter all receive the same string.
    const char* text = ParamHelpText(control->ParamIdx());
    // Looks at the first character rather than the pointer, because a missing text is "" and not
    // null. The tag also gets its turn when the control has a valid parameter that simply has no
    // row.
    if (!*text) text = TagHelpText(control->GetTag());
    // Without a table text the control keeps the one its builder gave it, if any.
    if (*text) control->SetHelpText(text);
  }
}
