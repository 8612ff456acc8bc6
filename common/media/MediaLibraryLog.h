#pragma once

// Keeps FFmpeg's log to fatal errors (process-wide, set once). Damaged input is expected and
// handled; FFmpeg's complaints about each broken macroblock or unreadable file would otherwise
// flood the client's error output.
void QuietMediaLibraryLog();
