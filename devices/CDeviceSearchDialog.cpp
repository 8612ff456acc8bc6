/*
 * Searches the LAN for devices, lists them in a table, and lets the operator add ticked rows or
 * change one device's network settings. A search goes to the logic as a message; answers come back
 * as signals of FatherTabWidget, while the records wait in CDataCenter, from where they are copied
 * into rows. Search locks the dialog until the announced number of answers is in or the timer runs
 * out; Refresh posts the same request from a worker thread and leaves the dialog usable. Rows and
 * stored results are matched by IP text, so both must change together.
 */
#include "CDeviceSearchDialog.h"
#include "WheelNeedsFocus.h"

#include "CCheckBoxHeaderView.h"
#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDeviceLogindialog.h"
#include "CDeviceModifyDialog.h"
#include "CDevicesWidget.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CIPLineEdit.h"
#include "CIPTableWidgetItem.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "CWaitingDialog.h"
#include "ConfigureMessages.h"
#include "DeviceCombos.h"
#include "DeviceOperationLog.h"
#include "DeviceRef.h"
#include "FatherTabWidget.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "InformationBox.h"
#include "TableChecks.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// These values index the table's columns as well as kHeaderKeys and kColumnFractions, so a new
// column needs an entry at the same place in both. COLUMNS has to stay the highest value, as it is
// the count.
enum Column { COL_NO = 0, COL_IP = 1, COL_MODEL = 2, COL_TYPE = 3, COL_MAC = 4, COL_PORT = 5, COLUMNS = 6 };

const char* const kHeaderKeys[COLUMNS] = {
    LANG_KEY("Device.No."),         LANG_KEY("Device.IP"),  LANG_KEY("Device.Device Model"),
    LANG_KEY("Device.Device Type"), LANG_KEY("Device.Mac"), LANG_KEY("Device.Port"),
};
// Besides factory 0, the one SDK that writes a found device's network settings.
constexpr int kNetworkWriteFactory = 10;

// Shares of the usable width in column order. They add up to 1.00, so the columns fill the width
// except for what rounding down drops.
const double kColumnFractions[COLUMNS] = {0.15, 0.18, 0.15, 0.15, 0.22, 0.15};

const char* const kTypeKeys[] = {LANG_KEY("Device.DVR"), LANG_KEY("Device.IPC"), LANG_KEY("Device.Pelmar8"),
                                 LANG_KEY("Device.NVR"), LANG_KEY("Device.HVR")};

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// Types count from 1 and the key table from 0, so type 4 reads entry 3, NVR. A value outside 1 to
// 5 falls back to entry 0, DVR, which keeps the index inside the table.
QString TypeText(int type)
{
    return Tr(type >= 1 && type <= 5 ? kTypeKeys[type - 1] : kTypeKeys[0]);
}

// A search address value a.b.c.d as ((a x 1000 + b) x 1000 + c) x 1000 + d.
qint64 SegmentValue(const CIPLineEdit* edit)
{
    qint64 value = 0;
    for (int octet = 0; octet < CIPLineEdit::OCTET_COUNT; ++octet)
        value = value * 1000 + edit->GetOctet(octet);
    return value;
}

bool IsLanAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    bool number = false;
    return parts.size() == 4 && parts.at(1).toInt(&number) == 168 && number;
}

// Gathers the addresses of every interface, loopback and IPv6 included; the choice among them is
// left to FillNetworkCards.
QStringList SystemAddresses()
{
    QStringList addresses;
    for (const QNetworkInterface& card : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : card.addressEntries())
            addresses << entry.ip().toString();
    }
    return addresses;
}

QPushButton* FixedButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(Tr(key), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(75, 23);
    return button;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QComboBox* ListCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setIconSize(QSize(1, 24));
    combo->setMinimumHeight(23);
    return combo;
}

QTableWidgetItem* CentredItem(QTableWidgetItem* item)
{
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// BuildForm creates the widgets and BuildTable the checkable header, so both have to run, in this
// order, before the lists are filled and the signals connected.
CDeviceSearchDialog::CDeviceSearchDialog(QWidget* parent)
    : CTitleDialog(parent, true)
    , m_pContext(CGlobalContext::GetInstance())
{
    ASSERT_GUI_THREAD();
    searchThread.SetThreadFunc(&CDeviceSearchDialog::SearchThreadProc, this);
    SetTitle(Tr(LANG_KEY("Device.Auto Search")));
    BuildForm(AddContentForm(QStringLiteral("CDeviceSearchDialogClass"), QSize(798, 423)));
    BuildTable();

    AddComboItem(cmbDeviceModel, Tr(LANG_KEY("Device.ALL")), kSearchEverySdk);
    SDKFACINFO factory;
    CDataCenter* store = CDataCenter::GetInstance();
    // The store hands out one factory per call, and a return other than 0 ends the walk. The
    // factory number becomes the entry's data, which ReadSearchParams later takes as the model to
    // search for.
    for (int found = store->GetFirstSdkFactory(&factory); found == 0; found = store->GetNextSdkFactory(&factory))
        AddComboItem(cmbDeviceModel, TranslateKey(QString::fromUtf8(FixedText(factory.Info))), factory.fac);
    // Entry 0 is ALL. With at least one SDK known the first of them is preselected; with none the
    // choice stays on ALL.
    if (cmbDeviceModel->count() > 1)
        cmbDeviceModel->setCurrentIndex(1);
    FillNetworkCards(SystemAddresses());

    // The timer bounds the wait for answers that never come. Without it the dialog, disabled by
    // btnSerch_click, could stay locked.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kDefaultSearchTimeout_ms);
    connect(&m_searchTimer, &QTimer::timeout, this, &CDeviceSearchDialog::EndSearch);
    connect(btnSerch, &QPushButton::clicked, this, &CDeviceSearchDialog::btnSerch_click);
    connect(btnRefresh, &QPushButton::clicked, this, &CDeviceSearchDialog::btnRefresh_click);
    connect(btnModify, &QPushButton::clicked, this, &CDeviceSearchDialog::btnModify_click);
    connect(btnOk, &QPushButton::clicked, this, &CDeviceSearchDialog::btnAdd_click);
    connect(btnCancel, &QPushButton::clicked, this, &CDeviceSearchDialog::btnCancel_click);
    // With no main window nothing is connected here and PostSearch posts nothing, so a search then
    // ends by the timer alone.
    if (FatherTabWidget* window = FatherTabWidget::Instance()) {
        connect(window, &FatherTabWidget::sig_searchResult, this, &CDeviceSearchDialog::slot_searchResult);
        connect(window, &FatherTabWidget::sig_ChangeDevInfoResult, this,
                &CDeviceSearchDialog::slot_ChangeDevInfoResult);
        connect(window, &FatherTabWidget::sig_ChangeOverNetDevInfoResult, this,
                &CDeviceSearchDialog::slot_ChangeOverNetDevInfoResult);
    }
    // These two links work in opposite directions: the header's box sets the box of the rows, and
    // a changed cell makes slot_setHeardCheck work out the header's box again.
    connect(checkHeader, &CCheckBoxHeaderView::sig_HeardCheck, tableAuto, &CPortTable::slot_setAllChecked);
    connect(tableAuto, &QTableWidget::cellChanged, this, &CDeviceSearchDialog::slot_setHeardCheck);
    WheelNeedsFocus(this);
}

CDeviceSearchDialog::~CDeviceSearchDialog() = default;

void CDeviceSearchDialog::BuildForm(QWidget* centralWidget)
{
    auto* column = new QVBoxLayout(centralWidget);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto* row1 = new QHBoxLayout;
    row1->setContentsMargins(6, 6, 6, 6);
    auto* labDeviceModel = NamedLabel(centralWidget, "labDeviceModel", Tr(LANG_KEY("Device.Device Model:")));
    labDeviceModel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbDeviceModel = ListCombo(centralWidget, "cmbDeviceModel");
    cmbDeviceModel->setMinimumSize(80, 23);
    auto* labNetWork = NamedLabel(centralWidget, "labNetWork", Tr(LANG_KEY("Device.NetWork")));
    labNetWork->setMinimumHeight(23);
    cmbNetWork = ListCombo(centralWidget, "cmbNetWork");
    auto* labSegment = NamedLabel(centralWidget, "labSegment", Tr(LANG_KEY("Device.Device Segment:")));
    labSegment->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lineIPstart = new CIPLineEdit(centralWidget);
    lineIPstart->setObjectName(QStringLiteral("lineIPstart"));
    lineIPend = new CIPLineEdit(centralWidget);
    lineIPend->setObjectName(QStringLiteral("lineIPend"));
    // Start and end of the segment. The fields are hidden, so the operator cannot change them, and
    // the check in btnSerch_click compares 192168001001 with 192168001255 and lets the search go
    // on. Note that SetOctet takes the value first and the octet's index second.
    const int defaults[2][4] = {{192, 168, 1, 1}, {192, 168, 1, 255}};
    CIPLineEdit* segment[2] = {lineIPstart, lineIPend};
    for (int edge = 0; edge < 2; ++edge) {
        segment[edge]->setFixedSize(130, 23);
        for (int octet = 0; octet < CIPLineEdit::OCTET_COUNT; ++octet)
            segment[edge]->SetOctet(defaults[edge][octet], octet);
    }
    auto* label_2 = NamedLabel(centralWidget, "label_2", QStringLiteral(" - "));
    btnSerch = FixedButton(centralWidget, "btnSerch", LANG_KEY("Device.Search"));
    row1->addWidget(labDeviceModel);
    row1->addWidget(cmbDeviceModel);
    row1->addStretch();
    row1->addWidget(labNetWork);
    row1->addWidget(cmbNetWork);
    // The segment only gates a search and is never sent, so it stays hidden.
    for (QWidget* hidden : std::initializer_list<QWidget*>{labSegment, lineIPstart, label_2, lineIPend}) {
        row1->addWidget(hidden);
        hidden->hide();
    }
    row1->addWidget(btnSerch);
    column->addLayout(row1);

    auto* AutoWnd = new QWidget(centralWidget);
    AutoWnd->setObjectName(QStringLiteral("AutoWnd"));
    auto* autoColumn = new QVBoxLayout(AutoWnd);
    autoColumn->setSpacing(0);
    autoColumn->setContentsMargins(0, 0, 0, 0);
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(10);
    row2->setContentsMargins(6, 6, 6, 6);
    btnRefresh = FixedButton(AutoWnd, "btnRefresh", LANG_KEY("Device.Refresh"));
    btnModify = FixedButton(AutoWnd, "btnModify", LANG_KEY("Device.Modify"));
    const int slice = m_pContext->m_nStyle == 1 ? 0 : 3;
    btnRefresh->setIcon(
        m_pContext->GetHSlicePixmap(m_pContext->m_strSkinPath + QStringLiteral("/Devices/Refresh.png"), 4, slice));
    btnModify->setIcon(
        m_pContext->GetHSlicePixmap(m_pContext->m_strSkinPath + QStringLiteral("/Devices/edit_IP.png"), 4, slice));
    // With their pictures the two texts need more than the buttons' usual width.
    for (QPushButton* button : {btnRefresh, btnModify})
        button->setFixedWidth(qMax(button->width(), button->sizeHint().width()));
    row2->addWidget(btnRefresh);
    row2->addWidget(btnModify);
    row2->addStretch();
    row2->addWidget(NamedLabel(AutoWnd, "labNumber", Tr(LANG_KEY("Device.Search Device Number:"))));
    labnum = NamedLabel(AutoWnd, "labnum", QStringLiteral("0"));
    row2->addWidget(labnum);
    autoColumn->addLayout(row2);
    tableAuto = new CPortTable(AutoWnd);
    tableAuto->setObjectName(QStringLiteral("tableAuto"));
    autoColumn->addWidget(tableAuto);
    column->addWidget(AutoWnd);

    auto* row3 = new QHBoxLayout;
    row3->setContentsMargins(6, 6, 6, 6);
    row3->addStretch();
    btnOk = FixedButton(centralWidget, "btnOk", LANG_KEY("Device.Add"));
    btnCancel = FixedButton(centralWidget, "btnCancel", LANG_KEY("Device.Cancel"));
    row3->addWidget(btnOk);
    row3->addWidget(btnCancel);
    column->addLayout(row3);

    // The wait sign is added to no layout, because it has to lie over the table; its place and
    // size are therefore set by hand.
    waitingDialog = new CWaitingDialog(centralWidget);
    waitingDialog->setObjectName(QStringLiteral("waitingDialog"));
    waitingDialog->setGeometry(348, 200, 35, 35);
    // Its box would show as an empty square over the table: it shows only while it turns.
    waitingDialog->hide();
}

void CDeviceSearchDialog::BuildTable()
{
    tableAuto->setColumnCount(COLUMNS);
    QStringList headers;
    for (const char* key : kHeaderKeys)
        headers << Tr(key);
    checkHeader = new CCheckBoxHeaderView(COL_NO, Qt::Horizontal, tableAuto);
    checkHeader->m_sortColumns = {COL_IP, COL_MODEL, COL_TYPE, COL_MAC, COL_PORT};
    checkHeader->setSortIndicator(COL_IP, Qt::AscendingOrder);
    checkHeader->setSortIndicatorShown(true);
    // A QHeaderView made by hand does not react to clicks by default, unlike the one a table view
    // sets up for itself. Without this line sectionClicked would not be sent and the sorting
    // connected below would not start.
    checkHeader->setSectionsClickable(true);
    tableAuto->setHorizontalHeader(checkHeader);
    tableAuto->setHorizontalHeaderLabels(headers);
    connect(checkHeader, &QHeaderView::sectionClicked, tableAuto, qOverload<int>(&CPortTable::sortByColumn));
    tableAuto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tableAuto->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableAuto->setSelectionMode(QAbstractItemView::SingleSelection);
    tableAuto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableAuto->verticalHeader()->hide();
    tableAuto->EnableRowNumber();
}

void CDeviceSearchDialog::SetSearchTimeout(int timeout_ms)
{
    m_searchTimer.setInterval(timeout_ms);
}

// The entry data tells ALL (0) from a real address (1), so ReadSearchParams need not compare
// translated text. Clearing first allows the list to be filled again without doubles.
void CDeviceSearchDialog::FillNetworkCards(const QStringList& addresses)
{
    cmbNetWork->clear();
    AddComboItem(cmbNetWork, Tr(LANG_KEY("Device.ALL")), 0);
    for (const QString& address : addresses) {
        if (IsLanAddress(address))
            AddComboItem(cmbNetWork, address, 1);
    }
    cmbNetWork->setCurrentIndex(0);
}

void CDeviceSearchDialog::resizeEvent(QResizeEvent* event)
{
    CTitleDialog::resizeEvent(event);
    // At a dialog width of 798 this leaves 780, of which the IP column gets 140 (140.4 cut) and
    // the MAC column 171 (171.6 cut).
    const int width = this->width() - 18;
    for (int column = 0; column < COLUMNS; ++column)
        tableAuto->setColumnWidth(column, static_cast<int>(width * kColumnFractions[column]));
}

void CDeviceSearchDialog::UpdateRowCount()
{
    labnum->setText(QString::number(tableAuto->rowCount()));
}

// Reads widgets, so it belongs to the GUI thread. For ALL the store gets an empty local address
// instead of the entry's text, which is a translated word and no address.
void CDeviceSearchDialog::ReadSearchParams()
{
    searchModel = cmbDeviceModel->currentData().toInt();
    CDataCenter::GetInstance()->searchLocalIp =
        cmbNetWork->currentData().toInt() == 0 ? QString() : cmbNetWork->currentText();
}

void CDeviceSearchDialog::ClearResultTable()
{
    if (tableAuto->rowCount() > 0) {
        tableAuto->clearContents();
        tableAuto->setRowCount(0);
    }
    UpdateRowCount();
}

// The common first half of Search and Refresh. With searchTotal back at 0, a late answer to an
// earlier request raises searchDone to 1, which does not equal 0, so it cannot end the new search
// before its total has been announced.
void CDeviceSearchDialog::PrepareSearch()
{
    ASSERT_GUI_THREAD();
    searchTotal = 0;
    searchDone = 0;
    ReadSearchParams();
    ClearResultTable();
}

// Touches no widget, because it runs on the GUI thread for Search and on the worker thread for
// Refresh. The store is emptied before the request is posted; the other way round, a quick answer
// could be wiped together with the old results.
void CDeviceSearchDialog::PostSearch(int model)
{
    CDataCenter::GetInstance()->ClearSearchResults();
    Inner_Msg_t message{};
    message.nMsgId = MSG_CFG_SEARCH_DEVICE;
    message.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(CfgSearchDeviceMsg{model}, message);
    if (FatherTabWidget* window = FatherTabWidget::Instance())
        window->PostLogicMsg(message);
}

void CDeviceSearchDialog::StartSearch()
{
    PrepareSearch();
    PostSearch(searchModel);
}

// Runs on the worker thread with the dialog pointer that the constructor gave to SetThreadFunc. It
// reads nothing of the dialog but m_nRefreshModel.
void CDeviceSearchDialog::SearchThreadProc(void* dialog)
{
    PostSearch(static_cast<const CDeviceSearchDialog*>(dialog)->m_nRefreshModel);
}

void CDeviceSearchDialog::btnSerch_click()
{
    if (SegmentValue(lineIPstart) > SegmentValue(lineIPend)) {
        ShowInformation(Tr(LANG_KEY("Device.Start IP address is beyond the end IP address!")));
        return;
    }
    waitingDialog->SetShowWhenStopped(true);
    waitingDialog->show();
    waitingDialog->Start();
    // While the dialog is disabled the operator cannot start a second search, an Add or a Modify
    // on a table that is still filling. EndSearch lifts this again.
    setEnabled(false);
    // The flag and the timer are set before the request goes out, so an answer that comes at once
    // finds m_searching true and can end the search.
    m_searching = true;
    m_searchTimer.start();
    StartSearch();
}

void CDeviceSearchDialog::btnRefresh_click()
{
    // A Refresh still on its way is not repeated.
    if (searchThread.isRunning())
        return;
    // The widgets are read and emptied here; the worker only clears the store and asks the
    // logic.
    PrepareSearch();
    // Written before the thread starts and left alone while it runs, thanks to the isRunning test
    // above, so the worker never reads it during a change.
    m_nRefreshModel = searchModel;
    searchThread.start(QThread::InheritPriority);
}

// Reached in three ways: the timer runs out, no SDK is announced, or the last announced answer
// arrives. Stopping the timer keeps an early finish from being followed by a timeout that would
// cut short the next search.
void CDeviceSearchDialog::EndSearch()
{
    m_searchTimer.stop();
    m_searching = false;
    setEnabled(true);
    waitingDialog->Stop();
    waitingDialog->SetShowWhenStopped(false);
    waitingDialog->hide();
}

// A fac of -1 announces how many SDKs will answer; other values carry one SDK's answer. With a
// count of 3, the third answer brings searchDone to 3 and ends the wait, while a count below 1
// ends it at once. During a Refresh m_searching is false, so rows are added but there is nothing
// to unlock.
void CDeviceSearchDialog::slot_searchResult(int nResult, int count, int fac)
{
    ASSERT_GUI_THREAD();
    if (fac == -1) {
        if (count >= 1) {
            searchTotal = count;
            searchDone = 0;
        } else if (m_searching) {
            EndSearch();
        }
        return;
    }
    // This does not ask for m_searching, so an answer that arrives after the timeout still adds
    // its rows.
    if (nResult >= 0 && fac >= 0 && fac <= kSearchEverySdk)
        AppendSdkResults(fac);
    // A failed SDK counts as well. If it did not, searchDone would stay below searchTotal and the
    // operator would wait for the timer.
    ++searchDone;
    if (searchDone == searchTotal && m_searching)
        EndSearch();
}

bool CDeviceSearchDialog::HasRowWithIp(const QString& ip) const
{
    for (int row = 0; row < tableAuto->rowCount(); ++row) {
        const QTableWidgetItem* item = tableAuto->item(row, COL_IP);
        if (item && item->text() == ip)
            return true;
    }
    return false;
}

void CDeviceSearchDialog::AppendSdkResults(int fac)
{
    CDataCenter* store = CDataCenter::GetInstance();
    SEARCHDEVINFO result{};
    const bool sorting = tableAuto->isSortingEnabled();
    // With sorting on, a row could move as soon as its sort cell is set, and the remaining cells
    // would land in another row. The former state is put back after the loop.
    tableAuto->setSortingEnabled(false);
    for (int more = store->GetFirstSearchResult(&result, fac); more == 0;
         more = store->GetNextSearchResult(&result, fac)) {
        const QString ip = QString::fromUtf8(FixedText(result.szIp));
        // One row per address: a device reported by two SDKs keeps the row of the one that
        // answered first.
        if (HasRowWithIp(ip))
            continue;
        const QByteArray ipPort = (ip + QLatin1Char(':') + QString::number(result.nPort)).toUtf8();
        if (DeviceRef(store->GetDeviceByIpPort(ipPort.constData())))
            continue;
        AppendRow(result);
    }
    tableAuto->setSortingEnabled(sorting);
    UpdateRowCount();
}

void CDeviceSearchDialog::AppendRow(const SEARCHDEVINFO& result)
{
    const int row = tableAuto->rowCount();
    tableAuto->insertRow(row);
    auto* first = CentredItem(new QTableWidgetItem);
    first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
    // An item shows a check box only once it has a check state, so even the unticked state has to
    // be set.
    first->setCheckState(Qt::Unchecked);
    tableAuto->setItem(row, COL_NO, first);
    tableAuto->setItem(row, COL_IP, CentredItem(new CIPTableWidgetItem(QString::fromUtf8(FixedText(result.szIp)))));
    SDKFACINFO factory;
    // The factory record is read only when the lookup returns 0; otherwise the row shows the
    // Device.Ny text.
    const QString model = CDataCenter::GetInstance()->GetSdkFactory(result.nDevFac, &factory) == 0
                              ? TranslateKey(QString::fromUtf8(FixedText(factory.Info)))
                              : Tr(LANG_KEY("Device.Ny"));
    tableAuto->setItem(row, COL_MODEL, CentredItem(new QTableWidgetItem(model)));
    tableAuto->setItem(row, COL_TYPE, CentredItem(new QTableWidgetItem(TypeText(result.nDevType))));
    tableAuto->setItem(row, COL_MAC, CentredItem(new QTableWidgetItem(QString::fromUtf8(FixedText(result.szMac)))));
    tableAuto->setItem(row, COL_PORT, CentredItem(new QTableWidgetItem(QString::number(result.nPort))));
}

// Besides the operator's ticks, the setItem calls in AppendRow fire cellChanged too, so a new
// unticked row also renews the header's box. The column test saves a pass over the table for the
// cells without a box.
void CDeviceSearchDialog::slot_setHeardCheck(int /*row*/, int column)
{
    if (column != COL_NO)
        return;
    checkHeader->SetChecked(ColumnZeroCheckState(tableAuto));
}

// Takes ticked rows from top to bottom and stops at kMaxAddRows; rows beyond that stay ticked in
// the table for another Add. The row numbers hold only as long as the table is neither sorted nor
// filled again.
QList<CDeviceSearchDialog::TickedRow> CDeviceSearchDialog::CollectTickedRows() const
{
    QList<TickedRow> ticked;
    for (int row = 0; row < tableAuto->rowCount() && ticked.size() < kMaxAddRows; ++row) {
        const QTableWidgetItem* first = tableAuto->item(row, COL_NO);
        const QTableWidgetItem* ip = tableAuto->item(row, COL_IP);
        if (first && ip && first->checkState() == Qt::Checked)
            ticked.append({ip->text(), row});
    }
    return ticked;
}

void CDeviceSearchDialog::btnAdd_click()
{
    // This first collection is only a test for an empty choice. AddTickedDevices collects again,
    // because the question box runs its own event loop and the table can change before it is
    // answered.
    if (CollectTickedRows().isEmpty()) {
        ShowInformation(Tr(LANG_KEY("Device.Please tick at least one device!")));
        return;
    }
    CInformation question(nullptr);
    question.SetText(Tr(LANG_KEY("Device.Are you sure to add these devices?")));
    question.ShowCancel();
    if (question.exec() != QDialog::Accepted)
        return;
    AddTickedDevices();
}

void CDeviceSearchDialog::AddTickedDevices()
{
    // The rows come in rising order, which the reverse loop below relies on. With rows 2 and 5
    // ticked, row 5 is removed first and row 2 keeps its number.
    const QList<TickedRow> ticked = CollectTickedRows();
    CDataCenter* store = CDataCenter::GetInstance();
    // The results may be gone meanwhile (another search cleared them).
    const bool anyLeft = std::any_of(ticked.cbegin(), ticked.cend(), [store](const TickedRow& entry) {
        // A throwaway record: the address is the search key and only the return value counts. One
        // result still in the store is enough to ask for the login; with none left the method ends
        // without a message.
        DEVICEINFO device;
        CopyFixedText(device.Adress, entry.ip.toUtf8());
        return store->FillDeviceFromSearch(&device) == 0;
    });
    if (!anyLeft)
        return;
    CDeviceLogindialog login(nullptr);
    if (login.exec() != QDialog::Accepted)
        return;

    FatherTabWidget* window = FatherTabWidget::Instance();
    const QString logPrefix = Tr(LANG_KEY("Device.Add device,Ip:"));
    int added = 0;
    // Bottom-up, so a removed row does not move the rows still to come.
    for (auto entry = ticked.crbegin(); entry != ticked.crend(); ++entry) {
        DEVICEINFO device;
        CopyFixedText(device.Adress, entry->ip.toUtf8());
        // A device whose result is gone from the store is passed over, and its row stays in the
        // table.
        if (store->FillDeviceFromSearch(&device) != 0)
            continue;
        // Group and credentials go in after the fill from the search result, so the fill cannot
        // overwrite them. The same login is used for each ticked device.
        device.OrgID = login.groupId;
        CopyFixedText(device.UserName, login.userName.toUtf8());
        CopyFixedText(device.PassWord, login.password.toUtf8());
        // Only a return of 0 counts as added. Otherwise the row is kept and the loop goes on with
        // the next device.
        if (!window || window->AddDevice(device) != 0)
            continue;
        ++added;
        PushDeviceLog(m_pContext, logPrefix + QString::fromUtf8(FixedText(device.Adress)));
        tableAuto->removeRow(entry->row);
    }
    if (added > 0) {
        // The page's own table is renewed only if the dialog was opened from a CDevicesWidget;
        // with another parent the cast gives null and the step is skipped.
        if (auto* page = qobject_cast<CDevicesWidget*>(parentWidget()))
            page->updateLocalTableWidgetinfo();
        auto* hint = new CHintDialog(this);
        hint->SetHint(Tr(LANG_KEY("Device.These selected devices have been added successfully.")),
                      CHintDialog::PLAIN_HINT);
        hint->ShowHint();
    }
    UpdateRowCount();
}

void CDeviceSearchDialog::btnCancel_click()
{
    close();
}

void CDeviceSearchDialog::btnModify_click()
{
    // Works on the current row, whatever is ticked. currentRow() is -1 when there is none, and
    // asking for the item only from row 0 upwards turns that case into the same message as an
    // empty cell.
    const int row = tableAuto->currentRow();
    const QTableWidgetItem* ip = row < 0 ? nullptr : tableAuto->item(row, COL_IP);
    if (!ip || !tableAuto->item(row, COL_NO)) {
        ShowInformation(Tr(LANG_KEY("Device.Please select a device!")));
        return;
    }
    // Only the address is filled in before the lookup, which uses the record both as its key and
    // as its result.
    SEARCHDEVINFO result{};
    CopyFixedText(result.szIp, ip->text().toUtf8());
    // Only these two SDKs change a device's network settings over the LAN.
    if (CDataCenter::GetInstance()->GetSearchResultByIp(&result) != 0 ||
        (result.nDevFac != 0 && result.nDevFac != kNetworkWriteFactory))
        return;
    CDeviceModifyDialog dialog(nullptr);
    dialog.SetSearchInfo(&result);
    if (dialog.exec() != QDialog::Accepted)
        return;
    LOGININFO login{};
    // The row number and the address are put into the login record because the result slots read
    // both from theirs to find the table row again.
    login.nRow = row;
    login.nDevFac = result.nDevFac;
    CopyFixedText(login.szIp, ip->text().toUtf8());
    // This is the port the device was found at. The new port from the form travels in the network
    // record instead.
    login.nPort = result.nPort;
    CopyFixedText(login.szUserName, dialog.GetUserName().toUtf8());
    CopyFixedText(login.szPassWord, dialog.GetPassword().toUtf8());
    CConfigureHandle::GetInstance()->SetNetConfigOverNet(dialog.GetNetConfig(), login);
}

void CDeviceSearchDialog::ShowChangeSuccess()
{
    auto* hint = new CHintDialog(this);
    hint->SetHint(Tr(LANG_KEY("Device.The Net information of selected device has been changed successfully.")),
                  CHintDialog::PLAIN_HINT);
    hint->ShowHint();
}

void CDeviceSearchDialog::slot_ChangeOverNetDevInfoResult(int nResult, LOGININFO linfo, VG_CONFIG_NET_COMMON cfg)
{
    ASSERT_GUI_THREAD();
    if (nResult != 0) {
        ShowInformation(Tr(LANG_KEY("Device.Change device net info error!")));
        return;
    }
    // The old address is the key in the store as well as the test for the table row, so it is
    // taken from the login record before either is changed.
    const QByteArray oldIp = FixedText(linfo.szIp);
    // The store has to follow the change too: a later Add or Modify looks the device up by the
    // address shown in the table and would not find it under the new one.
    CDataCenter::GetInstance()->UpdateSearchResultNet(oldIp.constData(), &cfg);
    QTableWidgetItem* ip = tableAuto->item(linfo.nRow, COL_IP);
    // The table may have been sorted or filled again meanwhile.
    if (ip && ip->text().toUtf8() == oldIp)
        ip->setText(QStringLiteral("%1.%2.%3.%4")
                        .arg(cfg.byIpAddr[0])
                        .arg(cfg.byIpAddr[1])
                        .arg(cfg.byIpAddr[2])
                        .arg(cfg.byIpAddr[3]));
    ShowChangeSuccess();
}

// The counterpart of slot_ChangeOverNetDevInfoResult for a reply whose record holds the new
// address as text instead of four bytes, so it is copied into the cell without formatting.
void CDeviceSearchDialog::slot_ChangeDevInfoResult(int nResult, LOGININFO linfo, VG_NET_CONFIGURE cfg)
{
    ASSERT_GUI_THREAD();
    if (nResult != 0) {
        ShowInformation(Tr(LANG_KEY("Device.Change device net info error!")));
        return;
    }
    const QByteArray oldIp = FixedText(linfo.szIp);
    CDataCenter::GetInstance()->UpdateSearchResultIp(oldIp.constData(), cfg);
    QTableWidgetItem* ip = tableAuto->item(linfo.nRow, COL_IP);
    // The row number alone is not enough, since another device may stand there by now; the address
    // is replaced only if the cell still shows the old one.
    if (ip && ip->text().toUtf8() == oldIp)
        ip->setText(QString::fromUtf8(FixedText(cfg.szIp)));
    if (QTableWidgetItem* port = tableAuto->item(linfo.nRow, COL_PORT))
        port->setText(QString::number(cfg.nPort));
    ShowChangeSuccess();
}
