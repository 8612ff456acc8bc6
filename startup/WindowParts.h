#pragma once

// Hands the main window what other folders bring (alarm pop-up, e-map viewer, alarm counter,
// tear-off windows, the playback and scheme handlers' quit steps), so its folder links none of
// them. The load gauge reads the folder named by the environment variable
// CProcLoadSampler::kFolderVariable in place of /proc when it is set. Runs on the GUI thread before the main window is built.
void RegisterMainWindowParts();
