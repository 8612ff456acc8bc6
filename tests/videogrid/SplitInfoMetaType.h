#pragma once

// Split layouts as columns of QtTest tables: declared once for the folder's tests, which are
// compiled several to a unit.

#include "Split_Info_t.h"

#include <QMetaType>

Q_DECLARE_METATYPE(Split_Info_t)
