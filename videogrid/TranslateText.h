#pragma once

#include <QString>

// The grid library's own text lookup, over its private copy of the language-file reader.

// Loads the language file for every grid of the process. Only the first call with a non-empty
// path takes effect; the answer tells whether this call did.
bool SetGridLanguageFile(const QString& path);

// The translation of "String/<key>" in the language file, or the key itself when there is no
// file or no text for it.
QString TranslateText(const QString& key);
