#pragma once

#include <QString>
#include <QVariant>

class QComboBox;

// Drop-down rows 24 pixels high: every item carries a transparent 1 x 24 icon. GUI thread.
void AddComboItem(QComboBox* combo, const QString& text, const QVariant& data);

// The organisation tree from orgId in depth-first pre-order: text the organisation's name, data
// its id as a 64-bit integer. GUI thread.
void FillOrgCombo(int orgId, QComboBox* combo, bool clearFirst);
