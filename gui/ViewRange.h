#pragma once
// The analyser's horizontal zoom: the part of the frequency axis it shows, as a start and an end in percent of
// the whole axis, kept valid (0 <= start <= end <= 100, at least the minimum width apart) and tied to the two
// faders of "Spectrum horizontal left" and "Spectrum horizontal right". Until the faders are bound it reads and
// writes those parameters itself, which is what the faders would do. Editor thread only.
class IControl;
class IPlugBase;

class ViewRange {
public:
  // The faders (not owned); null unbinds one.
  void SetControls(IControl* startControl, IControl* endControl) {
    startControl_ = startControl;
    endControl_ = endControl;
  }
  // The parameters (percent, 0 … 100) read and written while no fader is bound for that end.
  void SetParams(IPlugBase* plug, int startParam, int endParam) {
    plug_ = plug;
    startParam_ = startParam;
    endParam_ = endParam;
  }

  // read: takes start and end from the faders (or parameters) first. Then validates: both clamped to 0 … 100,
  // end raised to start when below it, then widened to the minimum width (moving start down at the top end).
  // Not read: afterwards the faders (or parameters) follow start and end, as a user's change, so the host does.
  void Update(bool read);

  double width = 100.0;
  double minimumWidth = 5.0;
  double start = 0.0;
  double end = 100.0;

private:
  // Leaves *value as it is when neither the fader nor the parameter is there.
  void Read(IControl* control, int param, double* value) const;
  void Write(IControl* control, int param, double value) const;

  IControl* startControl_ = nullptr;
  IControl* endControl_ = nullptr;
  IPlugBase* plug_ = nullptr;
  int startParam_ = -1;
  int endParam_ = -1;
};
