#pragma once
// Gives the editor's controls (channel lists, name fields, colour swatches) this plug-in file's channel table.
// Installed on the thread that creates the plug-in; the controls read it on the editor's thread.

// Installs the table for the controls; the plug-in does it when it is created. Idempotent.
void InstallSendChannelsForControls();
