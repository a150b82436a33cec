// The control-event handler: what the editor's buttons, the preset row, the A/B switch, the solo switch, the
// logos and the preset manager do when they report.
#include "plugin/Varomindel.h"

void Varomindel::HandleControlEvent(int32_t, IControl::ECallbackEvent, int32_t, int32_t) {}
