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
  int32_t first, last, step;
  const char* text;
};

constexpr const char* kSoloText =
    "Solo signal\n"
    "Turns solo on for this signal and turns off all signals that are not solo (the outgoing signal isn't "
    "modified).";
constexpr const char* kHideText =
    "Hide signal\n"
    "Hides this signal.";

constexpr HelpRow kParamRows[] = {
    {0, 0, 1, "Function\n"
        "Choose the analyzation function you want to use (oscilloscope, spectrum analyzer, waterfall, "
        "gonio meter or one of the combined views)."},
    {1, 1, 1, "Bypass\n"
        "Bypasses the complete analyzation, processing and user interface."},
    {2, 2, 1, "Freeze\n"
        "Freezes just the real time analyzation. The user interface and processing stay fully "
        "functional."},
    {3, 3, 1, "Freeze all / Global freeze\n"
        "Freezes all instances of Varomindel. The text \"Freeze All\" will be shown in the "
        "analyzation window to remind you that everything has been frozen by the user."},
    {116, 116, 1, "Filter mode\n"
        "Choose between zero latency (with phase shift), linear phase (with latency just for the "
        "current signal) or zero phase (with latency for your whole DAW session)."},
    {117, 117, 1, "Phase switch\n"
        "Switches the phase of the outgoing signal."},
    {118, 118, 1, "Mono mode\n"
        "Mixes the outgoing signal to mono."},
    {119, 119, 1, "Gain protection on/off\n"
        "Turns the gain protection on/off to protect your ears and speakers."},
    {120, 120, 1, "Gain protection level\n"
        "Applies a gain protection to the outgoing signal at this dB level."},
    {121, 121, 1, "RMS, peak, peak hold & gain\n"
        "Shows the different levels and applies the choosen output gain. The gain knob will be "
        "automatically colored red and lowered if the gain protection is active."},
    {122, 122, 1, "Swap L/R switch\n"
        "Swaps the left and right input channel."},
    {123, 123, 1, "FFT window function\n"
        "Choose from 7 different FFT window functions."},
    {124, 124, 1, "FFT average\n"
        "Controls the average time of the FFT/spectrum analyzer."},
    {125, 125, 1, "FFT size\n"
        "Adjust the window size of the FFT function to a value between 128 and 65536. Higher values "
        "are more detailed but need more CPU time."},
    {126, 126, 1, "Tilt/Slope\n"
        "Spectrum weightning from -6 to +6 dB for a better visualization."},
    {127, 127, 1, "Nyquist mode\n"
        "The spectrum high frequency will be set up to nyquist frequency = half sample rate."},
    {128, 128, 1, "Correlation meter\n"
        "Turns the correlation meter on/off. The red zone means that something in the signal is out "
        "of phase and should be corrected to avoid phase cancellations. The blue zone means that the "
        "L/R channels are in phase with a frequency boost. The middle means that no problems are "
        "detected."},
    {129, 129, 1, "3d mode\n"
        "Turns the 3d visualization mode on/off."},
    {131, 131, 1, "Display resolution width\n"
        "Directly input the display width."},
    {132, 132, 1, "Display resolution height\n"
        "Directly input the display height."},
    {133, 133, 1, "All in one\n"
        "All controls are dynamically muxed into one scrollable panel (depending on the current "
        "display width)."},
    {136, 136, 1, "Two channel mode\n"
        "Displays two channels (L/R or M/S) of all displayed signals."},
    {137, 137, 1, "M/S (mid/side) mode\n"
        "Switches from stereo L/R=left/right to M/S=mid/side mode."},
    {138, 138, 1, "Filled spectrum\n"
        "Fills the main spectrum with a solid pattern considering blending type and amount (in 2D "
        "mode)."},
    {139, 139, 1, "Antialias\n"
        "Applies an antialias Filter to the drawing of the spectrums display."},
    {140, 140, 1, "Smoothing factor\n"
        "Smoothes the spectrum display by applying a smoothing algorithm for better visualization."},
    {141, 141, 1, "Blending\n"
        "This is the amount of spectrum display blending for better visualization, adjust it to your "
        "needs (2D mode only)."},
    {142, 142, 1, "Blend type\n"
        "Choose from 5 different types of graphical blending types (2D only)."},
    {143, 143, 1, "Filter response vertical top position\n"
        "Sets the vertical top position of the filter response."},
    {144, 144, 1, "Filter response vertical bottom position\n"
        "Sets the vertical bottom position of the filter response."},
    {145, 145, 1, "Horizontal left position\n"
        "This is the horizontal left position in the spectrum. Also use the right mouse button at the "
        "spectrum display to move the display."},
    {146, 146, 1, "Horizontal right position\n"
        "This is the horizontal right position in the spectrum. Also use the right mouse button at "
        "the spectrum display to move the display."},
    {147, 147, 1, "Signal vertical top position\n"
        "Sets the vertical top position of the signal."},
    {148, 148, 1, "Signal vertical bottom position\n"
        "Sets the vertical bottom position of the signal."},
    {149, 149, 1, "Signal pre\n"
        "Shows/hides the input signal before the filter processing."},
    {150, 150, 1, "Filled external spectrums\n"
        "Fills the external spectrums (side chain and receives) with a solid pattern considering "
        "blending type and amount (in 2D mode)."},
    {151, 151, 1, "External shift\n"
        "Shifts the externals signals (side chain and receives) by the choosen amount of dB to the "
        "top or to the bottom."},
    {152, 152, 1, "Grid at the back\n"
        "Turns the grid at the back on/off (or the first grid in 2D mode)."},
    {153, 153, 1, "Grid at the bottom\n"
        "Turns the grid at the bottom on/off (or the second grid in 2D mode)."},
    {159, 161, 1, "Main RGB\n"
        "Sets the red, green and blue color values of the main text elements."},
    {162, 164, 1, "Secondary RGB\n"
        "Sets the red, green and blue color values of control elements and the secondary background."},
    {165, 167, 1, "View RGB\n"
        "Sets the red, green and blue color values of the analyzation view elements."},
    {168, 170, 1, "Background RGB\n"
        "Sets the red, green and blue color values of the analyzation view background."},
    {171, 171, 1, "Sync to receives\n"
        "Syncs the analyzation offset of all receives to the current instance of Varomindel."},
    {172, 172, 1, "Send channel\n"
        "Choose the channel where to send the output signal to. Use an other instance of Varomindel "
        "to receive and compare this sent signal."},
    {173, 173, 1, "Signal color\n"
        "Choose the color of the signal spectrum with the mouse button."},
    // The send, the side chain and the eight receive slots share one solo and one hide text.
    {174, 174, 1, kSoloText},
    {177, 209, 4, kSoloText},  // the side chain's, then every receive slot's
    {175, 175, 1, kHideText},
    {178, 210, 4, kHideText},
    {176, 176, 1, "Side chain color\n"
        "Choose the color of the side chained signal spectrum with the mouse button."},
    // Every receive slot uses the first slot's texts.
    {179, 207, 4, "Receive channel\n"
        "Choose the channel from where to receive a sent signal and compare it with the incoming "
        "signal. Use an other instance of Varomindel to send a signal. Channels with '*' are used "
        "channels."},
    {180, 208, 4, "Receive color\n"
        "Choose the color of the received signal spectrum with the mouse button."},
    {217, 217, 1, "Bar width\n"
        "Sets the bar width of the filled spectrums in the 3D mode (minimum = solid light, maximum = "
        "solid dark)."},
    {218, 218, 1, "Channel gap\n"
        "Sets the Z-coordinate gap between multiple spectrums in the 3D mode."},
    {219, 219, 1, "Contour\n"
        "Sets the spectrum contour intensity in the 3D mode."},
    {221, 221, 1, "Contour Z position\n"
        "Turns a near Z-coordinate mode on/off for spectrum contours in 3D mode. The contours of "
        "spectrums far away shine through nearer spectrums."},
    {222, 222, 1, "Gfx spreading\n"
        "Sets the horizontal display spreading (width) in 3D mode."},
    {223, 223, 1, "3D Threading\n"
        "Turns the multi threading cpu usage on to maximize the 3D performance."},
    {224, 224, 1, "Light 1\n"
        "Turns the first light on/off in 3D mode."},
    {225, 225, 1, "Light 1 color\n"
        "Choose the color of the first light in 3D mode."},
    {226, 228, 1, "Light 1 position\n"
        "Sets the X, Y and Z coordinates of the first light in 3D mode. A small triangle will appear "
        "if the light is inside your view."},
    {229, 229, 1, "Light 2\n"
        "Turns the second light on/off in 3D mode."},
    {230, 230, 1, "Light 2 color\n"
        "Choose the color of the second light in 3D mode."},
    {231, 233, 1, "Light 2 position\n"
        "Sets the X, Y and Z coordinates of the second light in 3D mode. A small triangle will appear "
        "if the light is inside your view."},
    {234, 234, 1, "Emissive light factor\n"
        "Sets the model emissive light factor in 3D mode."},
    {235, 235, 1, "Ambient light factor\n"
        "Sets the model ambient light factor in 3D mode."},
    {236, 236, 1, "Diffuse light factor\n"
        "Sets the lights diffuse factor shining on the model in 3D mode."},
    {237, 237, 1, "Specular light factor\n"
        "Sets the lights specular factor reflecting from the model in 3D mode."},
    {238, 238, 1, "Ambient light color\n"
        "Sets the ambient light color in 3D mode."},
    {239, 239, 1, "Perspective\n"
        "Turns the perspective correction on/off in 3D mode."},
    {240, 240, 1, "Info\n"
        "Shows/hides the filter info box when hovering over the filter circles or selecting a filter "
        "and shows/hides the channel control."},
    {241, 241, 1, "RMS meter\n"
        "Shows/hides the RMS meter and gain control."},
    {242, 242, 1, "RMS top dB\n"
        "Sets the top dB position of the RMS meter and gain control."},
    {243, 243, 1, "RMS dB size\n"
        "Sets the dB size of the RMS meter and gain control."},
    {244, 244, 1, "Transition time\n"
        "Adjusts the transition time when fading between filter changes, handle with care."},
    {245, 245, 1, "Transition hold\n"
        "Adjusts the minimum transition hold time after fading to a new filter change, handle with "
        "care."},
    {257, 257, 1, "Parallel view\n"
        "Shows all active channels in parallel mode instead of showing them in overlay mode."},
    {258, 258, 1, "Mono mix average sum\n"
        "Turns the much quicker average sum method on/off used for the sum calculation of the "
        "spectrum analyzer mono mix."},
    {259, 259, 1, "Shift\n"
        "Shifts the signal (send) by the choosen amount of dB to the top or to the bottom."},
    {261, 261, 1, "Mute\n"
        "Mutes the outgoing audio signal."},
    {262, 262, 1, "Pan\n"
        "Adjusts the L/R panning for the outgoing audio signal."},
    {263, 263, 1, "MIDI on/off\n"
        "Enables/disables the built-in MIDI input handling."},
    {269, 269, 1, "Filter number\n"
        "The filter number of the selected filter."},
    {282, 282, 1, "Filter enabled\n"
        "Enables/disables the selected filter."},
    {283, 283, 1, "Filter locked\n"
        "Locks and protects the selected filter against unwanted changes and automation."},
    {284, 284, 1, "Filter frequency\n"
        "Sets and shows the frequency of the selected filter."},
    {285, 285, 1, "Filter gain\n"
        "Sets and shows the gain of the selected filter (if available)."},
    {286, 286, 1, "Filter quality/width\n"
        "Sets and shows the quality=width of the selected filter (if available)."},
    {287, 287, 1, "Filter ripple\n"
        "Sets the ripple of the selected filter (if available)."},
    {288, 288, 1, "Filter type\n"
        "Sets the type (e.g. high cut) of the selected filter."},
    {289, 289, 1, "Filter model\n"
        "Sets the model (e.g. Butterworth) of the selected filter."},
    {290, 290, 1, "Filter channel\n"
        "Sets to which audio channel (first=left/mid, second=right/side or both) the filter is "
        "applied."},
    {291, 291, 1, "Filter automation channel\n"
        "Sets the automation channel of the selected filter. Use the choosen automation channel for "
        "the Varomindel parameters in your DAW."},
    {292, 292, 1, "Filter order\n"
        "Sets the filter order (steepness) of the selected filter."},
    {300, 300, 1, "MIDI learn\n"
        "Learns a MIDI control to filter parameter mapping. Touch and change a frequency, gain or Q "
        "knob or value in the filter popup window before."},
    {301, 301, 1, "MIDI clear\n"
        "Clears a MIDI control to filter parameter mapping. Touch your MIDI control afterwards and "
        "the related mapping will be deleted."},
    {302, 302, 1, "MIDI clear all\n"
        "Clears all MIDI to filter parameter mappings of the current instance."},
};
constexpr HelpRow kTagRows[] = {
    {0, 0, 1, "Presets\n"
        "Opens/closes the preset manager."},
    {1, 8, 1, "Quickly load/save preset\n"
        "Loads this global quick preset. Long holding the left mouse button down for 2 seconds saves "
        "the current settings to this global quick preset."},
    {9, 9, 1, "A/B comparison\n"
        "Compares the last two quickly loaded presets from A-H."},
    {10, 10, 1, "Previous slot\n"
        "Navigates to the previous slot."},
    {11, 11, 1, "Previous preset\n"
        "Navigates to the previous preset of the slot."},
    {12, 12, 1, "Next preset\n"
        "Navigates to the next preset of the slot."},
    {13, 13, 1, "Next slot\n"
        "Navigates to the next slot."},
    {15, 15, 1, "Previous filter\n"
        "Navigates to the previous filter."},
    {16, 16, 1, "Next filter\n"
        "Navigates to the next filter."},
    {17, 17, 1, "Add filter\n"
        "Adds a filter (use also a mouse double click at the spectrum to add a filter)."},
    {18, 18, 1, "Delete filter\n"
        "Deletes the selected filter."},
    {19, 19, 1, "Solo and invert filter\n"
        "Deactivates all other filters than the selected one. And instead of hearing the selected "
        "filter itself, the filter will be inverted to recognize the affected spectrum range of it "
        "e.g. what will be cutted away by a high cut filter or to find a resonance with a notch "
        "filter."},
};

constexpr int32_t kNumEditorTags = kTagLogo + 1;

template <size_t N, size_t R>
constexpr std::array<const char*, N> MakeLookup(const HelpRow (&rows)[R]) {
  std::array<const char*, N> texts{};
  texts.fill("");
  for (const HelpRow& row : rows) {
    for (int32_t i = row.first; i <= row.last; i += row.step) texts[static_cast<size_t>(i)] = row.text;
  }
  return texts;
}

constexpr auto kParamTexts = MakeLookup<kNumParams>(kParamRows);
constexpr auto kTagTexts = MakeLookup<kNumEditorTags>(kTagRows);

}  // namespace

const char* ParamHelpText(int32_t index) {
  return index >= 0 && index < kNumParams ? kParamTexts[static_cast<size_t>(index)] : "";
}

const char* TagHelpText(int32_t tag) {
  return tag >= 0 && tag < kNumEditorTags ? kTagTexts[static_cast<size_t>(tag)] : "";
}

void AssignHelpTexts(IGraphics& graphics) {
  for (int32_t i = 0; i < graphics.NControls(); ++i) {
    IControl* control = graphics.GetControl(i);
    const char* text = ParamHelpText(control->ParamIdx());
    if (!*text) text = TagHelpText(control->GetTag());
    // Without a table text the control keeps the one its builder gave it, if any.
    if (*text) control->SetHelpText(text);
  }
}
