/*
 * Picks a skin picture by the cell's state and sets it as the bar's cursor, loading it anew on
 * each call.
 */
#include "ScheduleCursor.h"

#include "CGlobalContext.h"

#include <QCursor>
#include <QPixmap>
#include <QWidget>

void ShowScheduleCursor(QWidget* bar, bool overPaintedCell)
{
    const QString picture =
        overPaintedCell ? QStringLiteral("/RecordPlan/erase.ico") : QStringLiteral("/RecordPlan/draw.png");
    const QPixmap cursor(CGlobalContext::GetInstance()->m_strSkinPath + picture);
    // A file that is missing or unreadable gives a null pixmap.
    if (cursor.isNull())
        bar->unsetCursor();
    else
        bar->setCursor(QCursor(cursor));
}
