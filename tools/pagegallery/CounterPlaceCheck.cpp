#include "CounterPlaceCheck.h"

#include "HintPlacement.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

QString CounterPlaceCheck::DrawAndCheck(QWidget* page, const QString& skinFolder, const QString& path)
{
    const QPixmap counter(skinFolder + QStringLiteral("/TabImages/alarm_widget.png"));
    if (counter.isNull())
        return QStringLiteral("no counter picture in ") + skinFolder;
    const QRect place = HintPlacement::FreeRect(page, counter.size());
    QPixmap shot = page->grab();
    {
        QPainter painter(&shot);
        painter.drawPixmap(page->mapFromGlobal(place.topLeft()), counter);
    }
    if (!shot.save(path))
        return QStringLiteral("cannot write ") + path;
    const qint64 covered = HintPlacement::CoveredArea(page, place);
    if (!HintPlacement::OverControl(covered))
        return QString();
    const QPoint at = page->mapFromGlobal(place.topLeft());
    return QStringLiteral("at %1,%2 over a control").arg(at.x()).arg(at.y());
}
