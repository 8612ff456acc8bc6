/*
 * Edits the PTZ tours of one camera channel in eight tables, one per tour, stacked behind a combo
 * box. LoadChannel binds a window, device and channel, requests what the store lacks and fills the
 * tables at once; OnPtzReply fills them again when the tours arrive. The combo index, the stack
 * page and the table index are the same number, and the tour number sent to the device is one
 * higher. OK checks the selected table, then posts a deletion and the points. Requests carry the
 * window number, by which replies are matched to the binding.
 */
#include "CToollistdialog.h"
#include "WheelNeedsFocus.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "ChannelKey.h"
#include "ComboboxDelegate.h"
#include "ConfigureMessages.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "InformationBox.h"
#include "PtzPanelParts.h"
#include "TimeDelegate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 142;
// Texts rather than numbers, as they go straight into cells; a default row passes RowsValid.
const char kDefaultPreset[] = "1";
const char kDefaultStay[] = "10";

// Without an installed main window the message is dropped silently.
void Post(Inner_Msg_t& message)
{
    if (IMainWindowCalls* const mainWindow = IMainWindowCalls::Installed())
        mainWindow->PostLogicMsg(message);
}

} // namespace

// The signals are connected only after the form is built. Adding the first entry to the combo box
// moves its index from -1 to 0, and an earlier connection would report that as a choice by the
// user.
CToollistdialog::CToollistdialog(int nPage, QWidget* parent)
    : CTitleDialog(parent, true)
    , m_nPage(nPage)
{
    setObjectName(QStringLiteral("CToollistdialog"));
    BuildForm(AddContentForm(QStringLiteral("CToollistdialogClass"), QSize(458, 383)));
    SetTitle(TranslateKey(QStringLiteral("LiveView.Tour List")));
    connect(comTourID, &QComboBox::currentIndexChanged, this, &CToollistdialog::comTourIDChanged);
    connect(btnCancel, &QPushButton::clicked, this, &CToollistdialog::btnCancel_click);
    connect(btnOk, &QPushButton::clicked, this, &CToollistdialog::btnOk_click);
    WheelNeedsFocus(this);
}

void CToollistdialog::BuildForm(QWidget* centralWidget)
{
    auto* layout = new QVBoxLayout(centralWidget);
    auto* top = new QHBoxLayout;
    labTourID = new QLabel(TranslateKey(QStringLiteral("LiveView.Tour ID")), centralWidget);
    labTourID->setObjectName(QStringLiteral("labTourID"));
    labTourID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    comTourID = new QComboBox(centralWidget);
    comTourID->setObjectName(QStringLiteral("comTourID"));
    comTourID->setMinimumWidth(100);
    // An icon 1 pixel wide and 24 high gives the entries their height while taking almost no
    // width.
    comTourID->setIconSize(QSize(1, 24));
    for (int number = 1; number <= kTours; ++number)
        comTourID->addItem(PtzPanelParts::RowIcon(), QString::number(number));
    labTourname = new QLabel(TranslateKey(QStringLiteral("LiveView.Tour name")), centralWidget);
    labTourname->setObjectName(QStringLiteral("labTourname"));
    labTourname->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lineTourline = new QLineEdit(centralWidget);
    lineTourline->setObjectName(QStringLiteral("lineTourline"));
    top->addWidget(labTourID);
    top->addWidget(comTourID);
    top->addStretch();
    top->addWidget(labTourname);
    top->addWidget(lineTourline);
    top->addStretch();
    layout->addLayout(top);

    stackedWidget = new QStackedWidget(centralWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Pages are added in tour order, so the combo box's index can be used directly as the page
    // index.
    for (int i = 0; i < kTours; ++i) {
        auto* page = new QWidget(stackedWidget);
        page->setObjectName(QStringLiteral("page_%1").arg(i + 1));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_tables[i] = new QTableWidget(0, COLUMNS, page);
        m_tables[i]->setObjectName(QStringLiteral("tableTour_%1").arg(i + 1));
        m_tables[i]->setHorizontalHeaderLabels({TranslateKey(QStringLiteral("LiveView.Preset point")),
                                                TranslateKey(QStringLiteral("LiveView.Time(second)")),
                                                TranslateKey(QStringLiteral("LiveView.Operation"))});
        SetupTourTable(m_tables[i]);
        pageLayout->addWidget(m_tables[i]);
        stackedWidget->addWidget(page);
    }
    layout->addWidget(stackedWidget, 1);

    auto* bottom = new QHBoxLayout;
    btnOk = new QPushButton(TranslateKey(QStringLiteral("LiveView.Ok")), centralWidget);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(TranslateKey(QStringLiteral("LiveView.Cancel")), centralWidget);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {btnOk, btnCancel})
        button->setFixedSize(75, 23);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
}

void CToollistdialog::SetupTourTable(QTableWidget* table)
{
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int column = 0; column < COLUMNS; ++column)
        table->setColumnWidth(column, kColumnWidth);
    // A view does not take ownership of its delegates, so the table is made their parent and frees
    // them.
    table->setItemDelegateForColumn(COL_PRESET, new ComboboxDelegate(table));
    table->setItemDelegateForColumn(COL_STAY, new TimeDelegate(table, kMaxStay_s));
    // Comes last, and gives every table a row from the start: the add button sits inside the rows,
    // so an empty table would offer no way to add one.
    AddDefaultRow(table);
}

// Takes the tour number, not the index: tour 3 gives m_tables[2], while 0 or 9 falls back to the
// first table. Callers that start from the combo box add 1.
QTableWidget* CToollistdialog::GetTourTable(int tourNo) const
{
    return tourNo >= 2 && tourNo <= kTours ? m_tables[tourNo - 1] : m_tables[0];
}

// Both text items are always created, which lets RowsValid and btnOk_click read them without a
// null check.
void CToollistdialog::AppendRow(QTableWidget* table, const QString& preset, const QString& stay, int pointNo)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto* presetItem = new QTableWidgetItem(preset);
    // Rows made here carry no point number; stored points keep theirs.
    if (pointNo > 0)
        presetItem->setData(Qt::UserRole, pointNo);
    table->setItem(row, COL_PRESET, presetItem);
    table->setItem(row, COL_STAY, new QTableWidgetItem(stay));

    // The buttons are direct children of this cell widget, and btnDelete_click finds its row by
    // comparing the sender's parent with it. Another container in between would break that search.
    auto* cell = new QWidget(table);
    auto* cellLayout = new QHBoxLayout(cell);
    cellLayout->setSpacing(10);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton(cell);
    add->setObjectName(QStringLiteral("btnAdd"));
    add->setToolTip(TranslateKey(QStringLiteral("LiveView.Add")));
    auto* remove = new QPushButton(cell);
    remove->setObjectName(QStringLiteral("btndelete"));
    remove->setToolTip(TranslateKey(QStringLiteral("LiveView.Delete")));
    for (QPushButton* button : {add, remove}) {
        button->setFixedSize(25, 25);
        cellLayout->addWidget(button);
    }
    cellLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    table->setCellWidget(row, COL_OPERATION, cell);
    // The slots get no row number, since the numbers shift whenever a row above is removed.
    connect(add, &QPushButton::clicked, this, &CToollistdialog::btnAdd_click);
    connect(remove, &QPushButton::clicked, this, &CToollistdialog::btnDelete_click);
}

void CToollistdialog::AddDefaultRow(QTableWidget* table)
{
    AppendRow(table, QLatin1String(kDefaultPreset), QLatin1String(kDefaultStay), 0);
}

void CToollistdialog::AddPointRow(int tourNo, const PRESETINFO& point)
{
    AppendRow(GetTourTable(tourNo), QString::number(point.byPresetNo), QString::number(point.byStayTime), point.byPointNo);
}

void CToollistdialog::SetTourIndex(int index)
{
    comTourID->setCurrentIndex(index);
    // Set by hand as well, because the combo box sends no signal when the index is already the
    // current one.
    stackedWidget->setCurrentIndex(comTourID->currentIndex());
}

void CToollistdialog::SetTourName(const QString& name)
{
    lineTourline->setText(name);
}

void CToollistdialog::comTourIDChanged(int index)
{
    // The index is reported before the page turns, so listeners run while the previous table is
    // still in front.
    emit sig_comTourIDChanged(index);
    stackedWidget->setCurrentIndex(index);
}

void CToollistdialog::ShowMessage(const QString& key)
{
    OpenInformation(this, TranslateKey(key));
}

void CToollistdialog::btnAdd_click()
{
    QTableWidget* const table = GetTourTable(comTourID->currentIndex() + 1);
    if (table->rowCount() >= kMaxPoints) {
        ShowMessage(QStringLiteral("LiveView.A tour holds at most 64 points"));
        return;
    }
    // The new row goes to the end, whichever row's button was clicked.
    AddDefaultRow(table);
}

void CToollistdialog::btnDelete_click()
{
    QTableWidget* const table = GetTourTable(comTourID->currentIndex() + 1);
    // The last row stays, since it holds the only buttons of the table.
    if (table->rowCount() == 1) {
        ShowMessage(QStringLiteral("LiveView.This cannot be empty"));
        return;
    }
    const QObject* const cell = sender() ? sender()->parent() : nullptr;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Leaves the loop right after the removal, as the row numbers below it have changed.
        if (table->cellWidget(row, COL_OPERATION) == cell) {
            table->selectRow(row);
            table->removeRow(row);
            return;
        }
    }
}

// Shows the stored tours without waiting for the device. Where nothing is stored yet, each table
// shows its default row until the reply brings ReloadTours back.
void CToollistdialog::LoadChannel(int nWnd, int devId, int channel)
{
    // The binding has to be in place before ReloadTours, which builds its store key from these
    // members.
    m_nWnd = nWnd;
    m_nDevId = devId;
    m_nChannel = channel;
    const QString key = MakeChannelKey(devId, channel);
    CDataCenter* const store = CDataCenter::GetInstance();
    if (!store->HasPresets(key)) {
        Inner_Msg_t message = MakeHandlerMsg(MSG_PTZ_GET_PRESETS, INNER_MSG_REQUEST);
        WriteMsg(ChannelMsg{channel, devId}, message);
        Post(message);
    }
    if (!store->HasTours(key)) {
        Inner_Msg_t message = MakeHandlerMsg(MSG_PTZ_GET_TOURS, INNER_MSG_REQUEST);
        WriteMsg(ChannelMsg{channel, devId}, message);
        // The reply is recognised by this window number. OnPtzReply has no branch for presets, so
        // the request above does without one.
        message.nOrigKey = nWnd;
        Post(message);
    }
    // What the tables showed may belong to another channel: the store is shown anew.
    ReloadTours();
}

// The window may have been stopped or switched to another channel since LoadChannel, so both
// sending and handling replies ask this again instead of trusting the stored binding.
bool CToollistdialog::BoundWindowLive() const
{
    const CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetLiveWndInfo(m_nPage, m_nWnd);
    return wnd && wnd->m_nPlayState == PLAY_LIVE && wnd->m_nDevId == m_nDevId && wnd->m_nChannel == m_nChannel;
}

// Checks the row count and each row's two numbers. Text that is not a whole number fails through
// the conversion flag, so an empty cell is not taken for 0. Preset 128 with a stay of 255 passes;
// preset 129 or a stay of 256 does not.
bool CToollistdialog::RowsValid(QTableWidget* table) const
{
    if (table->rowCount() > kMaxPoints)
        return false;
    for (int row = 0; row < table->rowCount(); ++row) {
        bool presetNumber = false;
        bool stayNumber = false;
        const int preset = table->item(row, COL_PRESET)->text().toInt(&presetNumber);
        const int stay = table->item(row, COL_STAY)->text().toInt(&stayNumber);
        if (!presetNumber || preset < 1 || preset > kMaxPresetNo || !stayNumber ||
            stay < StaySecondsValidator::kMinSeconds || stay > kMaxStay_s)
            return false;
    }
    return true;
}

void CToollistdialog::btnOk_click()
{
    const int index = comTourID->currentIndex();
    QTableWidget* const table = GetTourTable(index + 1);
    // A point the device cannot keep would be stored as another; the operator corrects it.
    if (!RowsValid(table)) {
        ShowMessage(QStringLiteral("LiveView.Presets are 1-128 and stays 5-255 seconds"));
        return;
    }
    // The name is reported even when no live window is bound and nothing goes to the device.
    emit sig_upTourname(index, lineTourline->text());
    // The window is -1 until LoadChannel has run, and then nothing is sent.
    if (m_nWnd >= 0 && BoundWindowLive()) {
        const int tourNo = index + 1;
        // Posted before any point, so that the new points replace the old tour instead of joining
        // it.
        Inner_Msg_t deletion = MakeHandlerMsg(MSG_PTZ_DEL_TOUR, INNER_MSG_REQUEST);
        WriteMsg(PtzTourPointMsg{m_nChannel, tourNo, 0, m_nDevId, 0, 0, 0}, deletion);
        deletion.nOrigKey = m_nWnd;
        Post(deletion);
        // A single row only clears the tour on the device.
        if (table->rowCount() >= 2) {
            // The speed is the page's current PTZ speed and is the same for all points; the table
            // has no column for it.
            const int speed = CGlobalContext::GetInstance()->m_nPtzSpeed[m_nPage];
            // Points are numbered from 1 in row order. For tour 3 with rows 5/10 and 8/20, the
            // deletion is followed by point 1 with preset 5 for 10 seconds and point 2 with preset
            // 8 for 20 seconds.
            for (int row = 0; row < table->rowCount(); ++row) {
                Inner_Msg_t point = MakeHandlerMsg(MSG_PTZ_ADD_TOUR_POINT, INNER_MSG_REQUEST);
                WriteMsg(PtzTourPointMsg{m_nChannel, tourNo, table->item(row, COL_PRESET)->text().toInt(), m_nDevId,
                                         table->item(row, COL_STAY)->text().toInt(), speed, row + 1},
                         point);
                point.nOrigKey = m_nWnd;
                Post(point);
            }
        }
    }
    // Hides instead of closing for good, so the tables and the binding survive until the next
    // LoadChannel.
    hide();
}

void CToollistdialog::btnCancel_click()
{
    hide();
}

void CToollistdialog::OnPtzReply(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    // Failed requests and those made for another window change nothing here.
    if (response.nResult != 0 || request.nOrigKey != m_nWnd)
        return;
    const PtzTourPointMsg point = ReadMsg<PtzTourPointMsg>(request);
    // The window number alone is not enough: the same window may since have been bound to another
    // channel, and a late reply must not touch that channel's tables.
    if (point.deviceId != m_nDevId || point.channel != m_nChannel || !BoundWindowLive())
        return;
    if (request.nMsgId == MSG_PTZ_GET_TOURS)
        ReloadTours();
    else if (request.nMsgId == MSG_PTZ_ADD_TOUR_POINT)
        RemovePointRow(point.tour, point.preset, point.pointIndex);
}

// Replaces the rows of all eight tables with the store's points, so edits not yet sent with OK are
// lost.
void CToollistdialog::ReloadTours()
{
    const QString key = MakeChannelKey(m_nDevId, m_nChannel);
    for (int tourNo = 1; tourNo <= kTours; ++tourNo) {
        QTableWidget* const table = GetTourTable(tourNo);
        table->setRowCount(0);
        QList<PRESETINFO> points;
        CDataCenter::GetInstance()->GetTourPointList(key, tourNo, points);
        // Shows at most 64 points: of 70 stored ones the last 6 are left out, which keeps the
        // table within the limit RowsValid checks.
        for (const PRESETINFO& point : points.mid(0, kMaxPoints))
            AddPointRow(tourNo, point);
        if (table->rowCount() == 0)
            AddDefaultRow(table);
    }
}

// Removes at most one row, and only if both preset and point number match, since a tour may visit
// the same preset twice. A row added in the dialog has no stored number and reads as 0, so it does
// not match the numbers sent by OK, which start at 1.
void CToollistdialog::RemovePointRow(int tourNo, int preset, int pointNo)
{
    QTableWidget* const table = GetTourTable(tourNo);
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* const item = table->item(row, COL_PRESET);
        if (item->text().toInt() == preset && item->data(Qt::UserRole).toInt() == pointNo) {
            table->removeRow(row);
            break;
        }
    }
    // A table always offers a row to edit and its buttons.
    if (table->rowCount() == 0)
        AddDefaultRow(table);
}
