#pragma once
// What the framework core calls on the editor's graphics object. Every member is pure or inline, so the core
// needs neither the graphics library nor its type information (sanitizer builds check calls against it).
#include <cstdint>

struct VmdEditor;
struct VmdEditorHost;

class IEditorGraphics {
 public:
  virtual ~IEditorGraphics() = default;
  // The drawing layer at the current size, every pixel 0.
  virtual void CreateLayers() = 0;
  // Pushes a normalised value into every control bound to the parameter.
  virtual void SetControlsFromParam(int32_t paramIdx, double normalized) = 0;
  // Opens the editor window on a back-end; null while one is open.
  virtual VmdEditor* OpenEditor(const VmdEditorHost* host) = 0;
};
