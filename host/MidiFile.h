#pragma once
// Timed MIDI messages for the host's commands: the text file they are written in, and the schedule that hands
// each one to the plug-in at its own sample.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/PluginEntry.h"

// One line of a MIDI file.
struct TimedMidi {
  double seconds = 0.0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

// The format, for the help text.
extern const char* const kMidiFileHelp;

// The messages of `text`, one a line: SECONDS STATUS DATA1 DATA2. SECONDS is a decimal number, at least 0;
// the bytes are decimal or 0x hex; STATUS is a channel message (0x80 .. 0xEF), the data bytes 0 .. 127. '#'
// starts a comment; empty lines are skipped. False, with `error` naming `source` and the line, on the first
// line that is not a message.
bool ParseMidiText(const std::string& text, const std::string& source, std::vector<TimedMidi>* out,
                   std::string* error);
// The messages of the file `path`. Returns the exit status: 0 read, 1 the file cannot be read, 2 a line is wrong.
int ReadMidiFile(const std::string& path, std::vector<TimedMidi>* out, std::string* error);

// Messages at their samples, for a stream processed block by block from sample 0.
class MidiSchedule {
public:
  MidiSchedule() = default;
  // Each message falls due at the sample nearest its time at `sampleRate`, counted from stream sample
  // `firstSample` (a bounce's pre-roll comes before the input's first sample); messages of one sample keep their
  // order in the file. With loopFrames > 0 the stream starts again at 0 after loopFrames samples, and so do the
  // messages; one at or after the loop's end is never due.
  MidiSchedule(const std::vector<TimedMidi>& messages, double sampleRate, int64_t loopFrames = 0,
               int64_t firstSample = 0);

  // The stream's next `frames` samples, cut where messages fall due: piece(offset, length, events, count) for
  // each piece in order, where `events` are the `count` messages due at the piece's first sample (their offset
  // is 0) and `offset` counts from the first of the `frames`. Never allocates (audio thread of `run`).
  template <typename Piece>
  void Advance(int frames, Piece&& piece) {
    int done = 0;
    while (done < frames) {
      const size_t first = mNext;
      while (mNext < mSamples.size() && mSamples[mNext] <= mPos) ++mNext;
      int64_t end = mPos + (frames - done);
      if (mNext < mSamples.size()) end = std::min(end, mSamples[mNext]);
      if (mLoop > 0) end = std::min(end, mLoop);
      const int length = static_cast<int>(end - mPos);
      mDelivered += static_cast<int64_t>(mNext - first);
      piece(done, length, mEvents.data() + first, static_cast<int>(mNext - first));
      done += length;
      mPos = end;
      if (mLoop > 0 && mPos >= mLoop) {
        mPos = 0;
        mNext = 0;
      }
    }
  }

  bool Empty() const { return mEvents.empty(); }
  // Messages handed over so far (a looped message counts each time).
  int64_t Delivered() const { return mDelivered; }

private:
  std::vector<VmdEvent> mEvents;
  std::vector<int64_t> mSamples;  // one per event, ascending
  size_t mNext = 0;
  int64_t mPos = 0;
  int64_t mLoop = 0;
  int64_t mDelivered = 0;
};

// One host block through the plug-in with the schedule's messages: the block is cut where a message falls due,
// because a plug-in takes a block's messages before the block and only a cut lets one act at its own sample.
// Without a schedule (null) the block goes whole. At most 16 inputs and 16 outputs. Never allocates.
void ProcessWithMidi(const VmdPluginOps& ops, VmdPlugin* plugin, MidiSchedule* schedule, const double* const* inputs,
                     int numInputs, double* const* outputs, int numOutputs, int frames);
