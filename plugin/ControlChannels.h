#pragma once
// Gives the editor's controls (channel lists, name fields, colour swatches) this plug-in file's channel table.

// Installs the table for the controls; the plug-in does it when it is created. Idempotent.
void InstallSendChannelsForControls();
