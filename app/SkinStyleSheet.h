#pragma once

#include <QString>

// Reads a skin style sheet whole (UTF-8) and puts the skin folder in place of every ".*?", so the
// sheet's image URLs point into the current skin. Empty when the file cannot be read.
// Kept free of the application context: the grid library compiles its own copy.
QString ReadSkinStyleSheet(const QString& sheetPath, const QString& skinFolder);
