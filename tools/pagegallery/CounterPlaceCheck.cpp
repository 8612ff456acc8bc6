#include "CounterPlaceCheck.h"

#include "HintPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

QString CounterPlaceCheck::DrawAndCheck(QWidget* page, const QString& skinFolder, const QString& path)
{
    const QPixmap counter(skinFolder + QStringLiteral("/TabImages/alarm_widget.png"));
    if (counter.isNull())
        return QStringLiteral("no counter picture in ") + skinFolder;
    // A picture of a page stands where the page itself stays shown, so the page's controls count
    // as those of a window over it. Any other page is checked alone: windows that earlier pages
    // left shown are hidden meanwhile.
    const auto* label = qobject_cast<const QLabel*>(page);
    const bool picture = label && !label->pixmap().isNull();
    QWidgetList hidden;
    if (!picture) {
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other != page && other->isVisible()) {
                other->hide();
                hidden.append(other);
            }
        }
    }
    const QRect place = HintPlacement::FreeRect(page, counter.size());
    const qint64 covered = HintPlacement::CoveredArea(page, place);
    for (QWidget* other : hidden)
        other->show();
    QPixmap shot = page->grab();
    {
        QPainter painter(&shot);
        painter.drawPixmap(page->mapFromGlobal(place.topLeft()), counter);
    }
    if (!shot.save(path))
        return QStringLiteral("cannot write ") + path;
    if (!HintPlacement::OverControl(covered))
        return QString();
    const QPoint at = page->mapFromGlobal(place.topLeft());
    return QStringLiteral("at %1,%2 over a control").arg(at.x()).arg(at.y());
}
