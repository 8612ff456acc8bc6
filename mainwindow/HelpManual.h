#pragma once

#include <QString>

// Hands the help manual to the desktop's viewer for PDF files. Returns the translated text
// that tells the user why it could not be opened, naming the file; empty when it was handed
// on. GUI thread.
QString OpenHelpManual(const QString& manualPath);
