/*
 * Reads timed MIDI messages from text and feeds them to a plug-in at the exact sample. Parsing
 * gives messages in seconds; the MidiSchedule constructor turns these into two parallel arrays,
 * events and their sample positions, in ascending order. ProcessWithMidi then has the schedule's
 * Advance cut each host block at those positions and calls the plug-in once per piece. The
 * schedule keeps its place between calls, so the blocks of a stream must be passed in order.
 */
#include "host/MidiFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>
#include <sstream>

#include "host/TextFile.h"

const char* const kMidiFileHelp = R"(MIDI file (text): one message a line, SECONDS STATUS DATA1 DATA2, for instance
    0.5   0xB0 7 127     # at 0.5 s, controller 7 on MIDI channel 1 to 127
  SECONDS counts from the first sample of the input; the bytes are decimal or 0x hex; STATUS is
  a channel message (0x80 to 0xEF), the data bytes 0 to 127; '#' starts a comment. Each message
  reaches the plug-in at its own sample: the block is cut there.
)";

namespace {

// The 0x is skipped by hand because from_chars does not take it. The number must use up the whole
// word, so "12x" fails, and so does a bare "0x", which is read as decimal and stops at the x.
bool ParseByte(const std::string& word, int max, int* value) {
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  const char* first = word.data() + (hex ? 2 : 0);
  const char* last = word.data() + word.size();
  const auto [end, ec] = std::from_chars(first, last, *value, hex ? 16 : 10);
  return ec == std::errc() && end == last && *value >= 0 && *value <= max;
}

bool ParseSeconds(const std::string& word, double* seconds) {
  const char* last = word.data() + word.size();
  // The fixed format takes no exponent: "1e3" stops at the e and fails the test for the word's
  // end. from_chars does take "inf" and "nan", which is why isfinite follows.
  const auto [end, ec] = std::from_chars(word.data(), last, *seconds, std::chars_format::fixed);
  return ec == std::errc() && end == last && std::isfinite(*seconds) && *seconds >= 0.0;
}

}  // namespace

bool ParseMidiText(const std::string& text, const std::string& source, std::vector<TimedMidi>* out,
                   std::string* error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const auto fail = [&](const std::string& what) {
      *error = source + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    // Without a '#' find gives npos and the line stays whole; a line that is all comment leaves no
    // fields and is skipped.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.empty()) continue;
    if (fields.size() != 4) return fail("wants SECONDS STATUS DATA1 DATA2");
    TimedMidi message;
    int status = 0, data1 = 0, data2 = 0;
    if (!ParseSeconds(fields[0], &message.seconds)) return fail("SECONDS wants a decimal number of at least 0");
    if (!ParseByte(fields[1], 0xFF, &status) || status < 0x80 || status > 0xEF) {
      return fail("STATUS wants a channel message, 0x80 to 0xEF");
    }
    if (!ParseByte(fields[2], 0x7F, &data1) || !ParseByte(fields[3], 0x7F, &data2)) {
      return fail("DATA1 and DATA2 want a byte from 0 to 127");
    }
    message.status = static_cast<uint8_t>(status);
    message.data1 = static_cast<uint8_t>(data1);
    message.data2 = static_cast<uint8_t>(data2);
    // Messages are appended as they are read, so after a failure those of the earlier lines are
    // still in `out`.
    out->push_back(message);
  }
  return true;
}

int ReadMidiFile(const std::string& path, std::vector<TimedMidi>* out, std::string* error) {
  return ReadUserFile(path, error, [&](const std::string& text) { return ParseMidiText(text, path, out, error); });
}

MidiSchedule::MidiSchedule(const std::vector<TimedMidi>& messages, double sampleRate, int64_t loopFrames,
                           int64_t firstSample)
    : mLoop(std::max<int64_t>(loopFrames, 0)) {
  // Far enough never to be reached, small enough never to overflow.
  constexpr double kNever = 1e18;
  std::vector<int64_t> samples(messages.size());
  for (size_t i = 0; i < messages.size(); ++i) {
    // At 44100 Hz, 0.5 s falls on sample 22050 after the first. The limit must come before
    // llround, whose result is unspecified for a value beyond its range.
    samples[i] = std::max<int64_t>(firstSample, 0) + std::llround(std::min(messages[i].seconds * sampleRate, kNever));
  }
  std::vector<size_t> order(messages.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return samples[a] < samples[b]; });
  for (size_t i : order) {
    // Advance goes back to the start at the loop's end and would not get to these; leaving them
    // out also lets Empty tell when nothing is left to deliver.
    if (mLoop > 0 && samples[i] >= mLoop) continue;
    VmdEvent event{};
    event.type = VMD_EVENT_MIDI;
    event.midi[0] = messages[i].status;
    event.midi[1] = messages[i].data1;
    event.midi[2] = messages[i].data2;
    mEvents.push_back(event);
    mSamples.push_back(samples[i]);
  }
}

void ProcessWithMidi(const VmdPluginOps& ops, VmdPlugin* plugin, MidiSchedule* schedule, const double* const* inputs,
                     int numInputs, double* const* outputs, int numOutputs, int frames) {
  constexpr int kMaxChannels = 16;
  // With nothing to deliver the block needs no cut. It also goes whole when the channels outnumber
  // the fixed pointer arrays, which are there to avoid allocating; the schedule does not move on
  // then.
  if (!schedule || schedule->Empty() || numInputs > kMaxChannels || numOutputs > kMaxChannels) {
    ops.process(plugin, nullptr, 0, inputs, outputs, frames);
    return;
  }
  std::array<const double*, kMaxChannels> in{};
  std::array<double*, kMaxChannels> out{};
  // With 512 frames from position 0 and one message due at sample 100, the plug-in is called
  // twice: 100 frames without events, then 412 frames with the message.
  schedule->Advance(frames, [&](int offset, int length, const VmdEvent* events, int count) {
    // A null channel stays null rather than becoming an offset from null.
    for (int ch = 0; ch < numInputs; ++ch) in[ch] = inputs[ch] ? inputs[ch] + offset : nullptr;
    for (int ch = 0; ch < numOutputs; ++ch) out[ch] = outputs[ch] ? outputs[ch] + offset : nullptr;
    ops.process(plugin, events, count, in.data(), out.data(), length);
  });
}
