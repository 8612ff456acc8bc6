/*
 * Builds a tab's picture by loading the file, scaling it to fit within the tab size and drawing
 * the caption in a font chosen by the current language; an unreadable file gives a null pixmap.
 */
#include "CGlobalContext.h"

#include "CInitLanguage.h"

#include <QFont>
#include <QPainter>

namespace {

constexpr int kTabWidth = 100;
constexpr int kTabHeight = 64;
// The band ends at 44 + 20 = 64, the full tab height.
const QRect kTabCaptionBand(0, 44, 100, 20);
constexpr int kTabCaptionPoints = 10;

} // namespace

QPixmap CGlobalContext::MakeTabPixmap(const QString& file, const QString& text)
{
    const QPixmap picture(file);
    if (picture.isNull())
        return picture;
    QPixmap tab = picture.scaled(kTabWidth, kTabHeight, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPainter painter(&tab);
    const bool firstLanguage = CInitLanguage::GetInstance()->GetCurLanguageIndex() == 0;
    painter.setFont(QFont(firstLanguage ? QStringLiteral("宋体") : QStringLiteral("Arial"), kTabCaptionPoints));
    painter.drawText(kTabCaptionBand, Qt::AlignCenter, text);
    // The painter must let go of the pixmap before it is returned.
    painter.end();
    return tab;
}
