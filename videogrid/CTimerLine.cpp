/*
 * Turns the stored seconds into rectangles and paints them. SetCount must come first, as SetColors
 * refuses a list of another length. Each paint builds the runs afresh for the current width, so no
 * layout is kept between paints.
 */
#include "CTimerLine.h"

#include <QMouseEvent>
#include <QPainter>

CTimerLine::CTimerLine(QWidget* parent)
    : QFrame(parent)
{
    setStyleSheet(QStringLiteral("background:rgba(255, 255, 255, 255);border: 5px solid blank;"));
}

void CTimerLine::SetCount(unsigned int n)
{
    m_colours = QList<QRgb>(static_cast<qsizetype>(n), kNoRecording);
}

bool CTimerLine::SetColors(const QList<QRgb>& colours)
{
    if (colours.size() != m_colours.size())
        return false;
    m_colours = colours;
    update();
    return true;
}

QList<CTimerLine::ColourRun> CTimerLine::ColourRuns(const QList<QRgb>& colours, int width)
{
    QList<ColourRun> runs;
    const qint64 count = colours.size();
    if (count == 0)
        return runs;
    QRgb colour = colours.at(0);
    qint64 runStart = 0;
    bool drawn = false;
    ColourRun last;
    for (qint64 i = 0; i < count; ++i) {
        if (colours.at(i) == colour && i != count - 1)
            continue;
        // A run reaches into the first second of the next colour.
        const qint64 runEnd = i + 1;
        // The product needs 64 bits: 30000 pixels times 86400 seconds is 2,592,000,000, past the
        // range of a 32-bit int.
        const int left = static_cast<int>(width * runStart / count);
        const int right = static_cast<int>(width * runEnd / count);
        if (!drawn || last.left == 0 || right > last.right) {
            ColourRun run;
            run.left = drawn ? qMax(left, last.right) : left;
            // A run too short for a pixel is widened: at 864 pixels for 86400 seconds, seconds 0
            // to 10 give left 0 and right 0, so right becomes 1. A second run also ending at pixel
            // 0 would then start at 1 and is dropped.
            run.right = run.left == right ? right + 1 : right;
            run.colour = colour;
            // Behind what is drawn already: the first colour keeps those pixels.
            if (run.left <= run.right) {
                runs.append(run);
                last = run;
                drawn = true;
            }
        }
        colour = colours.at(i);
        runStart = runEnd;
    }
    return runs;
}

void CTimerLine::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int h = height();
    // Building the colour from red, green and blue alone drops the alpha byte, so kNoRecording
    // paints as opaque grey.
    for (const ColourRun& run : ColourRuns(m_colours, width()))
        painter.fillRect(QRect(QPoint(run.left, 0), QPoint(run.right, h)),
                         QColor(qRed(run.colour), qGreen(run.colour), qBlue(run.colour)));
}

void CTimerLine::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        emit sig_mouseDbClick(event->position().toPoint().x());
}
