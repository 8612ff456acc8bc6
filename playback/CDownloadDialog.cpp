// The download list's form, rows, check boxes and finished files. The scheduler, progress and
// the row actions are in CDownloadDialogQueue.cpp.

#include "CDownloadDialog.h"

#include "CCheckBoxHeaderView.h"
#include "CGlobalContext.h"
#include "CIconButton.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "DEVICEINFO.h"
#include "GuiThread.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Builds the two-tab window and turns filed items into table rows. A row's identity is the
// download id in its column-0 item, which leads to the item in m_items; the same cell holds
// pointers to the row's bar and pause button. Row buttons find their row from the signal's sender,
// then reach the item through that id. A status cell shows either the bar or a note, and
// ShowStatusNote and ShowStatusBar switch between the two. The constructor's timer drives
// StartDownload, and resizing shares the width out among the columns.
constexpr int kDarkStyle = 1;
constexpr int kCheckColumnWidth = 25;
constexpr int kRowButtonSize = 18;
constexpr int kRowHeight = 44;
// The bar sits in the middle of its cell; a note takes the cell's whole height.
constexpr QMargins kBarMargins(0, 15, 10, 15);
constexpr QMargins kNoteMargins(0, 0, 10, 0);

// In column order: the fifth key must stay at STATUS_COLUMN, and the code fills the cells by these
// same positions.
const char* const kHeaderKeys[CDownloadDialog::COLUMN_COUNT] = {
    LANG_KEY("PlayBack.All"),       LANG_KEY("PlayBack.Start Time"), LANG_KEY("PlayBack.Finsh Time"),
    LANG_KEY("PlayBack.Size(KB)"),  LANG_KEY("PlayBack.Status"),     LANG_KEY("PlayBack.Operation"),
};

// Column widths as parts of the dialog's width less 20, Exporting and Exported table.
constexpr double kExportingWidths[CDownloadDialog::COLUMN_COUNT] = {0.2, 0.18, 0.18, 0.1, 0.2, 0.12};
// Both tables' parts add up to 0.98, which leaves a little room at the right. The last column is
// wider here because it holds three buttons instead of two.
constexpr double kExportedWidths[CDownloadDialog::COLUMN_COUNT] = {0.2, 0.18, 0.18, 0.1, 0.18, 0.14};

QString Tr(const char* key)
{
    return TranslateKey(QString::fromLatin1(key));
}

// The 75 pixels are a starting width; the constructor may widen the button once it has a picture.
CIconButton* ToolbarButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new CIconButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Tr(key));
    button->setFixedSize(75, 23);
    // The strip's picture beside the text within the fixed width.
    button->setIconSize(QSize(12, 12));
    return button;
}

// "year.month.day    hour:minute:second", local time, numbers without leading zeros.
QString RowTime(qint64 time_s)
{
    // For example, 7 March 2024 at 09:05:03 becomes "2024.3.7    9:5:3".
    const QDateTime at = QDateTime::fromSecsSinceEpoch(time_s);
    return QStringLiteral("%1.%2.%3    %4:%5:%6")
        .arg(at.date().year())
        .arg(at.date().month())
        .arg(at.date().day())
        .arg(at.time().hour())
        .arg(at.time().minute())
        .arg(at.time().second());
}

} // namespace

CDownloadDialog::CDownloadDialog(QWidget* parent, CPlaybackHandle* handle, int schedulePeriod_ms)
    : CTitleDialog(parent, true)
    , m_pHandle(handle)
    , m_strPlayingNote(Tr("Playback.It is playing and cannot be downloaded"))
{
    ASSERT_GUI_THREAD();
    // The form comes first: the pictures, the widths and the connections below need its buttons,
    // tables and headers.
    BuildForm(AddContentForm(QStringLiteral("CDownloadDialogClass"), QSize(600, 400)));
    SetTitle(Tr("PlayBack.Download list"));
    // Qt::Window keeps the dialog a window of its own although it has a parent.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    const CGlobalContext* context = CGlobalContext::GetInstance();
    // With another style the four buttons get no picture here and keep their fixed width.
    if (context->m_nStyle == kDarkStyle) {
        const QString skin = context->m_strSkinPath;
        m_pBtnPause1->SetImage(skin + QStringLiteral("/Playback/ToolbarDownloadPause.png"));
        m_pBtnStart1->SetImage(skin + QStringLiteral("/Playback/ToolbarDownLoad.png"));
        m_pBtnDelete1->SetImage(skin + QStringLiteral("/Playback/ListDelete.png"));
        m_pBtnDelete2->SetImage(skin + QStringLiteral("/Playback/ListDelete.png"));
        // With its picture and the sheet's padding a text can need more than the 75 pixels.
        for (CIconButton* button : {m_pBtnPause1, m_pBtnStart1, m_pBtnDelete1, m_pBtnDelete2}) {
            button->ensurePolished();
            // Only ever wider: a size hint of 90 gives 90, one of 60 leaves the 75. The hint is
            // read after polishing, because the style sheet's padding counts only from then on.
            button->setFixedWidth(qMax(button->width(), button->sizeHint().width()));
        }
    }

    // The check boxes work in both directions. A header's signal goes to its own table, and a
    // changed cell of either table comes back to slot_setHeardCheck, which tells the tables apart
    // by the sender.
    connect(m_pHeader1, &CCheckBoxHeaderView::sig_HeardCheck, m_pTable1, &CPortTable::slot_setAllChecked);
    connect(m_pHeader2, &CCheckBoxHeaderView::sig_HeardCheck, m_pTable2, &CPortTable::slot_setAllChecked);
    connect(m_pTable1, &QTableWidget::cellChanged, this, &CDownloadDialog::slot_setHeardCheck);
    connect(m_pTable2, &QTableWidget::cellChanged, this, &CDownloadDialog::slot_setHeardCheck);
    connect(m_pBtnPause1, &QPushButton::clicked, this, &CDownloadDialog::btnPause1_click);
    connect(m_pBtnStart1, &QPushButton::clicked, this, &CDownloadDialog::btnStart1_click);
    connect(m_pBtnDelete1, &QPushButton::clicked, this, &CDownloadDialog::btnDelete1_click);
    // Both delete buttons share one slot, which works on the table of the tab in front.
    connect(m_pBtnDelete2, &QPushButton::clicked, this, &CDownloadDialog::btnDelete1_click);
    // Emitted from another thread, the signal is queued and the slot runs on the GUI thread. That
    // is what lets SetDownloadPose be called from any thread.
    connect(this, &CDownloadDialog::sig_downLoadPose, this, &CDownloadDialog::slot_DownLoadPose);
    // Emitted on the GUI thread, the signal calls slot_playing at once, inside the emitting method
    // and under any lock it holds.
    connect(this, &CDownloadDialog::sig_playing, this, &CDownloadDialog::slot_playing);
    m_nTimerId = startTimer(schedulePeriod_ms);
}

CDownloadDialog::~CDownloadDialog() = default;

// Hands the new header back through the pointer, since the caller needs it for the check box
// connections. The table is its parent and frees it.
CPortTable* CDownloadDialog::NewTable(QWidget* parent, const QString& name, CCheckBoxHeaderView** header)
{
    auto* table = new CPortTable(parent);
    table->setObjectName(name);
    *header = new CCheckBoxHeaderView(0, Qt::Horizontal, table);
    table->setHorizontalHeader(*header);
    // The columns must exist before the labels are set: labels beyond the column count are
    // dropped.
    table->setColumnCount(COLUMN_COUNT);
    QStringList labels;
    for (const char* key : kHeaderKeys)
        labels << Tr(key);
    table->setHorizontalHeaderLabels(labels);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Holds until the first resizeEvent, which sets this column's width along with the others.
    table->setColumnWidth(0, kCheckColumnWidth);
    // Room for the progress bar inside its cell's 15-pixel margins.
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    return table;
}

void CDownloadDialog::BuildForm(QWidget* centralWidget)
{
    auto* horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pTabs = new QTabWidget(centralWidget);
    m_pTabs->setObjectName(QStringLiteral("Expordetab"));
    horizontalLayout->addWidget(m_pTabs);

    // Created without a parent; addTab puts the page into the tab widget, which then owns it.
    auto* exporting = new QWidget;
    exporting->setObjectName(QStringLiteral("Exportingpage"));
    auto* exportingLayout = new QVBoxLayout(exporting);
    auto* toolbar = new QHBoxLayout;
    m_pBtnPause1 = ToolbarButton(exporting, "btnPause_1", "PlayBack.Pause");
    m_pBtnStart1 = ToolbarButton(exporting, "btnStart_1", "PlayBack.Start");
    m_pBtnDelete1 = ToolbarButton(exporting, "btndelete_1", "PlayBack.Delete");
    toolbar->addWidget(m_pBtnPause1);
    toolbar->addWidget(m_pBtnStart1);
    toolbar->addWidget(m_pBtnDelete1);
    // The expanding spacer takes the spare width and so keeps the buttons at the left.
    toolbar->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    exportingLayout->addLayout(toolbar);
    m_pTable1 = NewTable(exporting, QStringLiteral("tablefile_1"), &m_pHeader1);
    exportingLayout->addWidget(m_pTable1);
    m_pTabs->addTab(exporting, Tr("PlayBack.Exporting"));

    auto* exported = new QWidget;
    exported->setObjectName(QStringLiteral("tab_2"));
    auto* exportedLayout = new QVBoxLayout(exported);
    auto* toolbar2 = new QHBoxLayout;
    m_pBtnDelete2 = ToolbarButton(exported, "btndelete_2", "PlayBack.Delete");
    toolbar2->addWidget(m_pBtnDelete2);
    toolbar2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    exportedLayout->addLayout(toolbar2);
    m_pTable2 = NewTable(exported, QStringLiteral("tablefile_2"), &m_pHeader2);
    exportedLayout->addWidget(m_pTable2);
    m_pTabs->addTab(exported, Tr("PlayBack.Exported"));
    m_pTabs->setCurrentIndex(EXPORTING_TAB);
}

// Makes one button for each name, with the tip at the same index, so both lists need the same
// length. The buttons are direct children of the cell: RowOfSender goes from a button to its
// parent and looks for that widget in the table.
QWidget* CDownloadDialog::ButtonCell(const QStringList& names, const QStringList& tips)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(cell);
        button->setObjectName(names[i]);
        button->setFixedSize(kRowButtonSize, kRowButtonSize);
        button->setToolTip(tips[i]);
        layout->addWidget(button);
    }
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return cell;
}

// Called by AddDownload with the list mutex held. An item with bFromRecords set must have at least
// one record, because the first one is read without a check.
void CDownloadDialog::AppendExportingRow(int id, const Download_Info_t& item, const DEVICEINFO& device)
{
    // A device without a name is shown by its address.
    const QString label = QString::fromUtf8(device.DevName[0] ? device.DevName : device.Adress);
    const bool fromRecords = item.bFromRecords == 1;
    // The row shows the times and the size of the first record alone, although StartRow requests
    // the whole list of records.
    const Record_File_Info_t* first = fromRecords ? &item.records.front() : nullptr;

    // Filling cells must not look like the operator checking rows.
    const QSignalBlocker blocker(m_pTable1);
    const int row = m_pTable1->rowCount();
    m_pTable1->insertRow(row);
    // Channels count from 0 inside and from 1 on screen: channel 0 of "Gate" is shown as "Gate:1".
    auto* name = new QTableWidgetItem(QStringLiteral("%1:%2").arg(label).arg(item.nChannel + 1));
    name->setCheckState(Qt::Unchecked);
    // Rows move up when one above them is removed, but the id stays with its row, so items are
    // looked up by it and never by row number.
    name->setData(ROLE_DOWNLOAD_ID, id);
    m_pTable1->setItem(row, 0, name);
    m_pTable1->setItem(row, 1, new QTableWidgetItem(RowTime(first ? first->tBegin : item.tBegin)));
    m_pTable1->setItem(row, 2, new QTableWidgetItem(RowTime(first ? first->tEnd : item.tEnd)));
    m_pTable1->setItem(row, 3, new QTableWidgetItem(SizeText(first ? first->nFileSize : item.nSize)));

    auto* barCell = new QWidget;
    auto* barLayout = new QHBoxLayout(barCell);
    barLayout->setContentsMargins(kBarMargins);
    auto* bar = new QProgressBar(barCell);
    // Per mille, the unit of the progress reports: 455 stands for 45.5 percent.
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setToolTip(QStringLiteral("0%"));
    barLayout->addWidget(bar);
    // The cell lies over the text of the column's item, so the item's note is shown here.
    auto* note = new QLabel(barCell);
    // ShowStatusNote and ShowStatusBar find the label by this name.
    note->setObjectName(QStringLiteral("labStatus"));
    note->setWordWrap(true);
    note->hide();
    barLayout->addWidget(note);
    m_pTable1->setCellWidget(row, STATUS_COLUMN, barCell);

    QWidget* buttons = ButtonCell({QStringLiteral("btnPause"), QStringLiteral("btnDelete")},
                                  {Tr("PlayBack.Pause"), Tr("PlayBack.Delete")});
    auto* pause = buttons->findChild<QPushButton*>(QStringLiteral("btnPause"));
    // Checked means paused or failed, unchecked means waiting or running. The toolbar's pause and
    // start buttons read this state to choose the rows they act on.
    pause->setCheckable(true);
    connect(pause, &QPushButton::clicked, this, &CDownloadDialog::btnPause_click);
    connect(buttons->findChild<QPushButton*>(QStringLiteral("btnDelete")), &QPushButton::clicked, this,
            &CDownloadDialog::btnDelete_click);
    m_pTable1->setCellWidget(row, 5, buttons);
    // Stored as plain QObject pointers and cast back by BarOfRow and PauseButtonOfRow. The cell
    // widgets own both objects, so the pointers are good as long as the Exporting row exists and
    // are read for that table alone.
    name->setData(ROLE_PROGRESS_BAR, QVariant::fromValue<QObject*>(bar));
    name->setData(ROLE_PAUSE_BUTTON, QVariant::fromValue<QObject*>(pause));
}

// Copies a finished Exporting row to the end of the other table. It reads the source cells, so it
// must run before that row is removed.
void CDownloadDialog::AppendExportedRow(int row)
{
    const QSignalBlocker blocker(m_pTable2);
    const int target = m_pTable2->rowCount();
    m_pTable2->insertRow(target);
    for (int column = 0; column < 4; ++column) {
        // An item can belong to one table only, hence the clone. The copy of column 0 brings the
        // download id along, so the new row finds the same entry in m_items.
        if (const QTableWidgetItem* source = m_pTable1->item(row, column))
            m_pTable2->setItem(target, column, source->clone());
    }
    m_pTable2->setItem(target, STATUS_COLUMN, new QTableWidgetItem(Tr("PlayBack.Completed")));
    QWidget* buttons =
        ButtonCell({QStringLiteral("btnPlay"), QStringLiteral("btnOpen"), QStringLiteral("btnDelete")},
                   {Tr("PlayBack.Play"), Tr("PlayBack.Open File"), Tr("PlayBack.Delete")});
    connect(buttons->findChild<QPushButton*>(QStringLiteral("btnPlay")), &QPushButton::clicked, this,
            &CDownloadDialog::btnPlay_click);
    connect(buttons->findChild<QPushButton*>(QStringLiteral("btnOpen")), &QPushButton::clicked, this,
            &CDownloadDialog::btnOpen_click);
    connect(buttons->findChild<QPushButton*>(QStringLiteral("btnDelete")), &QPushButton::clicked, this,
            &CDownloadDialog::btnDelete_click);
    m_pTable2->setCellWidget(target, 5, buttons);
}

// Rounds up by adding 1023 before the division: 1 and 1024 bytes both give 1, 1025 gives 2 and 0
// stays 0. A negative size counts as 0.
QString CDownloadDialog::SizeText(qint64 bytes)
{
    constexpr qint64 kKiloByte_bytes = 1024;
    return QString::number((qMax<qint64>(bytes, 0) + kKiloByte_bytes - 1) / kKiloByte_bytes);
}

QTableWidget* CDownloadDialog::ExportingTable() const
{
    return m_pTable1;
}

QTableWidget* CDownloadDialog::ExportedTable() const
{
    return m_pTable2;
}

// The tab in front decides which table the shared delete slots work on.
QTableWidget* CDownloadDialog::CurrentTable() const
{
    return m_pTabs->currentIndex() == EXPORTED_TAB ? static_cast<QTableWidget*>(m_pTable2) : m_pTable1;
}

int CDownloadDialog::IdOfRow(const QTableWidget* table, int row)
{
    const QTableWidgetItem* first = table->item(row, 0);
    // 0 stands for no id. Ids are handed out from 1, so a lookup with 0 finds nothing.
    return first ? first->data(ROLE_DOWNLOAD_ID).toInt() : 0;
}

// Used to find a row again after the event loop has run, when its number may have changed.
int CDownloadDialog::RowOfId(const QTableWidget* table, int id)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (IdOfRow(table, row) == id)
            return row;
    }
    return -1;
}

// Null for a row that does not exist, -1 included: there is no cell, the id becomes 0 and the map
// has no such entry. Callers can therefore pass RowOfSender's result straight on. The item stays
// owned by m_items.
Download_Info_t* CDownloadDialog::ItemOfRow(const QTableWidget* table, int row) const
{
    const auto it = m_items.find(IdOfRow(table, row));
    return it == m_items.end() ? nullptr : it->second.get();
}

const Download_Info_t* CDownloadDialog::Item(int id) const
{
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.get();
}

QProgressBar* CDownloadDialog::BarOfRow(const QTableWidget* table, int row)
{
    const QTableWidgetItem* first = table->item(row, 0);
    return first ? qobject_cast<QProgressBar*>(first->data(ROLE_PROGRESS_BAR).value<QObject*>()) : nullptr;
}

QPushButton* CDownloadDialog::PauseButtonOfRow(const QTableWidget* table, int row)
{
    const QTableWidgetItem* first = table->item(row, 0);
    return first ? qobject_cast<QPushButton*>(first->data(ROLE_PAUSE_BUTTON).value<QObject*>()) : nullptr;
}

bool CDownloadDialog::IsRowChecked(const QTableWidget* table, int row)
{
    const QTableWidgetItem* first = table->item(row, 0);
    // A missing cell counts as unchecked.
    return first && first->checkState() == Qt::Checked;
}

// Works only inside a slot that a button's signal called, because sender() is null otherwise.
int CDownloadDialog::RowOfSender(const QTableWidget* table) const
{
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button || !button->parentWidget())
        return -1;
    const QWidget* cell = button->parentWidget();
    for (int row = 0; row < table->rowCount(); ++row) {
        // Cell widgets sit in the last two columns only, so the search starts at the status
        // column.
        for (int column = STATUS_COLUMN; column < COLUMN_COUNT; ++column) {
            if (table->cellWidget(row, column) == cell)
                return row;
        }
    }
    return -1;
}

void CDownloadDialog::slot_setHeardCheck(int /*row*/, int column)
{
    auto* table = qobject_cast<QTableWidget*>(sender());
    // Changes in other columns, such as a new size, say nothing about check boxes.
    if (column != 0 || !table)
        return;
    int checked = 0;
    for (int row = 0; row < table->rowCount(); ++row)
        checked += IsRowChecked(table, row) ? 1 : 0;
    CCheckBoxHeaderView* header = table == m_pTable1 ? m_pHeader1 : m_pHeader2;
    // Tested before the comparison with the row count, so an empty table gives an unchecked header
    // and not a fully checked one. With three rows, one checked row gives the partial state and
    // three give the checked one.
    if (checked == 0)
        header->SetChecked(Qt::Unchecked);
    else if (checked == table->rowCount())
        header->SetChecked(Qt::Checked);
    else
        header->SetChecked(Qt::PartiallyChecked);
}

void CDownloadDialog::slot_playing(int row, bool playing)
{
    // Reached from inside StartDownload with the list mutex held: takes no lock.
    if (playing)
        ShowStatusNote(row, new QTableWidgetItem(m_strPlayingNote));
    else
        ShowStatusBar(row);
}

// Takes over the status item: setItem hands it to the table, which deletes the one it replaces.
// Callers pass a new item each time.
void CDownloadDialog::ShowStatusNote(int row, QTableWidgetItem* status)
{
    const QSignalBlocker blocker(m_pTable1);
    m_pTable1->setItem(row, STATUS_COLUMN, status);
    QWidget* cell = m_pTable1->cellWidget(row, STATUS_COLUMN);
    if (!cell)
        return;
    cell->layout()->setContentsMargins(kNoteMargins);
    // The item shows beside the cell (its icon): in the cell's colour, so the two read as one.
    cell->ensurePolished();
    // Read after polishing, since the style may set the palette only then.
    status->setBackground(cell->palette().window());
    if (QProgressBar* bar = BarOfRow(m_pTable1, row))
        bar->hide();
    // The label repeats the item's text because the cell widget covers it; the tooltip helps where
    // a long reason does not fit.
    if (auto* note = cell->findChild<QLabel*>(QStringLiteral("labStatus"))) {
        note->setText(status->text());
        note->setToolTip(status->text());
        note->show();
    }
    // The cell lies over the item's text, beside its icon: placed anew now, not at the next layout.
    m_pTable1->doItemsLayout();
}

// The reverse of ShowStatusNote. Progress reports call it each time, so it must also work when the
// bar is already showing and there is no item to remove.
void CDownloadDialog::ShowStatusBar(int row)
{
    const QSignalBlocker blocker(m_pTable1);
    // takeItem gives the item up to the caller, who has to delete it; with no item it returns null
    // and the delete does nothing.
    delete m_pTable1->takeItem(row, STATUS_COLUMN);
    QWidget* cell = m_pTable1->cellWidget(row, STATUS_COLUMN);
    if (!cell)
        return;
    if (auto* note = cell->findChild<QLabel*>(QStringLiteral("labStatus")))
        note->hide();
    cell->layout()->setContentsMargins(kBarMargins);
    if (QProgressBar* bar = BarOfRow(m_pTable1, row))
        bar->show();
    m_pTable1->doItemsLayout();
}

void CDownloadDialog::btnPlay_click()
{
    const int row = RowOfSender(m_pTable2);
    Download_Info_t* item = ItemOfRow(m_pTable2, row);
    if (!item)
        return;
    m_pTable2->selectRow(row);
    const QFileInfo file(item->strFilePath);
    // An H.265 recording asked for as AVI is kept under the ".h265" name.
    if (!file.exists() || file.size() == 0)
        item->strFilePath.replace(QStringLiteral(".avi"), QStringLiteral(".h265"));
    // A changed name stays in the filed item, so the next click starts from it. The signal goes
    // out even when neither file exists, and the receiver has to cope with that.
    emit sig_OpenDownFile(item->strFilePath);
}

void CDownloadDialog::btnOpen_click()
{
    const int row = RowOfSender(m_pTable2);
    const Download_Info_t* item = ItemOfRow(m_pTable2, row);
    if (!item)
        return;
    m_pTable2->selectRow(row);
    const QString& path = item->strFilePath;
    // Takes the last separator of either kind: for "D:/rec/a.avi" the cut is 6 and the folder
    // "D:/rec". Without a separator it is -1, and left() then returns the whole path.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QDesktopServices::openUrl(QUrl::fromLocalFile(path.left(cut)));
}

void CDownloadDialog::timerEvent(QTimerEvent* event)
{
    // The object may own other timers as well; their ticks must not run the scheduler.
    if (event->timerId() == m_nTimerId)
        StartDownload();
}

void CDownloadDialog::resizeEvent(QResizeEvent* /*event*/)
{
    // For a dialog 620 pixels wide this is 600, so column 0 gets 120 in both tables. Fractions of
    // a pixel are cut off.
    const int w = width() - 20;
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        m_pTable1->setColumnWidth(column, int(w * kExportingWidths[column]));
        m_pTable2->setColumnWidth(column, int(w * kExportedWidths[column]));
    }
}
