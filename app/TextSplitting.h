#pragma once

#include <QString>

// Splits at the first ":" (as in the channel key "device:channel"). -1, outputs untouched, when
// the text is empty, has no ":" or begins with it.
int SplitByColon(const QString& text, QString& left, QString& right);
// Reads "width*height" with blanks anywhere: the integers before and after the first "*". A text
// without "*" or beginning with it leaves both outputs unchanged.
void ParseNumberPair(const QString& text, int* first, int* second);
