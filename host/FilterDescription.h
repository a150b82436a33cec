#pragma once
// A filter written on the command line, "type=BAND,freq=1000,gain=-12,q=1", in the plug-in's own words: the keys
// below, and for type, model and channel the display texts of its parameters "Filter type 1", "Filter model 1" and
// "Filter channel 1" (or their numbers).
#include <string>
#include <vector>

#include "framework/PluginEntry.h"
#include "host/PluginHost.h"

// The keys, for the help text.
extern const char* const kFilterDescriptionHelp;

// Reads `description` into `settings`; `given` gets the keys it names. A key the description leaves out takes what
// the editor's ADD gives a new filter: model BUTTER, order 1, both channels, gain 0, q 2, ripple 0.1 dB (the
// least), enabled, not locked. False with `error` for an unknown or repeated key, a value that is not one, or a
// description without type or freq.
bool ParseFilterDescription(const PluginHost& host, const std::string& description, VmdFilterSettings* settings,
                            std::vector<std::string>* given, std::string* error);

// Places the filter `description` describes in the plug-in's list. `notes` gets one line for each setting given
// that the plug-in took otherwise (held to its range or the sample rate, or not used by the type or model). Returns
// the exit status: 0 placed, 1 the plug-in file takes no filters from a host, 2 a bad description or a full list.
int PlaceFilterDescription(PluginHost& host, const std::string& description, std::vector<std::string>* notes,
                           std::string* error);

// "BAND 1000 Hz, -9.0 dB, Q 2, BUTTER, order 1": the settings that shape the sound, gain and Q where the type
// uses them and the ripple where the model does, in the plug-in's words. Every report of a filter uses it.
std::string DescribeFilter(const PluginHost& host, const VmdFilterSettings& settings);
