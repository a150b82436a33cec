#pragma once
// The parameter table: every parameter's kind, name, default, range, step, shape, unit, group and texts, as the
// plug-in declares them to the framework, and the default colour palette. The plug-in's constructor calls these;
// any thread, no shared state.
#include <cstddef>
#include <vector>

#include "framework/PlugParam.h"
#include "vocab/Params.h"

void InitColorPalette(ColorPalette& palette);

// Declares all kNumParams parameters (kind, name, default, range, step, shape, unit, group, texts,
// automatable flag). The list is grown to kNumParams when it is shorter.
void DeclareParamTable(std::vector<PlugParam>& params, const ColorPalette& palette);

// The ten parameters of automation block `blockNumber` (1..10) at firstIndex … firstIndex + 9.
void DeclareAutomationBlock(std::vector<PlugParam>& params, int firstIndex, int blockNumber);

// An enum of 256 values: 0 "NONE", then "1" … "255".
void InitChannelEnumParam(const char* name, PlugParam& param);

// A colour parameter (int 0..16777215) whose default is the packed palette entry.
void InitColorParam(const char* name, PlugParam& param, const ColorPalette& palette, int paletteIndex);

// Writes index + 1 in decimal over the last two characters of the zero-terminated name held in a buffer of
// `capacity` bytes, and returns name. A template ending in "1 " gives "… 2" for index 1. Never writes past
// the buffer; a name shorter than two characters, or not terminated within the buffer, is left as it is.
char* SetNameNumberSuffix(char* name, size_t capacity, int index);

