#pragma once

#include <QString>

class QWidget;

// Shows the client's message box, without parent, with an already translated text, and waits
// until the operator closes it.
void ShowInformation(const QString& text);
// The same box, modal, without waiting: it goes with its owner or when the operator closes it.
void OpenInformation(QWidget* owner, const QString& text);
