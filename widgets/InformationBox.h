#pragma once

#include <QString>

// Shows the client's message box, without parent, with an already translated text, and waits
// until the operator closes it.
void ShowInformation(const QString& text);
