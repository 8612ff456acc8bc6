/*
 * Builds filled-in widgets that show typical states of the kit's controls, from a week of time
 * periods to a long table with its pager. Each Make function creates a top widget without a
 * parent, hangs the rest under it and returns it, so deleting the returned widget frees the whole
 * tree. The helpers at the top supply named panels, pictures drawn to files, hover events and time
 * periods. Two things outlast a call: the folder the pictures are saved in and the week of the
 * schedule sample. A QApplication has to exist before any of the widgets is made.
 */
#include "GalleryControls.h"

#include "CCheckBoxHeaderView.h"
#include "CDefTimeSet.h"
#include "CDefenceTimeWidget.h"
#include "CDoubleButton.h"
#include "CEditDelegate.h"
#include "CIPTableWidgetItem.h"
#include "CIconButton.h"
#include "CMyLabel.h"
#include "CPTZButtons.h"
#include "CPictureToolButton.h"
#include "CPortTable.h"
#include "CPushButton.h"
#include "CTurePageWidget.h"
#include "DaySections.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <array>
#include <functional>

namespace {

QWidget* NewPanel(const QString& name)
{
    auto* panel = new QWidget;
    panel->setObjectName(name);
    return panel;
}

// Pictures that pages bring along (start-page tiles, a button strip), drawn for the samples.
QString SamplePicture(const QString& name, QSize size, const std::function<void(QPainter&)>& draw)
{
    // Static, so the folder and the paths handed out stay valid until the program ends. All
    // pictures share it: saving under a name already used replaces the earlier file, which happens
    // when the samples are built again for the second skin.
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Ends the painting before the image is saved; otherwise the painter would stay active on the
    // image until the function returns.
    painter.end();
    image.save(path);
    return path;
}

// The coordinates are laid out for a 70 by 70 picture, the size MakeButtonsSample asks for;
// another size would crop the glyph or push it off centre.
void DrawTileGlyph(QPainter& p, const QColor& colour, int kind)
{
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case 0: // live view: a screen of four windows
        p.drawRoundedRect(QRectF(8, 12, 54, 40), 5, 5);
        p.drawLine(QPointF(35, 12), QPointF(35, 52));
        p.drawLine(QPointF(8, 32), QPointF(62, 32));
        p.drawLine(QPointF(24, 60), QPointF(46, 60));
        break;
    case 1: // playback: a play button in a ring
        p.drawEllipse(QPointF(35, 35), 26, 26);
        // The brush is set only after the ring is drawn, so the ring stays hollow and just the
        // triangle is filled.
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(29, 23), QPointF(48, 35), QPointF(29, 47)}));
        break;
    default: // e-map: a map pin
    {
        QPainterPath pin;
        pin.moveTo(35, 62);
        pin.cubicTo(20, 44, 14, 36, 14, 27);
        // Starts at the left end of the circle, (14, 27), where the first curve stopped, and
        // sweeps clockwise over the top to (56, 27), where the second curve sets off back to the
        // tip. Qt counts positive angles counter-clockwise, hence the minus.
        pin.arcTo(QRectF(14, 6, 42, 42), 180, -180);
        pin.cubicTo(56, 36, 50, 44, 35, 62);
        p.drawPath(pin);
        p.drawEllipse(QPointF(35, 27), 7, 7);
        break;
    }
    }
}

// Draws one arrow in four colours into 20 by 20 cells side by side; cell 2 starts at x = 40, so
// its arc spans x = 44 to 56.
QString RefreshStrip()
{
    const std::array<QColor, 4> parts = {QColor("#cfd6e0"), QColor("#4c9cf0"), QColor("#2f7dd1"), QColor("#3d4a5c")};
    return SamplePicture(QStringLiteral("refresh.png"), QSize(80, 20), [&](QPainter& p) {
        for (int part = 0; part < 4; ++part) {
            p.setPen(QPen(parts[part], 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt takes arc angles in sixteenths of a degree: the arc starts at 60 degrees and runs
            // 280, which leaves a gap of 80 at the upper right. The triangle below sits on the end
            // at 60 degrees.
            p.drawArc(QRectF(part * 20 + 4, 4, 12, 12), 60 * 16, 280 * 16);
            p.setBrush(parts[part]);
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF(
                {QPointF(part * 20 + 12.5, 2), QPointF(part * 20 + 16.5, 5.5), QPointF(part * 20 + 11.5, 7.5)}));
        }
    });
}

// Shows a widget as if the pointer rested on it.
void PretendHovered(QWidget* widget)
{
    // sendEvent delivers at once and does not take the event over, so it can live on the stack.
    // The positions are placeholders just inside the widget.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &enter);
}

// Times are counted in seconds from midnight: 13:30 becomes 48600, and an end of 24:00 becomes
// 86400, the close of the day. The slot must be below kSectionsPerDay, or in a week array it lands
// in the next day.
void SetPeriod(Time_Section_t* day, int slot, int beginHour, int beginMin, int endHour, int endMin)
{
    day[slot] = DaySections::FromSeconds(beginHour * 3600 + beginMin * 60, endHour * 3600 + endMin * 60);
}

} // namespace

QWidget* MakeWeekScheduleSample()
{
    // One flat array: slot s of day d sits at d * kSectionsPerDay + s. Slots that are not set
    // below stay zeroed.
    static Time_Section_t week[kWeekSections] = {};
    for (int day = 1; day <= 5; ++day) {
        Time_Section_t* workday = week + day * kSectionsPerDay;
        SetPeriod(workday, 0, 8, 0, 12, 0);
        SetPeriod(workday, 1, 13, 30, 18, 30);
    }
    // Day 5 already has its two working periods from the loop, so the late one goes into slot 2.
    SetPeriod(week + 5 * kSectionsPerDay, 2, 22, 0, 24, 0);
    SetPeriod(week, 0, 0, 0, 6, 0);
    SetPeriod(week, 1, 20, 0, 24, 0);
    SetPeriod(week + 6 * kSectionsPerDay, 0, 0, 0, 24, 0);
    auto* form = new CDefenceTimeWidget(nullptr);
    form->SetWeekTime(week);
    form->resize(600, 400);
    return form;
}

QWidget* MakeTimeSectionSample()
{
    // Unlike the static week above, this array ends with the function, so SetSections has to take
    // the values during the call.
    Time_Section_t monday[kSectionsPerDay] = {};
    SetPeriod(monday, 0, 8, 0, 12, 0);
    SetPeriod(monday, 1, 13, 30, 18, 30);
    SetPeriod(monday, 2, 22, 0, 24, 0);
    auto* dialog = new CDefTimeSet(nullptr);
    dialog->SetSections(monday);
    dialog->SetDay(1);
    // The boxes are found by object name, and a name the dialog does not carry would give a null
    // pointer here. A click flips a checkable button, so the result depends on the state SetDay
    // left, which is why the day is set first.
    for (const char* day : {"m_cktue", "m_ckwed", "m_cksurs", "m_ckfr"})
        dialog->findChild<QAbstractButton*>(QLatin1String(day))->click();
    // Only the width has a floor: a hint of 300 by 200 would give 360 by 200, as a height of 0
    // never wins.
    dialog->resize(dialog->sizeHint().expandedTo(QSize(360, 0)));
    return dialog;
}

QWidget* MakeTableAndPagerSample()
{
    QWidget* panel = NewPanel(QStringLiteral("gallerypanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 4);
    layout->setSpacing(0);

    auto* table = new CPortTable(panel);
    // The header is replaced before anything is set on it, since settings made on the table's
    // first header would be lost with it. A QHeaderView made by hand does not react to clicks
    // until told to.
    auto* header = new CCheckBoxHeaderView(0, Qt::Horizontal, table);
    table->setHorizontalHeader(header);
    header->setSectionsClickable(true);
    header->m_sortColumns = {1, 2};
    header->setSortIndicator(2, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    QObject::connect(header, &CCheckBoxHeaderView::sig_HeardCheck, table, &CPortTable::slot_setAllChecked);
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Address"),
                                      QStringLiteral("Channels"), QStringLiteral("Edit")});
    // A view does not own its delegates; the table as parent is what frees this one.
    table->setItemDelegateForColumn(4, new CEditDelegate(table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->verticalHeader()->setDefaultSectionSize(26);
    const char* const places[] = {"Gate", "Lobby", "Parking", "Archive", "Loading Bay", "Corridor"};
    constexpr int kRows = 95;
    table->setRowCount(kRows);
    for (int row = 0; row < kRows; ++row) {
        auto* check = new QTableWidgetItem(QString::number(row + 1));
        // Ticks rows 0, 3, 6 and so on, 32 of the 95, which is why the header box is set to
        // partially checked further down.
        check->setCheckState(row % 3 == 0 ? Qt::Checked : Qt::Unchecked);
        table->setItem(row, 0, check);
        table->setItem(
            row, 1,
            new QTableWidgetItem(QStringLiteral("%1 NVR %2").arg(QLatin1String(places[row % 6])).arg(row / 6 + 1)));
        table->setItem(
            row, 2, new CIPTableWidgetItem(QStringLiteral("192.168.%1.%2").arg(1 + row / 40).arg(10 + row % 40 * 3)));
        table->setItem(row, 3, new QTableWidgetItem(QString::number(4 << (row % 3))));
        table->setItem(row, 4, new QTableWidgetItem(QStringLiteral("Admin")));
    }
    // Sorts the rows as they stand, so it has to follow the loop that fills them.
    table->sortByColumn(2, Qt::AscendingOrder);
    table->EnableRowNumber();
    header->SetChecked(Qt::PartiallyChecked);
    table->setColumnWidth(0, 64);
    table->setColumnWidth(1, 170);
    table->setColumnWidth(2, 140);
    table->setColumnWidth(3, 80);
    // The four widths above add up to 454 pixels; the last column takes whatever the table has
    // left.
    header->setStretchLastSection(true);
    layout->addWidget(table);

    auto* pager = new CTurePageWidget(panel);
    pager->SetTableView(table);
    layout->addWidget(pager);
    panel->resize(640, 420);
    // The panel is shown here already, because the scroll bar has no useful maximum until the
    // table has been laid out at its final size.
    panel->show();
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 4);
    // A selected row shows its edit button.
    table->selectRow(table->rowAt(90));
    // Runs last, once the size, the scroll position and the selection are settled.
    pager->UpdatePageInfo();
    return panel;
}

QWidget* MakeButtonsSample()
{
    QWidget* panel = NewPanel(QStringLiteral("gallerypanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    const char* const captions[] = {"Live View", "Playback", "E-Map"};
    for (int kind = 0; kind < 3; ++kind) {
        auto* tile = new CPictureToolButton(panel);
        tile->setFixedSize(120, 130);
        const QColor glyph = kind == 0 ? QColor("#4c9cf0") : kind == 1 ? QColor("#3ecf8e") : QColor("#f2b544");
        // Each tile needs its own file name, as the pictures share one folder. The lambda may hold
        // references to the loop's variables because SamplePicture calls it before returning.
        tile->setImage(SamplePicture(QStringLiteral("tile%1.png").arg(kind), QSize(70, 70),
                                     [&](QPainter& p) { DrawTileGlyph(p, glyph, kind); }));
        tile->setText(QLatin1String(captions[kind]));
        if (kind == 1)
            PretendHovered(tile);
        tiles->addWidget(tile);
    }
    tiles->addStretch();
    layout->addLayout(tiles);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const QString strip = RefreshStrip();
    for (int i = 0; i < 2; ++i) {
        auto* icon = new CIconButton(panel);
        icon->setIconSize(QSize(20, 20));
        icon->setFixedSize(32, 30);
        icon->SetImage(strip);
        if (i == 1)
            PretendHovered(icon);
        row->addWidget(icon);
    }
    const char* const segments[] = {"1 x 1", "2 x 2", "3 x 3"};
    for (int i = 0; i < 3; ++i) {
        auto* segment = new CPushButton(panel);
        segment->setText(QLatin1String(segments[i]));
        segment->setCheckable(true);
        segment->SetCheckedState(i == 1);
        row->addWidget(segment);
    }
    auto* rename = new CDoubleButton(panel);
    rename->setText(QStringLiteral("Double-click to rename"));
    row->addWidget(rename);
    row->addStretch();
    layout->addLayout(row);

    auto* clock = new CMyLabel(panel);
    clock->setFixedHeight(28);
    clock->SetText(QStringLiteral("2024-05-01  14:32:07"));
    layout->addWidget(clock);
    panel->resize(560, 260);
    return panel;
}

QWidget* MakePtzPadSample()
{
    QWidget* panel = NewPanel(QStringLiteral("gallerypanel"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 20);
    // The hover is set as a widget attribute, the flag Qt's underMouse() reads, instead of through
    // an enter event as with the tiles.
    auto* pad = new CPTZButtons(panel);
    // One segment hovered, one held down, as the operator would see them.
    pad->m_btnUpRight->setAttribute(Qt::WA_UnderMouse);
    pad->m_btnLeft->setDown(true);
    layout->addWidget(pad);
    return panel;
}
