#pragma once

#include <QString>

// Where the dialog base finds its skin. Each build that compiles CTitleDialog supplies these:
// the program from its application context, the grid library from its own skin settings.
// Both are absolute paths without a trailing separator.
QString TitleDialogQssFolder();
QString TitleDialogSkinFolder();
