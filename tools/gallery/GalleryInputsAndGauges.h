#pragma once

#include <QString>

#include <functional>

class QWidget;

// Shoots one widget under a file name.
using GallerySave = std::function<void(const QString& name, QWidget* widget)>;

// The address, password and path edits, the date-time edit with its calendar, the load gauge
// at rest and busy, and a page of tiles in the flow layout.
void ShowInputsAndGauges(const GallerySave& save);
