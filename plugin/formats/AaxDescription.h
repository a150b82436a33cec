#pragma once
// How the AAX file describes its one effect to an AAX host: names, category, one algorithm component per
// channel configuration, the procedures that create the plug-in object and its editor, the bundle
// identifier, the maker's names and the package version. Runs once, on the host's registering thread.
#include <cstdint>

#include "framework/AaxKit.h"

// Per channel configuration of the AAX file, in order: the plug-in type identifiers of the real-time
// (native) and the offline (AudioSuite) form. As the class identifier of the file's factory they are the
// 16 bytes "1NFE2NFE1AFE2AFE": the native pair, then the offline pair, each little-endian.
inline constexpr uint32_t kAaxNativeTypeIds[] = {0x45464E31, 0x45464E32};
inline constexpr uint32_t kAaxAudioSuiteTypeIds[] = {0x45464131, 0x45464132};
inline constexpr uint32_t kAaxEqualizerCategory = 1;
// The maker's reverse domain, ".aax." and the product name.
inline constexpr const char* kAaxBundleId = "example.tolvaaudio.aax.Varomindel";

// Fills one effect descriptor of collection. Returns 0, VMD_AAX_ERR_NO_DESCRIPTOR at once when the
// collection has no descriptor to give, or otherwise the first error of the calls, which all still run
// except that a failed creation procedure leaves out the rest of them and the effect itself.
int32_t DescribeAaxEffect(AaxCollection& collection);
