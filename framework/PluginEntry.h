/* The host interface of the Varomindel plug-in files: the one header a host includes.
 *
 * Each plug-in file is a shared library that exports the entry points of one plug-in interface:
 *
 *   Varomindel-vst3.so   GetPluginFactory, InitDll, ExitDll
 *   Varomindel-vst2.so   VSTPluginMain, main (the same function under a second name)
 *   Varomindel-aax.so    ACFRegisterPlugin, ACFRegisterComponent, ACFGetClassFactory, ACFCanUnloadNow,
 *                        ACFStartup, ACFShutdown, ACFGetSDKVersion
 *
 * Whatever the entry, the host ends up with a VmdPlugin: one plug-in instance driven through the function
 * table VmdPluginOps. A VST3 or AAX host gets a VmdFactory and asks it for an instance; a VST2 host calls
 * VSTPluginMain. The host passes a VmdHostCallbacks record through which the plug-in tells it about
 * parameter changes it made itself, latency changes and resize requests, and asks it for tempo and
 * transport. Every callback may be NULL.
 *
 * Threads: one instance is driven by one host at a time. `process` may run on an audio thread while
 * parameter and state calls arrive on another; the plug-in serialises them with its own lock. Each entry below
 * names its thread: "audio" (the one in `process`), "editor" (the host's user-interface thread, which makes every
 * editor call), "host's main" (the one that loads the file, creates the instance and makes the other calls), or
 * "any". Nothing here throws: failures are reported through the results.
 *
 * Parameter indices are the interface's own: the VST3 file shows the plug-in's 303 parameters first, then
 * "Preset", "Bypass" and 16 x 130 MIDI controller parameters; the VST2 and AAX files show the first 264.
 * Values cross the interface normalised to 0..1.
 */
#ifndef VAROMINDEL_PLUGIN_ENTRY_H
#define VAROMINDEL_PLUGIN_ENTRY_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VMD_EXPORT __attribute__((visibility("default")))

/* Plug-in interfaces (the values of VmdPluginInfo.api). */
enum {
  VMD_API_VST2 = 0,
  VMD_API_VST3 = 1,
  VMD_API_AAX = 4
};

/* ---- Host side ---------------------------------------------------------------------------------- */

typedef struct VmdTimeInfo {
  double tempo;          /* beats per minute */
  double samplePos;      /* samples since the song start */
  double ppqPos;         /* quarter notes since the song start */
  double lastBarPos;     /* quarter-note position of the current bar's start */
  double cycleStart;     /* loop range in quarter notes */
  double cycleEnd;
  int32_t numerator;     /* time signature */
  int32_t denominator;
  int32_t transportRunning;
  int32_t loopEnabled;
} VmdTimeInfo;

typedef struct VmdHostCallbacks {
  uint32_t structSize;    /* sizeof(VmdHostCallbacks) */
  void* context;          /* passed back to every callback */
  const char* hostName;   /* product name of the host, may be NULL */
  /* Any thread (editor: a control; audio: a learned MIDI controller). The plug-in changed one of its parameters
   * itself (its editor or its own code): record automation. */
  void (*paramChanged)(void* context, int32_t index, double normalized);
  /* Editor thread. A gesture on a parameter starts or ends (the user grabbed or released its control). */
  void (*beginParamEdit)(void* context, int32_t index);
  void (*endParamEdit)(void* context, int32_t index);
  /* Audio thread. The processing latency changed; VmdPluginOps.getLatency gives the same value afterwards. */
  void (*latencyChanged)(void* context, int32_t samples);
  /* Editor thread. The editor asks to be resized; nonzero when the host agrees. */
  int32_t (*resizeEditor)(void* context, int32_t width, int32_t height);
  /* Audio thread at every block, host's main at set-up. Fills *info and returns nonzero when the host has a
   * transport; 0 leaves *info untouched. */
  int32_t (*getTimeInfo)(void* context, VmdTimeInfo* info);
  /* Editor thread. The host's context menu for a parameter at editor position (x, y); nonzero when shown. */
  int32_t (*popupParamMenu)(void* context, int32_t index, int32_t x, int32_t y);
} VmdHostCallbacks;

/* ---- The editor ---------------------------------------------------------------------------------- */
/* A host shows the plug-in's editor by opening it (VmdPluginOps.openEditor) with a VmdEditorHost and driving
 * the VmdEditor it gets: a timer tick every timerMs milliseconds, the mouse and keyboard as VmdEditorEvents,
 * and paint (or getPicture) whenever it shows the editor; paintChanged copies only what changed since. The
 * plug-in draws everything itself, the value entry box and tooltips included, into a picture of the editor's size:
 * 32-bit pixels, bytes B, G, R, A.
 * All editor calls come from one thread, the host's user-interface thread. */

typedef struct VmdEditor VmdEditor;

/* Buttons and modifier bits. The button bits give the buttons held once the event has happened: a press
 * includes its own button, a release no longer does. */
enum { VMD_MOUSE_LEFT = 0, VMD_MOUSE_RIGHT = 1, VMD_MOUSE_MIDDLE = 2 };
enum {
  VMD_MOD_SHIFT = 1,
  VMD_MOD_CTRL = 2,
  VMD_MOD_ALT = 4,
  VMD_MOD_LEFT_BUTTON = 8,
  VMD_MOD_RIGHT_BUTTON = 16,
  VMD_MOD_MIDDLE_BUTTON = 32
};

enum {
  VMD_EDITOR_MOUSE_MOVE = 0,
  VMD_EDITOR_MOUSE_DOWN = 1,
  VMD_EDITOR_MOUSE_UP = 2,
  VMD_EDITOR_MOUSE_DOUBLE_CLICK = 3, /* takes the place of the second press of a double click */
  VMD_EDITOR_MOUSE_WHEEL = 4,        /* wheelDelta: 120 per notch, positive away from the user */
  VMD_EDITOR_MOUSE_HOVER = 5,        /* the mouse rested in the editor for the hover time */
  VMD_EDITOR_MOUSE_LEAVE = 6,
  VMD_EDITOR_FOCUS_LOST = 7,
  VMD_EDITOR_KEY_DOWN = 8,           /* key: a VMD_KEY_* number */
  VMD_EDITOR_KEY_UP = 9,
  VMD_EDITOR_CHAR = 10               /* key: the character's code point; Enter 13, Escape 27, backspace 8 */
};

/* Key numbers (the PC virtual-key numbering): letters 'A'..'Z' and digits '0'..'9' are their ASCII codes. */
enum {
  VMD_KEY_BACKSPACE = 0x08,
  VMD_KEY_TAB = 0x09,
  VMD_KEY_RETURN = 0x0D,
  VMD_KEY_ESCAPE = 0x1B,
  VMD_KEY_SPACE = 0x20,
  VMD_KEY_END = 0x23,
  VMD_KEY_HOME = 0x24,
  VMD_KEY_LEFT = 0x25,
  VMD_KEY_UP = 0x26,
  VMD_KEY_RIGHT = 0x27,
  VMD_KEY_DOWN = 0x28,
  VMD_KEY_DELETE = 0x2E,
  VMD_KEY_NUMPAD0 = 0x60, /* … 0x69, then the keypad's operators up to 0x6F */
  VMD_KEY_F1 = 0x70,      /* … F24 0x87 */
  VMD_KEY_PLUS = 0xBB,    /* the main keyboard's plus (= on US layouts) */
  VMD_KEY_MINUS = 0xBD    /* the main keyboard's minus */
};

typedef struct VmdEditorEvent {
  int32_t type;        /* VMD_EDITOR_* */
  int32_t x, y;        /* mouse position in editor pixels (key events: where the mouse is) */
  int32_t button;      /* VMD_MOUSE_* for presses, releases and double clicks */
  int32_t modifiers;   /* VMD_MOD_* bits */
  int32_t wheelDelta;
  int32_t key;
} VmdEditorEvent;

typedef struct VmdEditorInfo {
  int32_t width, height;         /* the editor's size now */
  int32_t minWidth, minHeight;   /* the sizes a user may give the window */
  int32_t maxWidth, maxHeight;
  int32_t timerMs;               /* period of the editor timer */
} VmdEditorInfo;

/* What the host does for an open editor. Every callback may be NULL; the plug-in calls each on the editor thread,
 * from inside an editor call. */
typedef struct VmdEditorHost {
  uint32_t structSize;   /* sizeof(VmdEditorHost) */
  void* context;         /* passed back to every callback */
  /* Editor thread. Milliseconds of a monotonic clock; NULL: the plug-in's own clock. */
  double (*nowMs)(void* context);
  /* Editor thread. A pop-up menu of `count` items at the editor rectangle (left, top, right, bottom), item `checked`
   * (or -1) ticked. Returns the chosen item, or -1 when none was chosen; the call returns after the choice. */
  int32_t (*popupMenu)(void* context, const char* const* items, int32_t count, int32_t checked, int32_t left,
                       int32_t top, int32_t right, int32_t bottom);
  /* Editor thread. A key event the editor does not take (VMD_EDITOR_KEY_DOWN, _KEY_UP or _CHAR) goes to the host's
   * window. */
  void (*passKey)(void* context, int32_t type, int32_t key, int32_t modifiers);
  /* Editor thread. The editor holds the mouse (1) from a press until the release (0). */
  void (*setMouseCapture)(void* context, int32_t captured);
  /* Editor thread. The editor asks for one of its windows to grow by (dw, dh): level 0 the editor's own window,
   * 1 its parent, 2 the parent's parent. */
  void (*resizeWindow)(void* context, int32_t level, int32_t dw, int32_t dh);
  /* Editor thread. Part of the picture changed; the host paints when it suits it. */
  void (*invalidate)(void* context, int32_t left, int32_t top, int32_t right, int32_t bottom);
  /* How many parent windows the editor's window has that may be resized with it (0 .. 2). */
  int32_t parentLevels;
} VmdEditorHost;

/* A rectangle of editor pixels: left and top inside, right and bottom just outside. */
typedef struct VmdEditorRect {
  int32_t left, top, right, bottom;
} VmdEditorRect;

/* The most rectangles VmdEditorOps.paintChanged reports at once: a host that passes room for this many gets every
 * changed rectangle apart. */
enum { VMD_EDITOR_MAX_CHANGED_RECTS = 16 };

/* One control of an open editor as a test host sees it. */
typedef struct VmdControlInfo {
  char className[64];                   /* the control's class, cut to 63 bytes */
  int32_t left, top, right, bottom;     /* its rectangle in editor pixels */
  int32_t tag;                          /* -1 for none */
  int32_t param;                        /* the bound parameter's index, -1 for none */
  int32_t hidden, greyed;               /* 0 or 1 */
} VmdControlInfo;

typedef struct VmdEditorOps {
  uint32_t structSize;  /* sizeof(VmdEditorOps) of the plug-in: later operations are appended */
  /* Editor thread. Closes the editor; the handle is gone afterwards. */
  void (*close)(VmdEditor* editor);
  /* Editor thread. */
  void (*getInfo)(VmdEditor* editor, VmdEditorInfo* info);
  /* Editor thread. The user resized the window: the editor takes the size, kept within the limits. 1 on success. */
  int32_t (*setSize)(VmdEditor* editor, int32_t width, int32_t height);
  /* Editor thread. 1 when the editor took the event (for keys: a control or the key catcher handled it). */
  int32_t (*event)(VmdEditor* editor, const VmdEditorEvent* event);
  /* Editor thread, every timerMs milliseconds. */
  void (*tick)(VmdEditor* editor);
  /* Editor thread. Copies the picture into a host buffer of width × height pixels, `stride` bytes per row (the
   * part that both have). 1 on success. */
  int32_t (*paint)(VmdEditor* editor, uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
  /* Editor thread. The picture itself, valid until the next editor call. */
  const uint8_t* (*getPicture)(VmdEditor* editor, int32_t* width, int32_t* height, int32_t* stride);
  /* Editor thread. Control `index` of the editor's list, in drawing order (the last lies on top). 1 when it
   * exists, 0 past the end. What a test host reads to see the layout from outside. */
  int32_t (*getControlInfo)(VmdEditor* editor, int32_t index, VmdControlInfo* info);
  /* Editor thread. The help text of control `index` (UTF-8; title, line feed, description; "" for none), cut to
   * `textSize` bytes with its closing zero. Answers the text's whole length in bytes, -1 past the end of the list. */
  int32_t (*getControlHelpText)(VmdEditor* editor, int32_t index, char* text, int32_t textSize);
  /* Editor thread. The tooltip on show: its text as getControlHelpText gives it, and the index of the control it
   * belongs to as the answer; -1 (and "") when none shows. */
  int32_t (*getTooltip)(VmdEditor* editor, char* text, int32_t textSize);
  /* Editor thread. Like paint, but copies only what changed since the last paint or paintChanged, into a host buffer
   * that still holds what those left in it, and tells where: up to `maxRects` rectangles (1 or more) in `rects`,
   * inside the picture, not overlapping one another; more changes than that come as their bounding box. The answer is
   * how many rectangles were written, 0 when nothing changed (nothing needs to be shown anew), -1 for bad arguments. A
   * buffer of another size than the picture is taken as new: the part both have is copied whole, as one rectangle.
   * With `pixels` NULL nothing is copied and the rectangles tell what to read from getPicture. */
  int32_t (*paintChanged)(VmdEditor* editor, uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                          VmdEditorRect* rects, int32_t maxRects);
} VmdEditorOps;

struct VmdEditor {
  const VmdEditorOps* ops;
  void* impl;  /* the plug-in's own, never touched by the host */
};

/* ---- One plug-in instance ------------------------------------------------------------------------ */

typedef struct VmdPlugin VmdPlugin;

typedef struct VmdPluginInfo {
  int32_t api;                 /* VMD_API_* */
  char apiShortName[8];        /* "VS2", "VS3", "AAX" */
  char effectName[64];
  char productName[64];
  char vendor[64];
  int32_t version;             /* 0x00MMmmpp */
  uint32_t uniqueId;           /* four characters, first in the high byte */
  uint32_t makerCode;          /* likewise */
  uint32_t chunkId;            /* AAX: the identifier the state is stored under; otherwise 0 */
  char channelConfigs[64];     /* blank-separated "in-out" pairs */
  int32_t maxInputs;           /* channel records: inputs (main, then side chain) and outputs */
  int32_t maxOutputs;
  int32_t busesArePerChannel;  /* 1: every bus of getBusInfo is one named channel (VST2) */
  int32_t numParams;           /* parameters this interface shows the host */
  int32_t numPresets;
  int32_t latency;             /* samples */
  int32_t receivesMidi;
  int32_t instancesInFile;     /* live instances created from this plug-in file in this process */
} VmdPluginInfo;

enum { VMD_BUS_INPUT = 0, VMD_BUS_OUTPUT = 1, VMD_BUS_EVENT_INPUT = 2 };
enum { VMD_BUS_MAIN = 0, VMD_BUS_AUX = 1 };

typedef struct VmdBusInfo {
  char name[64];
  int32_t channels;       /* most channels it carries (event buses: MIDI channels) */
  int32_t kind;           /* VMD_BUS_MAIN or VMD_BUS_AUX */
  int32_t firstChannel;   /* index of its first channel among the inputs or outputs */
} VmdBusInfo;

enum {
  VMD_PARAM_BOOL = 1,
  VMD_PARAM_INT = 2,
  VMD_PARAM_ENUM = 3,
  VMD_PARAM_DOUBLE = 4
};
enum {
  VMD_PARAM_FLAG_PROGRAM_CHANGE = 1,  /* VST3 "Preset": selects a framework preset */
  VMD_PARAM_FLAG_BYPASS = 2,          /* VST3 "Bypass": the interface passes audio through */
  VMD_PARAM_FLAG_MIDI_CONTROLLER = 4, /* VST3 "MIDI CH..": becomes a MIDI message */
  /* A host change is kept as the parameter's value (and saved with the state) but not applied: only the plug-in's
   * editor, or a restored state unless VMD_PARAM_FLAG_NOT_RESTORED is set too, changes what the parameter does. */
  VMD_PARAM_FLAG_NOT_FROM_HOST = 8,
  /* A restored state does not set what the parameter does: the state does not hold its value, or what it does
   * follows from other parts of the state. */
  VMD_PARAM_FLAG_NOT_RESTORED = 16
};

typedef struct VmdParamInfo {
  char name[64];
  char unit[32];
  char group[32];
  int32_t kind;           /* VMD_PARAM_* */
  double minValue;
  double maxValue;
  double defaultValue;
  double step;
  double shape;           /* value = min + (max - min) * normalized^shape */
  int32_t precision;      /* decimals shown */
  int32_t numTexts;       /* display texts, see getParamText */
  int32_t automatable;
  int32_t reportedToHost; /* sent to the host after a preset is loaded */
  int32_t flags;          /* VMD_PARAM_FLAG_* */
} VmdParamInfo;

enum { VMD_EVENT_PARAM = 0, VMD_EVENT_MIDI = 1 };

typedef struct VmdEvent {
  int32_t type;           /* VMD_EVENT_* */
  int32_t offset;         /* sample position in the block */
  int32_t index;          /* VMD_EVENT_PARAM: parameter index */
  double value;           /* VMD_EVENT_PARAM: normalised value */
  uint8_t midi[3];        /* VMD_EVENT_MIDI: status, data 1, data 2 */
} VmdEvent;

enum { VMD_STATE_PROGRAM = 0, VMD_STATE_BANK = 1 };

/* Process levels (VmdPluginOps.setProcessLevel). */
enum {
  VMD_PROCESS_REALTIME = 0, /* an audio device waits for every block: the plug-in never blocks in `process` */
  VMD_PROCESS_OFFLINE = 1   /* a bounce, as fast as the machine goes: `process` may take the time it needs to
                               give the same output on every run, whatever the block size or the load */
};

/* One filter of the plug-in's own list (VmdPluginOps.addFilter). The enumerations are the plug-in's: their texts
 * are the display texts of its parameters "Filter type 1", "Filter model 1" and "Filter channel 1". */
typedef struct VmdFilterSettings {
  int32_t type;        /* "LOW CUT", "HIGH CUT", … */
  int32_t model;       /* "BUTTER", "CHEBY I", … */
  int32_t channel;     /* "L/M", "R/S", "L+R/M+S" */
  int32_t order;       /* 1 .. 20 */
  double frequency;    /* Hz */
  double gain;         /* dB, for the shelves and BAND */
  double quality;      /* for BAND, BAND PASS and NOTCH */
  double ripple;       /* dB, for the Chebyshev models */
  int32_t enabled;
  int32_t locked;
} VmdFilterSettings;

/* One send/receive channel of a plug-in file as its instances see it. */
typedef struct VmdChannelInfo {
  int32_t inUse;        /* 1 while an instance owns the channel */
  int32_t ownedHere;    /* 1 when the instance asked is that owner */
  char name[40];        /* zero-terminated */
  int32_t colour;       /* 0x00BBGGRR */
  int32_t filterCount;  /* filters the owner publishes */
  int32_t changeCounter;
  int32_t audioFrames;  /* samples per side of the sent-audio ring; 0 when none */
  double peak;          /* largest magnitude in that ring */
} VmdChannelInfo;

/* The analyser view's frame step as a test host runs it without a window (VmdPluginOps.analyserFrame). */
enum { VMD_ANALYSER_RESTART = 1 }; /* flags: the averages start from zero first, as after a resize */

/* One spectrum of the frame: a level per column of the view, 0 at -90 dB and below, 1 at 0 dB (level =
 * (20·log10 amplitude + 90) / 90), after the smoothing step and before any drawing clamp. */
typedef struct VmdAnalyserSpectrum {
  char lane[24];          /* "main", "side chain", "receive 1" … "receive 8" */
  int32_t channel;        /* a receive lane's channel number; 0 otherwise */
  int32_t band;           /* 0 left (mid), 1 right (side), 2 the whole lane */
  int32_t output;         /* 1: the main lane's output; 0: the lane's own signal (the main lane's input) */
  const double* levels;   /* `columns` values */
} VmdAnalyserSpectrum;

/* One lane's correlation meter reading (-1 … 1) after the frame step: left and right against each other. */
typedef struct VmdAnalyserCorrelation {
  char lane[24];          /* as in VmdAnalyserSpectrum */
  int32_t channel;        /* a receive lane's channel number; 0 otherwise */
  double value;
} VmdAnalyserCorrelation;

typedef struct VmdAnalyserFrame {
  int32_t fftSize;
  int32_t analysisRate;   /* Hz: the sample rate, at least 44100 */
  char window[16];        /* the window's display text */
  int32_t midSide;        /* 1: bands 0 and 1 are mid and side */
  double viewStart;       /* the zoom, percent of the frequency axis */
  double viewEnd;
  int32_t columns;        /* view width + 1: one column on each pixel edge */
  const double* frequencies; /* Hz per column */
  int32_t numSpectra;     /* the shown lanes' spectra, top lane first */
  const VmdAnalyserSpectrum* spectra;
  int64_t frames;         /* frame steps since the averages last started from zero */
  int32_t numCorrelations; /* the shown lanes' correlation readings, top lane first (0 from an older plug-in) */
  const VmdAnalyserCorrelation* correlations;
} VmdAnalyserFrame;

/* What creating an instance did about the factory presets the preset folder lacked (it writes them then). */
typedef struct VmdFactoryPresetInstall {
  int32_t missing;       /* factory files not in the preset folder (every one of them when there is no folder) */
  int32_t installed;     /* of those, written */
  int32_t noFolder;      /* 1: no preset folder (the application-data folder unknown, or the folder cannot be made) */
  char firstFailed[16];  /* the first file that could not be written ("FAN.pre"); "" when every one was */
  char reason[128];      /* the system's reason it could not ("No space left on device"); "" when unknown */
} VmdFactoryPresetInstall;

/* What the plug-in's gain protection has done since the instance was made. */
typedef struct VmdProtectionReport {
  double lowestGain;      /* the lowest gain it applied, dB: 0, or negative once it lowered the output */
  int64_t loweredFrames;  /* frames it lowered the output */
} VmdProtectionReport;

typedef struct VmdPluginOps {
  uint32_t structSize;  /* sizeof(VmdPluginOps) of the plug-in: later operations are appended */
  /* Host's main thread, once the editor is closed and processing has stopped. */
  void (*destroy)(VmdPlugin* plugin);
  /* Host's main thread. */
  void (*getInfo)(VmdPlugin* plugin, VmdPluginInfo* info);

  /* Buses (VST2: one entry per channel). Results are 1 on success, 0 for a bad index. Host's main thread. */
  int32_t (*getBusCount)(VmdPlugin* plugin, int32_t direction);
  /* Host's main thread. */
  int32_t (*getBusInfo)(VmdPlugin* plugin, int32_t direction, int32_t index, VmdBusInfo* info);
  /* Host's main thread, while processing is off. Connects `mainChannels` (1 or 2) main inputs and as many outputs,
   * and `sideChainChannels` side-chain inputs. 1 when the plug-in accepts it; 0 leaves the arrangement as it was. */
  int32_t (*setBusArrangement)(VmdPlugin* plugin, int32_t mainChannels, int32_t sideChainChannels);

  /* Parameters. Host's main thread. */
  int32_t (*getParamCount)(VmdPlugin* plugin);
  /* Host's main thread. */
  int32_t (*getParamInfo)(VmdPlugin* plugin, int32_t index, VmdParamInfo* info);
  /* Host's main thread. Display text number `textIndex` and its value; 1 on success. */
  int32_t (*getParamText)(VmdPlugin* plugin, int32_t index, int32_t textIndex, double* value, char* text,
                          int32_t textSize);
  /* Any thread. */
  double (*getParamNormalized)(VmdPlugin* plugin, int32_t index);
  /* Host's main thread (inside a block a change comes as an event of `process`). A host change (automation or the
   * host's own control): the plug-in applies it at once. */
  void (*setParamNormalized)(VmdPlugin* plugin, int32_t index, double normalized);
  /* Host's main thread. The parameter's text for a normalised value (display text, or number with its precision). */
  int32_t (*getParamDisplay)(VmdPlugin* plugin, int32_t index, double normalized, char* text, int32_t textSize);
  /* Host's main thread. */
  double (*normalizedToValue)(VmdPlugin* plugin, int32_t index, double normalized);
  /* Host's main thread. */
  double (*valueToNormalized)(VmdPlugin* plugin, int32_t index, double value);

  /* Processing set-up: each change resets the processing. `setProcessing(0)` switches it off. Host's main thread. */
  void (*setSampleRate)(VmdPlugin* plugin, double sampleRate);
  /* Host's main thread. */
  void (*setMaxBlockSize)(VmdPlugin* plugin, int32_t frames);
  /* Host's main thread. */
  void (*setProcessing)(VmdPlugin* plugin, int32_t on);
  /* Audio thread. One block. `events` (parameter changes and MIDI, in order) are applied before the audio.
   * `inputs` holds the connected main channels, then the side-chain channels; `outputs` the main
   * channels. Inputs and outputs may be the same buffers. */
  void (*process)(VmdPlugin* plugin, const VmdEvent* events, int32_t numEvents, const double* const* inputs,
                  double* const* outputs, int32_t frames);
  /* Any thread. */
  int32_t (*getLatency)(VmdPlugin* plugin);

  /* Host's main thread. State as this interface stores it: the plug-in's chunk as it is (VST3, AAX), or behind the four
   * bytes "pfft" and the little-endian 32-bit version 0x00010000 (VST2; a VST2 bank holds, per preset, a
   * 32-bit name length, the name, an initialised byte and, when initialised, the chunk, behind the same
   * eight bytes). The returned bytes stay valid until the next getState or destroy; NULL when the
   * plug-in has no state to give. */
  const uint8_t* (*getState)(VmdPlugin* plugin, int32_t kind, int64_t* size);
  /* Host's main thread. 1 when the state was read completely, 0 otherwise (a part may have been applied). */
  int32_t (*setState)(VmdPlugin* plugin, int32_t kind, const uint8_t* data, int64_t size);

  /* Editor thread: the thread that opens the editor makes every later editor call. Opens the editor with the
   * host's callbacks (copied; `host` may go afterwards). NULL when the plug-in has no editor or it is open already.
   * Close it with its own close before destroying the plug-in. */
  VmdEditor* (*openEditor)(VmdPlugin* plugin, const VmdEditorHost* host);
  /* What a test host does in place of a user at the plug-in's editor. */
  /* Editor thread. A change made in the plug-in's own editor to its parameter `index` (the plug-in's index, 0 .. 302 in
   * every interface): the plug-in applies it as its editor would and tells the host through paramChanged. */
  void (*editParam)(VmdPlugin* plugin, int32_t index, double normalized);
  /* Host's main thread. Send/receive channel `channel` (1 .. 255) of this plug-in file, as a receiving instance
   * reads it.
   * 1 on success, 0 for a number outside 1 .. 255. */
  int32_t (*getChannelInfo)(VmdPlugin* plugin, int32_t channel, VmdChannelInfo* info);
  /* The thread that processes or the editor's. One frame step of the plug-in's analyser view, as the editor's frame
   * timer runs it, for a view `width` pixels wide (1 … 5120); fills *frame, whose arrays
   * stay valid until the next call or destroy. 1 on success, 0 when the plug-in has no analyser. */
  int32_t (*analyserFrame)(VmdPlugin* plugin, int32_t width, int32_t flags, VmdAnalyserFrame* frame);

  /* Host's main thread. VMD_PROCESS_REALTIME (the level after creation) or VMD_PROCESS_OFFLINE; applies from the
   * next block. */
  void (*setProcessLevel)(VmdPlugin* plugin, int32_t level);
  /* Host's main thread. Places a filter at the end of the plug-in's own list, as its editor's ADD and filter
   * controls would. `settings` then holds what the plug-in applied (values held to their ranges and to the sample
   * rate, settings the type or model does not use at their neutral values). Returns the filter's number from 1, or
   * 0 when the list is full or the plug-in has no filter list. */
  int32_t (*addFilter)(VmdPlugin* plugin, VmdFilterSettings* settings);
  /* Any thread. Samples by which the output follows the input in the present settings, whether reported as
   * latency or not:
   * getLatency gives what the host is to compensate, and a setting may delay the audio without reporting it (a
   * host that bounces tells the user about the difference). */
  int32_t (*getAudioDelay)(VmdPlugin* plugin);
  /* Any thread. What creating this instance did about the factory presets missing from the preset folder: fills
   * *report. 1 on success, 0 when the plug-in installs no factory presets. */
  int32_t (*getFactoryPresetInstall)(VmdPlugin* plugin, VmdFactoryPresetInstall* report);
  /* Any thread. Fills *report with what the gain protection has done up to the end of the last processed block
   * (counted frame by frame, whatever the block size; bypassed blocks count nothing); never waits. 1 on success, 0
   * when the plug-in has no gain protection. */
  int32_t (*getProtectionReport)(VmdPlugin* plugin, VmdProtectionReport* report);
} VmdPluginOps;

struct VmdPlugin {
  const VmdPluginOps* ops;
  void* impl;  /* the plug-in's own, never touched by the host */
};

/* ---- Factories (VST3 and AAX files) -------------------------------------------------------------- */

typedef struct VmdFactory VmdFactory;

typedef struct VmdFactoryInfo {
  char vendor[64];
  char url[256];
  char email[128];
  int32_t flags;  /* 16: texts are Unicode-capable */
} VmdFactoryInfo;

/* Class description, 440 bytes; every text is zero-filled behind its end. */
typedef struct VmdClassInfo2 {
  uint8_t cid[16];
  int32_t cardinality;
  char category[32];
  char name[64];
  uint32_t classFlags;
  char subCategories[128];
  char vendor[64];
  char version[64];
  char sdkVersion[64];
} VmdClassInfo2;

typedef struct VmdFactoryOps {
  /* Host's main thread. */
  uint32_t (*addRef)(VmdFactory* factory);
  /* Host's main thread. Drops one reference; the factory is gone after the last. Returns the references left. */
  uint32_t (*release)(VmdFactory* factory);
  /* Host's main thread. */
  int32_t (*getFactoryInfo)(VmdFactory* factory, VmdFactoryInfo* info);
  /* Host's main thread. */
  int32_t (*countClasses)(VmdFactory* factory);
  /* Host's main thread. */
  int32_t (*getClassInfo2)(VmdFactory* factory, int32_t index, VmdClassInfo2* info);
  /* Host's main thread. A new instance of the class `cid`, or NULL. The host destroys it with ops->destroy. */
  VmdPlugin* (*createInstance)(VmdFactory* factory, const uint8_t cid[16], const VmdHostCallbacks* host);
} VmdFactoryOps;

struct VmdFactory {
  const VmdFactoryOps* ops;
};

/* ---- The AAX effect description (AAX file) ------------------------------------------------------ */
/* At registration an AAX host hands ACFRegisterPlugin a collection; the plug-in asks it for an effect
 * descriptor, fills that with names, a category, one algorithm component per channel configuration and its
 * two creation procedures, adds the effect under a bundle identifier and names the package's maker and
 * version. Every call returns 0 or a negative error; ACFRegisterPlugin returns the first error, or
 * VMD_AAX_ERR_NO_DESCRIPTOR at once when no descriptor can be had (a NULL collection included). Texts passed
 * in are valid only during the call. */

enum { VMD_AAX_ERR_NO_DESCRIPTOR = -20004 };

/* Stem formats: the channel layouts of a component's audio. */
enum {
  VMD_AAX_STEM_NONE = 0,
  VMD_AAX_STEM_MONO = 1,
  VMD_AAX_STEM_STEREO = 2,
  VMD_AAX_STEM_LCR = 3,
  VMD_AAX_STEM_QUAD = 4,
  VMD_AAX_STEM_5_0 = 5,
  VMD_AAX_STEM_5_1 = 6,
  VMD_AAX_STEM_6_1 = 7,
  VMD_AAX_STEM_7_1 = 8
};

/* The creation procedures of an effect, passed as void (*)(void) with their kind. */
enum { VMD_AAX_PROC_CREATE_EFFECT = 0, VMD_AAX_PROC_CREATE_EDITOR = 1 };
typedef void (*VmdAaxProc)(void);
/* Host's main thread. A new instance of the effect, driven like any other VmdPlugin; NULL on failure. */
typedef VmdPlugin* (*VmdAaxCreateEffectProc)(const VmdHostCallbacks* host);
/* Editor thread. The editor of an instance made by the effect's own creation procedure (as
 * VmdPluginOps.openEditor). */
typedef VmdEditor* (*VmdAaxCreateEditorProc)(VmdPlugin* plugin, const VmdEditorHost* host);

/* One algorithm component: how one channel configuration runs. */
typedef struct VmdAaxComponent {
  int32_t inputStem;            /* VMD_AAX_STEM_*: the main input */
  int32_t outputStem;
  int32_t sideChain;            /* 1: a one-channel side-chain input as well */
  uint32_t manufacturerId;      /* four characters, first in the high byte */
  uint32_t productId;
  uint32_t nativeTypeId;        /* the plug-in type identifiers of the real-time and the offline form */
  uint32_t audioSuiteTypeId;
  const char* midiInputName;    /* the local MIDI input node */
  int32_t midiInputEnabled;
  const char* globalMidiName;   /* the global MIDI node and the channels it listens to */
  uint32_t globalMidiChannelMask;
  const char* transportName;    /* the transport node */
} VmdAaxComponent;

typedef struct VmdAaxCollection VmdAaxCollection;
typedef struct VmdAaxDescriptor VmdAaxDescriptor; /* the host's own */

/* The plug-in calls each of these on the host's main thread, from inside ACFRegisterPlugin. */
typedef struct VmdAaxCollectionOps {
  uint32_t structSize; /* sizeof(VmdAaxCollectionOps) of the host */
  /* A new, empty effect descriptor owned by the collection; NULL when none can be made. */
  VmdAaxDescriptor* (*newDescriptor)(VmdAaxCollection* collection);
  int32_t (*addName)(VmdAaxCollection* collection, VmdAaxDescriptor* descriptor, const char* name);
  int32_t (*addCategory)(VmdAaxCollection* collection, VmdAaxDescriptor* descriptor, uint32_t category);
  int32_t (*addComponent)(VmdAaxCollection* collection, VmdAaxDescriptor* descriptor, const VmdAaxComponent* component);
  int32_t (*addProcPtr)(VmdAaxCollection* collection, VmdAaxDescriptor* descriptor, int32_t kind, VmdAaxProc proc);
  int32_t (*addEffect)(VmdAaxCollection* collection, const char* bundleId, VmdAaxDescriptor* descriptor);
  int32_t (*setManufacturerName)(VmdAaxCollection* collection, const char* name);
  int32_t (*setPackageVersion)(VmdAaxCollection* collection, uint32_t version);
} VmdAaxCollectionOps;

struct VmdAaxCollection {
  const VmdAaxCollectionOps* ops;
  void* context; /* the host's own */
};

/* ---- Entry points ------------------------------------------------------------------------------- */
/* Each on the host's main thread, which loaded the file. */

typedef VmdFactory* (*VmdGetPluginFactoryProc)(void);                 /* "GetPluginFactory" (VST3) */
typedef bool (*VmdInitDllProc)(void);                                 /* "InitDll", "ExitDll" (VST3) */
typedef VmdPlugin* (*VmdVstPluginMainProc)(const VmdHostCallbacks*);  /* "VSTPluginMain", "main" (VST2) */
typedef int32_t (*VmdAcfStartupProc)(void);                           /* "ACFStartup", "ACFShutdown" */
typedef int32_t (*VmdAcfCanUnloadNowProc)(void);                      /* "ACFCanUnloadNow": 0 when it can */
typedef int32_t (*VmdAcfGetSdkVersionProc)(uint64_t* version);        /* "ACFGetSDKVersion" */
typedef int32_t (*VmdAcfRegisterPluginProc)(VmdAaxCollection* collection);  /* "ACFRegisterPlugin" */
typedef int32_t (*VmdAcfRegisterComponentProc)(uint32_t index, void** definition);  /* "ACFRegisterComponent" */
typedef int32_t (*VmdAcfGetClassFactoryProc)(VmdFactory** factory);   /* "ACFGetClassFactory": 0 on success */

#ifdef __cplusplus
}
#endif

#endif
