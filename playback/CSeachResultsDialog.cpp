/*
 * Lists the record files a search found and lets the user play or download them. Results reach
 * ShowResult through slot_InsertRecords, or from the query store when another channel is picked in
 * the combo box; FillTable then copies the records into m_shownRecords, and each row keeps an
 * index into that copy. The buttons turn one row, or the ticked rows, into a play request sent by
 * signal or into download items passed to m_addDownload. slot_onSearched sets the labels and
 * remembers the device and local texts, which SetRecordSource uses when the source is switched.
 */
#include "CSeachResultsDialog.h"

#include "CCheckBoxHeaderView.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CPlaybackData.h"
#include "CPlaybackMenuwnd.h"
#include "DeviceRef.h"
#include "Download_Info_t.h"
#include "GuiThread.h"
#include "InformationBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <new>

namespace {

// This value and the next also occur as nSource in the records; the two after them are used only
// with slot_onSearched, to choose how the channel is displayed.
constexpr int kDeviceSource = 0;
constexpr int kLocalSource = 1;
constexpr int kSeveralChannels = 2;
constexpr int kChannelSwitch = -1;
constexpr int kRowHeight = 40;
constexpr int kCheckColumnWidth = 25;
constexpr int kCellButtonSize = 18;

QString Tr(const char* key)
{
    return TranslateKey(QString::fromLatin1(key));
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(Tr(key), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(75, 23);
    button->setFixedHeight(23);
    return button;
}

QString DeviceLabel(const DEVICEINFO& device)
{
    return QString::fromUtf8(device.DevName[0] ? device.DevName : device.Adress);
}

// Takes seconds since the epoch and gives the local time of day, without the date.
QString ClockTime(int32_t time_s)
{
    return QDateTime::fromSecsSinceEpoch(time_s).toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

CSeachResultsDialog::CSeachResultsDialog(QWidget* parent, CPlaybackData* store)
    : CTitleDialog(parent, true)
    , m_pStore(store)
{
    ASSERT_GUI_THREAD();
    BuildForm(AddContentForm(QStringLiteral("CSeachResultsDialogClass"), QSize(600, 400)));
    SetTitle(Tr("PlayBack.Seach Results"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    // Ticks travel both ways: the header sets the rows, and a changed cell makes the header
    // recompute its state.
    connect(m_pHeader, &CCheckBoxHeaderView::sig_HeardCheck, this, &CSeachResultsDialog::slot_HeardCheck);
    connect(m_pTable, &QTableWidget::cellChanged, this, &CSeachResultsDialog::slot_setHeardCheck);
    connect(m_pBtnPlaySelected, &QPushButton::clicked, this, &CSeachResultsDialog::slot_Playselected);
    connect(m_pBtnDownSelected, &QPushButton::clicked, this, &CSeachResultsDialog::slot_Downselected);
    connect(m_pCmbQueryChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CSeachResultsDialog::slot_currentIndexChanged);
}

CSeachResultsDialog::~CSeachResultsDialog() = default;

void CSeachResultsDialog::BuildForm(QWidget* centralWidget)
{
    centralWidget->parentWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto* sourceRow = new QHBoxLayout;
    sourceRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    QLabel* sourceTitle = NewLabel(centralWidget, "labRecordSource", Tr("PlayBack.Record Source:"));
    sourceTitle->setFixedHeight(23);
    sourceRow->addWidget(sourceTitle);
    m_pLabRecordSource = NewLabel(centralWidget, "labRecordSource_d", Tr("PlayBack.Remote Device"));
    sourceRow->addWidget(m_pLabRecordSource);
    sourceRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(sourceRow);

    auto* queryRow = new QHBoxLayout;
    queryRow->setObjectName(QStringLiteral("horizontalLayout"));
    queryRow->addWidget(NewLabel(centralWidget, "labQueryTime", Tr("PlayBack.Query Time:")));
    m_pLabQueryTime = NewLabel(centralWidget, "labQueryTime_d", QString());
    queryRow->addWidget(m_pLabQueryTime);
    queryRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QLabel* channelTitle = NewLabel(centralWidget, "labQueryChannel", Tr("PlayBack.Query Channel:"));
    channelTitle->setFixedHeight(23);
    queryRow->addWidget(channelTitle);
    m_pLabQueryChannel = NewLabel(centralWidget, "labQueryChannel_d", QString());
    queryRow->addWidget(m_pLabQueryChannel);
    m_pCmbQueryChannel = new QComboBox(centralWidget);
    m_pCmbQueryChannel->setObjectName(QStringLiteral("cmbQueryChannel_d"));
    // The combo box and the label before it show the channel in two forms; slot_onSearched makes
    // one of them visible and hides the other.
    m_pCmbQueryChannel->hide();
    queryRow->addWidget(m_pCmbQueryChannel);
    verticalLayout->addLayout(queryRow);

    m_pTable = new QTableWidget(centralWidget);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pTable->setColumnCount(COLUMN_COUNT);
    m_pHeader = new CCheckBoxHeaderView(0, Qt::Horizontal, m_pTable);
    m_pTable->setHorizontalHeader(m_pHeader);
    m_pTable->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), Tr("PlayBack.File"), Tr("PlayBack.Size"), Tr("PlayBack.Type")});
    m_pTable->verticalHeader()->hide();
    m_pTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns are wider than the table (a hundredth more than the dialog): a click on a
    // partly shown cell must not slide the table sideways under the pointer, which would hide the
    // tick column and let a first click on a tick box land on another cell.
    m_pTable->setAutoScroll(false);
    m_pHeader->setStretchLastSection(true);
    // Holds until the first resizeEvent, which sets the width from the dialog's size.
    m_pTable->setColumnWidth(0, kCheckColumnWidth);
    verticalLayout->addWidget(m_pTable);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnPlaySelected = NewButton(centralWidget, "btnPlayselected", "PlayBack.Play selected");
    m_pBtnDownSelected = NewButton(centralWidget, "btnDownSeleted", "PlayBack.Down Seleted");
    buttonRow->addWidget(m_pBtnPlaySelected);
    buttonRow->addWidget(m_pBtnDownSelected);
    verticalLayout->addLayout(buttonRow);
}

// The pointer goes into m_shownRecords and is valid until FillTable next replaces that vector's
// contents. nullptr means that the row has no first cell or that its index lies outside the
// vector.
const Record_File_Info_t* CSeachResultsDialog::EntryOfRow(int row) const
{
    const QTableWidgetItem* first = m_pTable->item(row, 0);
    if (!first)
        return nullptr;
    const qint64 index = first->data(ROLE_ENTRY).toLongLong();
    return index >= 0 && index < qint64(m_shownRecords.size()) ? &m_shownRecords[size_t(index)] : nullptr;
}

bool CSeachResultsDialog::IsRowChecked(int row) const
{
    const QTableWidgetItem* first = m_pTable->item(row, 0);
    return first && first->checkState() == Qt::Checked;
}

// A row of 0 or more stands for itself; a negative one stands for the ticked rows, so -1 with rows
// 0 and 3 ticked gives 0 and 3. Rows without an entry are left out, which is why callers
// dereference EntryOfRow without a test.
QList<int> CSeachResultsDialog::ChosenRows(int row) const
{
    if (row >= 0)
        return EntryOfRow(row) ? QList<int>{row} : QList<int>();
    QList<int> rows;
    for (int r = 0; r < m_pTable->rowCount(); ++r) {
        if (IsRowChecked(r) && EntryOfRow(r))
            rows << r;
    }
    return rows;
}

// Works back from the clicked button to its row: the button's parent is the cell widget that
// FillTable put in column 3. It is usable only within a slot run by a button's signal, since
// sender() is null otherwise and the result is -1.
int CSeachResultsDialog::RowOfSender() const
{
    auto* button = qobject_cast<QWidget*>(sender());
    const QWidget* cell = button ? button->parentWidget() : nullptr;
    for (int row = 0; cell && row < m_pTable->rowCount(); ++row) {
        if (m_pTable->cellWidget(row, 3) == cell)
            return row;
    }
    return -1;
}

// If the store does not know the device, the labels and the combo box stay as they are, while the
// download button is still shown or hidden according to nSource.
void CSeachResultsDialog::slot_onSearched(long lID, int nChannel, QString str, int nSource)
{
    ASSERT_GUI_THREAD();
    m_pBtnDownSelected->show();
    if (const DeviceRef device{CDataCenter::GetInstance()->GetDevice(int(lID))}) {
        // Channels count from zero inside and from one on screen: nChannel 2 of a device called
        // Gate reads "Gate:3". The combo box entries are built the same way, so the texts can be
        // compared.
        const QString channelText = QStringLiteral("%1:%2").arg(DeviceLabel(*device)).arg(nChannel + 1);
        m_pLabQueryChannel->setText(channelText);
        m_pLabQueryTime->setText(str);
        if (nSource == kSeveralChannels) {
            // Picking an item shows a stored result; filling the list must not.
            const QSignalBlocker blocker(m_pCmbQueryChannel);
            m_pCmbQueryChannel->clear();
            m_pCmbQueryChannel->setIconSize(QSize(1, 24));
            QPixmap spacer(1, 24);
            spacer.fill(Qt::transparent);
            const QIcon rowHeight(spacer);
            const int count = m_pCondList ? int(m_pCondList->m_conditions.size()) : 0;
            for (int i = 0; i < count; ++i) {
                const Query_Condition_t& condition = m_pCondList->m_conditions[size_t(i)];
                const DeviceRef owner(CDataCenter::GetInstance()->GetDevice(condition.lDevID));
                if (!owner)
                    continue;
                const QString text = QStringLiteral("%1:%2").arg(DeviceLabel(*owner)).arg(condition.nChannel + 1);
                // The item carries its position in m_conditions, because a condition whose device
                // is gone gets no item. If condition 0 is skipped, condition 1 becomes item 0 with
                // 1 as its data.
                m_pCmbQueryChannel->addItem(rowHeight, text, i);
                if (text == channelText)
                    m_pCmbQueryChannel->setCurrentIndex(m_pCmbQueryChannel->count() - 1);
            }
        } else if (nSource == kChannelSwitch) {
            const QSignalBlocker blocker(m_pCmbQueryChannel);
            const int index = m_pCmbQueryChannel->findText(channelText);
            if (index >= 0)
                m_pCmbQueryChannel->setCurrentIndex(index);
        }
        const bool combo = nSource == kSeveralChannels || nSource == kChannelSwitch;
        m_pCmbQueryChannel->setVisible(combo);
        m_pLabQueryChannel->setVisible(!combo);
        if (nSource == kDeviceSource || nSource == kSeveralChannels) {
            m_pLabRecordSource->setText(Tr("PlayBack.Remote Device"));
            // SetRecordSource shows these texts again later. They belong to the last search; a
            // channel switch does not store its own.
            m_strDevChannel = channelText;
            m_strDevTime = str;
        } else if (nSource == kLocalSource) {
            m_pLabRecordSource->setText(Tr("Playback.Local Record"));
            m_strLocalChannel = channelText;
            m_strLocalTime = str;
        } else {
            m_pLabRecordSource->setText(Tr("PlayBack.Remote Device"));
        }
    }
    // Local files cannot be downloaded.
    if (nSource == kLocalSource)
        m_pBtnDownSelected->hide();
}

// Shows another channel and its time range without a new search: kChannelSwitch selects the
// channel in the list already filled and leaves the remembered device and local texts alone.
void CSeachResultsDialog::slot_chanelListChange(long lDevID, int nChannel, QDateTime beg, QDateTime end,
                                                int /*nCurqurId*/)
{
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    slot_onSearched(lDevID, nChannel, QStringLiteral("%1-%2").arg(beg.toString(format), end.toString(format)),
                    kChannelSwitch);
}

void CSeachResultsDialog::slot_currentIndexChanged(int index)
{
    if (!m_pCondList || !m_pStore || index < 0)
        return;
    // This is the position stored when the box was filled, not the box's own index, and it is
    // checked against the present size of m_conditions before use.
    const int position = m_pCmbQueryChannel->itemData(index).toInt();
    if (position < 0 || position >= int(m_pCondList->m_conditions.size()))
        return;
    VG_Record_Result_Info result;
    if (m_pStore->GetQueryResult(m_pCondList->m_conditions[size_t(position)].nQueryID, &result) == 0)
        ShowResult(result);
}

void CSeachResultsDialog::slot_InsertRecords(VG_Record_Result_Info result)
{
    ShowResult(result);
}

void CSeachResultsDialog::ShowResult(const VG_Record_Result_Info& result)
{
    ASSERT_GUI_THREAD();
    // An empty result leaves the table as it is. The next step reads the first record, whose
    // source stands for the whole result.
    if (result.nTotal < 1 || !result.pRecords)
        return;
    m_nRecordSource = result.pRecords[0].nSource;
    if (m_nRecordSource == kLocalSource)
        SaveLocalResult(result);
    FillTable(result.pRecords, result.nTotal);
}

// The local records get a copy of their own, because a later device result replaces m_shownRecords
// and SetRecordSource must still be able to show them. If memory runs out the copy is left empty.
void CSeachResultsDialog::SaveLocalResult(const VG_Record_Result_Info& result)
{
    m_localRecords.clear();
    m_localRecords.shrink_to_fit();
    try {
        m_localRecords.assign(result.pRecords, result.pRecords + result.nTotal);
    } catch (const std::bad_alloc&) {
        m_localRecords.clear();
    }
}

void CSeachResultsDialog::ClearTable()
{
    // With the table's signals blocked, slot_setHeardCheck does not run, so the header is
    // refreshed by hand below. m_shownRecords keeps its contents.
    const QSignalBlocker blocker(m_pTable);
    while (m_pTable->rowCount() > 0)
        m_pTable->removeRow(0);
    RefreshHeaderState();
}

// Passing the data of m_shownRecords itself is allowed and skips the copy, since a vector must not
// be assigned from its own elements. A negative count is taken as 0 and gives an empty table.
void CSeachResultsDialog::FillTable(const Record_File_Info_t* records, int count)
{
    ClearTable();
    // The rows' own copy: the caller's array may be freed by the next search.
    if (records != m_shownRecords.data())
        m_shownRecords.assign(records, records + qMax(count, 0));
    const bool fromDevice = !m_shownRecords.empty() && m_shownRecords.front().nSource == kDeviceSource;
    // Filling the cells would otherwise emit cellChanged and recount the ticks each time.
    // ClearTable has left the header unticked and new rows start unticked, so the header is right
    // without that.
    const QSignalBlocker blocker(m_pTable);
    // New results open with their tick column in view.
    m_pTable->horizontalScrollBar()->setValue(0);
    for (int i = 0; i < int(m_shownRecords.size()); ++i) {
        const Record_File_Info_t& entry = m_shownRecords[size_t(i)];
        m_pTable->insertRow(i);
        auto* number = new QTableWidgetItem(QString::number(i + 1));
        number->setCheckState(Qt::Unchecked);
        number->setData(ROLE_ENTRY, qint64(i));
        m_pTable->setItem(i, 0, number);
        m_pTable->setItem(i, 1,
                          new QTableWidgetItem(QStringLiteral("%1---%2").arg(ClockTime(entry.tBegin), ClockTime(entry.tEnd))));
        m_pTable->setItem(i, 2, new QTableWidgetItem(QString::number(entry.nFileSize)));

        // A device with a non-zero DevClass offers only pictures for download: DevClass 1 with
        // bPicture 0 gives false, with bPicture 1 true. A device missing from the store leaves
        // this true.
        bool allowed = true;
        if (const DeviceRef device{CDataCenter::GetInstance()->GetDevice(entry.lDevID)})
            allowed = !(device->DevClass != 0 && entry.bPicture == 0);
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setSpacing(10);
        layout->setContentsMargins(0, 0, 0, 0);
        // The buttons must be direct children of the cell, as RowOfSender compares their parent
        // with the cell widget.
        auto* play = new QPushButton(cell);
        play->setObjectName(QStringLiteral("btnPlay"));
        play->setFixedSize(kCellButtonSize, kCellButtonSize);
        play->setToolTip(Tr("PlayBack.Play"));
        layout->addWidget(play);
        connect(play, &QPushButton::clicked, this, &CSeachResultsDialog::slot_btnPlay);
        if (allowed && fromDevice) {
            auto* download = new QPushButton(cell);
            download->setObjectName(QStringLiteral("btnDownload"));
            download->setFixedSize(kCellButtonSize, kCellButtonSize);
            download->setToolTip(Tr("PlayBack.Download"));
            layout->addWidget(download);
            connect(download, &QPushButton::clicked, this, &CSeachResultsDialog::slot_btnDown);
        }
        layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        m_pTable->setCellWidget(i, 3, cell);
    }
}

void CSeachResultsDialog::slot_ClearResult()
{
    ClearTable();
}

// Local records come back at once from the kept copy. For the device the table is emptied and
// sig_ShowDevQueryResult is emitted, so rows appear only when a result is passed in again.
void CSeachResultsDialog::SetRecordSource(int source)
{
    ASSERT_GUI_THREAD();
    if (source == m_nRecordSource)
        return;
    m_nRecordSource = source;
    if (source == kDeviceSource) {
        m_pLabRecordSource->setText(Tr("Playback.Remote Device"));
        m_pLabQueryTime->setText(m_strDevTime);
        m_pLabQueryChannel->setText(m_strDevChannel);
        ClearTable();
        emit sig_ShowDevQueryResult();
    } else if (source == kLocalSource) {
        m_pLabRecordSource->setText(Tr("Playback.Local Record"));
        m_pLabQueryTime->setText(m_strLocalTime);
        m_pLabQueryChannel->setText(m_strLocalChannel);
        FillTable(m_localRecords.data(), int(m_localRecords.size()));
    }
}

// The table's signals stay on, so the header is recomputed after each changed row: with three
// unticked rows being ticked, it goes through partly ticked twice and ends ticked.
void CSeachResultsDialog::slot_HeardCheck(bool checked)
{
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        if (QTableWidgetItem* first = m_pTable->item(row, 0))
            first->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void CSeachResultsDialog::slot_setHeardCheck(int /*row*/, int column)
{
    if (column == 0)
        RefreshHeaderState();
}

void CSeachResultsDialog::RefreshHeaderState()
{
    int checked = 0;
    for (int row = 0; row < m_pTable->rowCount(); ++row)
        checked += IsRowChecked(row) ? 1 : 0;
    // Tested first so that an empty table counts as unticked, although 0 also equals its row
    // count. With four rows, one to three ticks give the partial state.
    if (checked == 0)
        m_pHeader->SetChecked(Qt::Unchecked);
    else if (checked == m_pTable->rowCount())
        m_pHeader->SetChecked(Qt::Checked);
    else
        m_pHeader->SetChecked(Qt::PartiallyChecked);
}

// Keeps the topmost tick and clears the rest: with rows 1, 4 and 6 ticked, row 1 stays ticked. A
// false argument changes nothing.
void CSeachResultsDialog::slot_onMultiChecked(bool checked)
{
    if (!checked)
        return;
    bool first = true;
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        if (!IsRowChecked(row))
            continue;
        if (!first)
            m_pTable->item(row, 0)->setCheckState(Qt::Unchecked);
        first = false;
    }
}

// The last chosen row decides for a mixed selection. An empty one counts as not a picture, which
// leads the callers to PlayRecordFiles and its prompt to select a record.
bool CSeachResultsDialog::IsPictureSelection(int row) const
{
    const QList<int> rows = ChosenRows(row);
    return !rows.isEmpty() && EntryOfRow(rows.last())->bPicture != 0;
}

void CSeachResultsDialog::slot_btnPlay()
{
    const int row = RowOfSender();
    if (row < 0)
        return;
    if (IsPictureSelection(row))
        ShowPictureFiles(row);
    else
        PlayRecordFiles(row);
}

void CSeachResultsDialog::slot_Playselected()
{
    if (IsPictureSelection(-1))
        ShowPictureFiles(-1);
    else
        PlayRecordFiles(-1);
}

// Records are appended in row order, while source, device and channel are overwritten on each pass
// and end as those of the last chosen row. With nothing chosen the request is unchanged, which the
// callers detect by its empty records.
void CSeachResultsDialog::CollectInto(Series_Play_Info_t& request, int row) const
{
    for (int chosen : ChosenRows(row)) {
        const Record_File_Info_t& entry = *EntryOfRow(chosen);
        request.records.push_back(entry);
        request.nSource = entry.nSource;
        request.lDevID = entry.lDevID;
        request.nChannel = entry.nChannel;
    }
}

// Hides the dialog once playback is requested, unlike ShowPictureFiles, which leaves it open. With
// nothing chosen it prompts and stays open.
void CSeachResultsDialog::PlayRecordFiles(int row)
{
    Series_Play_Info_t request;
    CollectInto(request, row);
    if (request.records.empty()) {
        ShowInformation(Tr("PlayBack.Please select one record!"));
        return;
    }
    emit sig_startfilePlayback(request);
    hide();
}

void CSeachResultsDialog::ShowPictureFiles(int row)
{
    Series_Play_Info_t request;
    request.lPlayID = CGlobalContext::GetInstance()->GetNextSerial();
    request.bOpenWhenDone = 1;
    request.bPicture = 1;
    CollectInto(request, row);
    if (request.records.empty()) {
        ShowInformation(Tr("PlayBack.Please select one record!"));
        return;
    }
    emit sig_startfilePlayback(request);
}

void CSeachResultsDialog::slot_btnDown()
{
    const int row = RowOfSender();
    // A result of -1 must not be passed on, because AddToDownloadList would take it to mean the
    // ticked rows.
    if (row >= 0)
        AddToDownloadList(row);
}

void CSeachResultsDialog::slot_Downselected()
{
    AddToDownloadList(-1);
}

void CSeachResultsDialog::AddToDownloadList(int row)
{
    ASSERT_GUI_THREAD();
    int taken = 0;
    for (int chosen : ChosenRows(row)) {
        const Record_File_Info_t& entry = *EntryOfRow(chosen);
        auto* item = new Download_Info_t;
        item->bFromRecords = 1;
        item->records.push_back(entry);
        item->lDevID = entry.lDevID;
        item->nChannel = entry.nChannel;
        item->nDownMode = PLAYBACK_MODE_DOWNLOAD_FILE;
        // A true result means m_addDownload has taken over the item, which is not touched here
        // afterwards. With no function set, or a false result, the item still belongs to this
        // method and is freed.
        if (!m_addDownload || !m_addDownload(item))
            delete item;
        ++taken;
    }
    if (taken == 0) {
        ShowInformation(Tr("PlayBack.Please select one record!"));
        return;
    }
    // The list opens first, so the notice finds a place beside it rather than beneath it.
    emit sig_btnDownload_click();
    auto* hint = new CHintDialog(this);
    hint->SetHint(Tr("PlayBack.Insert to the download list!"), CHintDialog::PLAIN_HINT);
    hint->ShowHint();
}

void CSeachResultsDialog::resizeEvent(QResizeEvent* /*event*/)
{
    // At a dialog width of 600, w is 580: the first three columns get 145 each and the last is
    // given 150, as the cast to int drops the fraction of 150.8.
    const int w = width() - 20;
    for (int column = 0; column < 3; ++column)
        m_pTable->setColumnWidth(column, int(w * 0.25));
    m_pTable->setColumnWidth(3, int(w * 0.26));
}
