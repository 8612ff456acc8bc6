// The download list against the real hub and playback module, the device simulator through
// NySDK: a recording by file and a minute by time end up as files that decode, and a download
// the device stalls fails with the error icon while the next item goes on. The page's share is
// played by the test: replies go to the handler, progress and failures to the list.

#include "CDownloadDialog.h"
#include "CGlobalContext.h"
#include "CPlayBackMdl.h"
#include "CPlaybackHandle.h"
#include "CPlaybackSession.h"
#include "HubMainWindow.h"
#include "HubTestClient.h"
#include "IPlaybackPageCalls.h"
#include "MediaFileProbe.h"
#include "NotifyMessages.h"
#include "PlaybackTestRig.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace tst_downloadlistsim {

constexpr int kWait_ms = PlaybackTestRig::kWait_ms;
constexpr int kTick_ms = 50;
// Relay acts on two events, progress and this one; the rest of a download's events are passed
// over.
constexpr int kEventFailed = PLAYBACK_EVENT_STALLED;

// The page as the handler reaches it: download states go to the list.
class ListPage : public IPlaybackPageCalls
{
public:
    // The list has no window buttons, so this half of the interface does nothing.
    void ResetWndBtnStatus(int) override {}
    void FlushDownLoadStatus(int serial, int status, const QString& text) override
    {
        // The pointer is null until initTestCase has built the list and again once cleanupTestCase
        // begins, while the handler holds this page for longer than that.
        if (list)
            list->SetDownloadStatus(ulong(serial), status, text);
    }

    // Not owned. It must be cleared before the list is destroyed.
    CDownloadDialog* list = nullptr;
};

// Builds a by-file download. The time range stays in the record alone; the item's own begin and
// end are not set, unlike in RangeItem.
Download_Info_t* FileItem(const Record_File_Info_t& entry)
{
    auto* item = new Download_Info_t;
    item->bFromRecords = 1;
    item->records.push_back(entry);
    item->lDevID = entry.lDevID;
    item->nChannel = entry.nChannel;
    item->nDownMode = PLAYBACK_MODE_DOWNLOAD_FILE;
    return item;
}

// Builds a by-time download. No recording is looked up: a made-up record carries the range, and
// the item repeats it, so both hold the same device, channel and seconds.
Download_Info_t* RangeItem(int channel, qint64 begin_s, qint64 end_s)
{
    Record_File_Info_t entry;
    entry.lDevID = PlaybackTestRig::kDeviceId;
    entry.nChannel = uint8_t(channel);
    entry.tBegin = int32_t(begin_s);
    entry.tEnd = int32_t(end_s);
    auto* item = new Download_Info_t;
    item->bFromRecords = 1;
    item->records.push_back(entry);
    item->lDevID = entry.lDevID;
    item->nChannel = channel;
    item->tBegin = entry.tBegin;
    item->tEnd = entry.tEnd;
    item->nDownMode = PLAYBACK_MODE_DOWNLOAD_TIME;
    return item;
}


// The slots share one hub, one handler and one list, so rows finished in the first test are still
// in the table when the second one runs. Nothing moves between hub, handler and list by itself
// here: each wait has to call Relay.
class tst_DownloadListSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordingAndRangeBecomeFiles();
    void stalledDownloadFailsAndTheNextGoesOn();

private:
    // Hands the page's share of what the hub sent back on, as the playback page does.
    void Relay();
    QStringList FinishedPaths() const;

    PlaybackTestRig m_rig;
    std::unique_ptr<HubTestClient> m_hub;
    std::unique_ptr<HubMainWindow> m_mainWindow;
    std::unique_ptr<CPlaybackHandle> m_handle;
    std::unique_ptr<CDownloadDialog> m_list;
    ListPage m_page;
    // Index of the first received message not yet passed on. It only grows, so a message is handed
    // over once although Relay fetches the whole history each time.
    size_t m_relayed = 0;
};

// Builds from the bottom up: the rig's services, the hub with the playback module, the main
// window, the handler, then the list that uses the handler. The page is given its list last, as
// the handler already needs the page before the list exists.
void tst_DownloadListSim::initTestCase()
{
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.Error()));
    const PlaybackServices rigServices = m_rig.Services();
    m_hub = std::make_unique<HubTestClient>();
    // The services are captured by copy, so the factory does not depend on this function's locals
    // when the hub calls it.
    m_hub->Start({{MODULE_PLAYBACK, [rigServices](CProcessBase* router) {
                       return static_cast<CProcessBase*>(new CPlayBackMdl(router, rigServices));
                   }}});
    m_mainWindow = std::make_unique<HubMainWindow>(m_hub.get());
    PlaybackHandleServices services;
    services.context = CGlobalContext::GetInstance();
    services.playbackData = &m_rig.store;
    services.decodeManager = rigServices.decodeManager;
    services.sdkManager = rigServices.sdkManager;
    services.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    m_handle = std::make_unique<CPlaybackHandle>(services);
    m_handle->SetPageCalls(&m_page);
    m_list = std::make_unique<CDownloadDialog>(nullptr, m_handle.get(), kTick_ms);
    m_page.list = m_list.get();
}

// Takes things down from the user to the used. The page's pointer goes first, so that a status
// arriving during the teardown finds no list, and the list goes before the handler it was given.
void tst_DownloadListSim::cleanupTestCase()
{
    m_page.list = nullptr;
    m_list.reset();
    m_hub.reset();
    m_handle.reset();
    m_mainWindow.reset();
}

// Passes on what arrived since the last call: progress and stalls go to the list, replies go to
// the handler together with the request they answer. It does not wait, so the tests call it inside
// the polled expression of their QTRY macros.
void tst_DownloadListSim::Relay()
{
    // The order of the two copies matters. Requests are copied after the replies, so the request
    // of a reply in the first copy has already been made. The other way round a reply could find
    // no request, and m_relayed would still move past it for good.
    const std::vector<Inner_Msg_t> received = m_hub->Received();
    const std::vector<Inner_Msg_t> posted = m_mainWindow->Posted();
    for (; m_relayed < received.size(); ++m_relayed) {
        const Inner_Msg_t& message = received[m_relayed];
        if (message.nMsgType == INNER_MSG_NOTIFY && message.nMsgId == MSG_NOTIFY_PLAYBACK_EVENT) {
            const PlaybackEventMsg event = ReadMsg<PlaybackEventMsg>(message);
            // Events of windows that play are not the list's business. The loop header still
            // counts them as handled.
            if (event.mode != PLAYBACK_MODE_DOWNLOAD_FILE && event.mode != PLAYBACK_MODE_DOWNLOAD_TIME)
                continue;
            if (event.event == PLAYBACK_EVENT_PROGRESS) {
                m_list->SetDownloadPose(ulong(event.serial), event.value, ulong(event.total));
            } else if (event.event == kEventFailed) {
                m_list->SetDownloadStatus(ulong(event.serial), 4, QString());
                // The handler is told to stop a stalled by-file download; a by-time one gets the
                // failed status alone.
                if (event.mode == PLAYBACK_MODE_DOWNLOAD_FILE)
                    m_handle->StopDownloadFile(event.serial);
            }
            continue;
        }
        if (message.nMsgType != INNER_MSG_RESPONSE)
            continue;
        // A reply carries the sequence number of its request, and the type check keeps out other
        // messages with that number. Replies without a match are dropped.
        for (const Inner_Msg_t& request : posted) {
            if (request.nSeq == message.nSeq && request.nMsgType == INNER_MSG_REQUEST)
                m_handle->OnReply(request, message);
        }
    }
}

// Follows the table's row order. A row whose id the list no longer knows is left out, so the
// result can be shorter than the table.
QStringList tst_DownloadListSim::FinishedPaths() const
{
    QStringList paths;
    const QTableWidget* done = m_list->ExportedTable();
    for (int row = 0; row < done->rowCount(); ++row) {
        const int id = done->item(row, 0)->data(CDownloadDialog::ROLE_DOWNLOAD_ID).toInt();
        if (const Download_Info_t* item = m_list->Item(id))
            paths << item->strFilePath;
    }
    return paths;
}

void tst_DownloadListSim::recordingAndRangeBecomeFiles()
{
    Record_File_Info_t recording;
    QVERIFY(m_rig.FindRecording(0, QStringLiteral("04:00:00"), QStringLiteral("04:05:00"), &recording));
    QVERIFY(m_list->AddDownload(FileItem(recording)));
    QVERIFY(m_list->AddDownload(RangeItem(0, PlaybackTestRig::At(QStringLiteral("06:00:00")),
                                          PlaybackTestRig::At(QStringLiteral("06:01:00")))));
    // The comma expression runs Relay before each look at the row count; without it the downloads
    // would not advance. Two downloads get twice the usual wait.
    QTRY_COMPARE_WITH_TIMEOUT((Relay(), m_list->ExportedTable()->rowCount()), 2, 2 * kWait_ms);
    QCOMPARE(m_list->ExportingTable()->rowCount(), 0);

    const QStringList paths = FinishedPaths();
    QCOMPARE(paths.size(), 2);
    // The by-file name carries the start, 040000, and the by-time name both ends, 060000-060100.
    // Reading them by index also requires the recording to be in the first finished row.
    QCOMPARE(QFileInfo(paths[0]).fileName(), QStringLiteral("00_00_sim_1_20240305_040000.h264"));
    QCOMPARE(QFileInfo(paths[1]).fileName(), QStringLiteral("00_127.0.0.1_01_20240305_060000-060100.h264"));
    for (const QString& path : paths) {
        QCOMPARE(QFileInfo(path).absolutePath(), m_rig.DownloadFolder());
        const MediaFileProbe probe = MediaFileProbe::Decode(path);
        QVERIFY2(probe.opened, qPrintable(path));
        // 25 pictures a second: anything decoded lasts more than nothing.
        QVERIFY2(probe.pictures > 0, qPrintable(path));
    }
}

void tst_DownloadListSim::stalledDownloadFailsAndTheNextGoesOn()
{
    Record_File_Info_t recording;
    Record_File_Info_t picture;
    QVERIFY(m_rig.FindRecording(0, QStringLiteral("05:00:00"), QStringLiteral("05:05:00"), &recording));
    QVERIFY(m_rig.FindRecording(1, QStringLiteral("11:00:00"), QStringLiteral("13:00:00"), &picture));
    QCOMPARE(m_rig.sim.Control(QStringLiteral("stalldownload 1 0 45")), QStringLiteral("OK"));
    // The first test may have left finished rows, so the later checks count from here.
    const int finishedBefore = m_list->ExportedTable()->rowCount();
    m_list->AddDownload(FileItem(recording));
    m_list->AddDownload(FileItem(picture));

    QTableWidget* table = m_list->ExportingTable();
    // Row 0 is the recording, the first item added to a table the previous test left empty.
    auto* bar = table->cellWidget(0, CDownloadDialog::STATUS_COLUMN)->findChild<QProgressBar*>();
    QTRY_VERIFY_WITH_TIMEOUT((Relay(), bar->value() >= 449), kWait_ms);
    // The stalled item has not finished, and the picture behind it has not overtaken it.
    QCOMPARE(m_list->ExportedTable()->rowCount(), finishedBefore);
    // Moves the rig's clock over the silence limit instead of waiting that long in real time.
    m_rig.Advance(CPlaybackSession::kStallSilence_s);
    // The status cell holds a widget with the progress bar while the download runs; a table item
    // appears there with the failure and carries the icon.
    QTRY_VERIFY_WITH_TIMEOUT((Relay(), table->item(0, CDownloadDialog::STATUS_COLUMN) != nullptr), kWait_ms);
    QVERIFY(table->item(0, CDownloadDialog::STATUS_COLUMN)->data(Qt::DecorationRole).isValid());
    const int failedId = table->item(0, 0)->data(CDownloadDialog::ROLE_DOWNLOAD_ID).toInt();
    QCOMPARE(m_list->Item(failedId)->nState, int(DOWNLOAD_FAILED));
    QVERIFY(table->cellWidget(0, 5)->findChild<QPushButton*>(QStringLiteral("btnPause"))->isChecked());

    // One more finished row is the picture: the failure has let the next item go on.
    QTRY_COMPARE_WITH_TIMEOUT((Relay(), m_list->ExportedTable()->rowCount()), finishedBefore + 1, kWait_ms);
    QVERIFY(FinishedPaths().last().endsWith(QStringLiteral(".jpg")));
    QVERIFY(QFileInfo(FinishedPaths().last()).size() > 0);
    // The failed recording stays in the table of running downloads.
    QCOMPARE(table->rowCount(), 1);
    // The simulator outlives this test, so the stall is switched off again.
    QCOMPARE(m_rig.sim.Control(QStringLiteral("stalldownload 1 0 off")), QStringLiteral("OK"));
}

QTEST_MAIN(tst_DownloadListSim)
}  // namespace tst_downloadlistsim
#include "tst_downloadlistsim.moc"
