#pragma once

#include "CInitLanguage.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

// Pieces the PTZ panel's files share: its small buttons, centred rows and list-row icon.
namespace PtzPanelParts {

// The running function of a channel's PTZ state.
enum RunningFunction { RUN_NONE = 0, RUN_SCAN = 1, RUN_PATTERN = 2, RUN_TOUR = 3, RUN_PAN = 4 };

inline QPushButton* SmallButton(const char* name, QWidget* parent, const QString& tipKey = QString())
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(18, 18);
    if (!tipKey.isEmpty())
        button->setToolTip(TranslateKey(tipKey));
    return button;
}

inline QHBoxLayout* CentredRow(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    return layout;
}

// A transparent 1x24 icon makes every list row 24 pixels high.
inline QIcon RowIcon()
{
    QPixmap pixmap(1, 24);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

} // namespace PtzPanelParts
