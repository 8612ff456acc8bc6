// The playback page end to end: the main window with the hub's login and playback modules, NySDK
// against the device simulator through the real SDKInfo.xml, the play SDK drawing into the
// grid's cells. Searches of device 1 go through the side panel, results through the results
// dialog, playback by file and by time, snapshots, clips and device pictures through the page.

#include "CDataCenter.h"
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CDownloadDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CSeachResultsDialog.h"
#include "DeviceStatus.h"
#include "MediaFileProbe.h"
#include "PlaybackPageSimRig.h"
#include "VideoWindow.h"

#include <QDir>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Channel 0 of device 1 holds six recordings of 6 s, one every 10 minutes from midnight, each
// with a picture at its start; channel 1 holds nothing.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "sim", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 2,
     "main_stream": "176x144", "sub_stream": "176x144",
     "recordings": {"day": "2024-03-05", "count": 6, "length_s": 6, "period_s": 600, "types": [3, 2, 1],
                    "channels": [0], "pictures": true}}
  ]
})";

constexpr int kWait_ms = 30000;
constexpr int kRecordings = 6;
constexpr int kRecordingLength_s = 6;
constexpr int kPeriod_s = 600;
constexpr unsigned int kNoRecording = 0x80808080u;
constexpr int kMp4 = 2;
// Two seconds of pictures at 25 a second: a playback by time shows them as a playback by file does.
constexpr int kByTimePictures = 50;

QDateTime At(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second));
}

bool StartsAsJpeg(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == QByteArray("\xFF\xD8\xFF");
}

} // namespace

class tst_PlaybackPageSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void failedSearchGoesOnToTheNextChannel();
    void emptyPictureSearch();
    void firstResultPlaysAndGoesOnToTheNextFile();
    void timelineDoubleClickPlaysByTime();
    void pictureRowOpensAJpeg();

private:
    QTreeWidgetItem* ChannelItem(int channel) const;
    // Checks exactly these channels of the device, in this order; false, saying why, when a
    // channel is not in the tree (the device left it) or other items stay checked.
    bool CheckChannels(const QList<int>& channels);
    void SetRange(const QDateTime& from, const QDateTime& to);
    // Clicks Search and waits until the panel takes searches again.
    void Search();
    // Window 0's decode channel, once it draws into the window.
    CDecodeChannel* DrawingChannel() const;
    QStringList Opened() const;

    PlaybackPageSimRig m_sim;
    CPlayBackWidget* m_page = nullptr;
    QStringList m_boxes;
    mutable QMutex m_openedMutex;
    QStringList m_opened;
    int m_devId = 0;
};

void tst_PlaybackPageSim::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig, [this](const QString& path) {
        QMutexLocker lock(&m_openedMutex);
        m_opened << path;
    }));
    m_sim.Context()->m_nPictureType = 0;
    m_sim.Context()->m_nRecordType = kMp4;

    const PlaybackPageSeams seams = PlaybackPageSimRig::Seams([this](QDialog* dialog) {
        if (auto* box = qobject_cast<CInformation*>(dialog)) {
            if (const auto* text = box->findChild<QLabel*>(QStringLiteral("labtext")))
                m_boxes << text->text();
            return 1;
        }
        return 0;
    });
    m_page = m_sim.OpenPage(seams);
    QVERIFY(m_page);

    m_devId = m_sim.AddDevice("sim", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(ChannelItem(0) && ChannelItem(1), kWait_ms);
}

void tst_PlaybackPageSim::cleanupTestCase()
{
    if (m_page) {
        m_sim.Handle()->StopAll();
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim.DecodePool()->GetChannel(CDecodeManager::PLAYBACK_CHANNEL_BASE)
                                      ->HasWindow(m_sim.Context()->GetPlaybackWndInfo(0)->m_pWnd),
                                 kWait_ms);
    }
    m_sim.ClosePage(m_page);
    m_sim.Stop();
}

void tst_PlaybackPageSim::init()
{
    m_page->Mosaiq()->SetShowWndNo(4);
    m_page->Mosaiq()->SetActiveWnd(0);
    m_page->slot_onActiveWnd(0);
    m_page->DevicePanel()->findChild<QRadioButton*>(QStringLiteral("rdoRecord"))->click();
}

void tst_PlaybackPageSim::cleanup()
{
    m_sim.Handle()->StopAll();
    QTRY_VERIFY_WITH_TIMEOUT(!DrawingChannel(), kWait_ms);
    for (int wndNo = 0; wndNo < CPlayBackWidget::WINDOW_COUNT; ++wndNo)
        QCOMPARE(m_sim.Context()->GetPlaybackWndInfo(wndNo)->m_nPlayState, int(PLAY_IDLE));
    m_boxes.clear();
    m_page->ResultsDialog()->hide();
    m_sim.Sdk().Control(QStringLiteral("refusesearch 1 1 off"));
}

QTreeWidgetItem* tst_PlaybackPageSim::ChannelItem(int channel) const
{
    return PlaybackPageSimRig::ChannelItem(m_page, m_devId, channel);
}

bool tst_PlaybackPageSim::CheckChannels(const QList<int>& channels)
{
    for (QTreeWidgetItem* item : m_page->DevicePanel()->CheckedItems())
        item->setCheckState(0, Qt::Unchecked);
    for (int channel : channels) {
        QTreeWidgetItem* const item = ChannelItem(channel);
        if (!item) {
            qWarning("channel %d of device %d is not in the tree", channel, m_devId);
            return false;
        }
        item->setCheckState(0, Qt::Checked);
    }
    const qsizetype checked = m_page->DevicePanel()->CheckedItems().size();
    if (checked != channels.size())
        qWarning("%lld items checked for %lld channels", qlonglong(checked), qlonglong(channels.size()));
    return checked == channels.size();
}

void tst_PlaybackPageSim::SetRange(const QDateTime& from, const QDateTime& to)
{
    PlaybackPageSimRig::SetRange(m_page, from, to);
}

void tst_PlaybackPageSim::Search()
{
    QVERIFY(m_sim.Search(m_page, kWait_ms));
}

CDecodeChannel* tst_PlaybackPageSim::DrawingChannel() const
{
    CDecodeChannel* const channel = m_sim.DecodePool()->GetChannel(CDecodeManager::PLAYBACK_CHANNEL_BASE);
    return channel->HasWindow(m_sim.Context()->GetPlaybackWndInfo(0)->m_pWnd) ? channel : nullptr;
}

QStringList tst_PlaybackPageSim::Opened() const
{
    QMutexLocker lock(&m_openedMutex);
    return m_opened;
}

void tst_PlaybackPageSim::failedSearchGoesOnToTheNextChannel()
{
    QCOMPARE(m_sim.Sdk().Control(QStringLiteral("refusesearch 1 1 on")), QStringLiteral("OK"));
    m_sim.Sdk().Control(QStringLiteral("searchclear 1"));
    QVERIFY(CheckChannels({1, 0}));
    SetRange(At(0, 0), At(23, 59, 59));

    Search();

    const QStringList expectedBoxes{QStringLiteral("127.0.0.1:2") + TranslateKey(QStringLiteral("PlayBack.Query Failed!"))};
    QVERIFY2(m_boxes == expectedBoxes, qPrintable(m_boxes.join(QStringLiteral(" | "))));
    // Channel 0 was searched after channel 1 failed, and its result is kept for it.
    const QStringList searches =
        m_sim.Sdk().Control(QStringLiteral("searches 1")).mid(3).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(searches.size() >= 2);
    QVERIFY(searches.first().startsWith(QStringLiteral("1:")));
    QVERIFY(searches.last().startsWith(QStringLiteral("0:")));
    const int queryId = m_page->DevicePanel()->GetConditionQueryId(1, true);
    VG_Record_Result_Info result;
    QCOMPARE(m_sim.Store()->GetQueryResult(queryId, &result), 0);
    QCOMPARE(result.nTotal, kRecordings);
    Query_Condition_t failed;
    QCOMPARE(m_sim.Store()->GetQueryCondition(m_page->DevicePanel()->GetConditionQueryId(0, true), &failed), -1);
}

void tst_PlaybackPageSim::emptyPictureSearch()
{
    m_page->DevicePanel()->findChild<QRadioButton*>(QStringLiteral("rdoPicture"))->click();
    QVERIFY(CheckChannels({0}));
    SetRange(At(23, 0), At(23, 59, 59));
    QSignalSpy cleared(m_page, &CPlayBackWidget::sig_ClearSearchResult);

    Search();

    QCOMPARE(m_boxes, QStringList{QStringLiteral("127.0.0.1:1") + TranslateKey(QStringLiteral("PlayBack.No Picture!"))});
    QCOMPARE(cleared.size(), 1);
    for (unsigned int colour : m_page->Timeline())
        QCOMPARE(colour, kNoRecording);
}

void tst_PlaybackPageSim::firstResultPlaysAndGoesOnToTheNextFile()
{
    QVERIFY(CheckChannels({0}));
    SetRange(At(0, 0), At(23, 59, 59));
    Search();
    QTableWidget* const table = m_page->ResultsDialog()->Table();
    QCOMPARE(table->rowCount(), kRecordings);
    QSignalSpy bar(m_page, &CPlayBackWidget::sig_wndPose);
    // Three 6 s files, so that a slow machine still has a file playing for the snapshot and clip.
    for (int row : {0, 1, 2})
        table->item(row, 0)->setCheckState(Qt::Checked);

    m_page->ResultsDialog()->PlayRecordFiles(-1);

    CPlayWndInfo* const wnd = m_sim.Context()->GetPlaybackWndInfo(0);
    QCOMPARE(wnd->m_nPlayState, int(PLAY_REMOTE));
    QVERIFY(m_page->findChild<QToolButton*>(QStringLiteral("m_playBtn"))->isChecked());
    const int serial = wnd->m_nSerial;
    DrawCounter::Reset();
    // The counter goes with the window's attachment to the decoder, which the next file renews:
    // on a slow machine the first 6 s file can end before a picture was counted.
    const auto countPictures = [this, wnd] {
        if (CDecodeChannel* const channel = DrawingChannel())
            channel->SetDrawBack(wnd->m_pWnd, std::make_unique<DrawBackPair>(DrawBackPair{&DrawCounter::OnDraw, 0}));
        return DrawCounter::Drawn(0) > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(countPictures(), kWait_ms);

    // A snapshot of the picture shown, and a clip of what follows.
    m_page->slot_BtnClicked(0, BTN_SNAPSHOT);
    const QStringList pictures = QDir(m_sim.Context()->m_strPicturePath).entryList(QDir::Files);
    QCOMPARE(pictures.size(), 1);
    QVERIFY(pictures.first().startsWith(QStringLiteral("sim_1_0CapTime_")));
    QVERIFY(StartsAsJpeg(m_sim.Context()->m_strPicturePath + QLatin1Char('/') + pictures.first()));
    m_page->slot_BtnClicked(0, BTN_LOCAL_RECORD);
    QVERIFY(wnd->m_bRecording);
    const QString clip = wnd->m_strClipPath;
    QVERIFY(QFileInfo(clip).fileName().contains(QStringLiteral("_Net_sim_1_0_StartTime_")));
    const int drawn = DrawCounter::Drawn(0);
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(0) >= drawn + 25, kWait_ms);
    // The clip starts at the next key frame the window receives, which on a busy machine can
    // come after those pictures were drawn from what was already received: it is stopped once
    // it holds pictures.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(clip).size() > 0, kWait_ms);
    m_page->slot_BtnClicked(0, BTN_LOCAL_RECORD);
    QVERIFY(!wnd->m_bRecording);
    QVERIFY(clip.endsWith(QStringLiteral(".mp4")));
    const MediaFileProbe probe = MediaFileProbe::Decode(clip);
    QVERIFY(probe.opened);
    QVERIFY(probe.pictures > 0);
    QCOMPARE(probe.width, 176);

    // The bar follows the file; the file's end starts the next one in the same window.
    const auto rose = [&bar] {
        for (int i = 0; i + 1 < bar.size(); ++i) {
            if (bar.at(i + 1).at(1).toULongLong() > bar.at(i).at(1).toULongLong())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rose(), kWait_ms);
    QVERIFY(m_page->findChild<QWidget*>(QStringLiteral("m_fileTypeWidget"))->findChild<QSlider*>()->value() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.Store()->GetPlayInfo(serial) && m_sim.Store()->GetPlayInfo(serial)->nIndex >= 1, kWait_ms);
    QCOMPARE(wnd->m_nSerial, serial);
    QCOMPARE(wnd->m_nPlayState, int(PLAY_REMOTE));
    // The last file's end leaves the window idle.
    QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nPlayState, int(PLAY_IDLE), kWait_ms);
}

void tst_PlaybackPageSim::timelineDoubleClickPlaysByTime()
{
    QVERIFY(CheckChannels({0}));
    SetRange(At(0, 0), At(23, 59, 59));
    Search();
    const std::vector<unsigned int>& timeline = m_page->Timeline();
    // Each kind in its own colour: timed green, motion orange, alarm blue, as the recordings
    // cycle through them.
    const unsigned int kinds[] = {0xFF00FF00u, 0xFFE78127u, 0xFF0000FFu};
    for (int i = 0; i < kRecordings; ++i) {
        QCOMPARE(timeline[size_t(i * kPeriod_s)], kinds[i % 3]);
        QCOMPARE(timeline[size_t(i * kPeriod_s + kPeriod_s / 2)], kNoRecording);
    }
    QCOMPARE(timeline[size_t(kRecordings * kPeriod_s + 1)], kNoRecording);

    short hour = 0, minute = 10, second = 1;
    m_page->Mosaiq()->SetTimerSliderPose(hour, minute, second);
    emit m_page->Mosaiq()->sig_TimerSliderdbClicked(0);

    CPlayWndInfo* const wnd = m_sim.Context()->GetPlaybackWndInfo(0);
    QCOMPARE(wnd->m_nPlayState, int(PLAY_REMOTE));
    QVERIFY(wnd->m_bByTime);
    QCOMPARE(m_page->Mosaiq()->PageWndCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(DrawingChannel(), kWait_ms);
    // The play button offers a pause while the window plays.
    QVERIFY(m_page->findChild<QToolButton*>(QStringLiteral("m_playBtn"))->isChecked());
    // The window keeps the day's picture for when it is active again.
    QVERIFY(wnd->Picture());
    const auto* colours = reinterpret_cast<const unsigned int*>(wnd->Picture());
    QVERIFY(colours[kPeriod_s] != kNoRecording);
    QCOMPARE(colours[kPeriod_s / 2], kNoRecording);

    // The recording plays at its own pace: 25 pictures a second are drawn into the window.
    DrawCounter::Reset();
    CDecodeChannel* const channel = DrawingChannel();
    QVERIFY(channel);
    channel->SetDrawBack(wnd->m_pWnd, std::make_unique<DrawBackPair>(DrawBackPair{&DrawCounter::OnDraw, 0}));
    QElapsedTimer playing;
    playing.start();
    QTRY_VERIFY_WITH_TIMEOUT(DrawCounter::Drawn(0) >= kByTimePictures, kWait_ms);
    qInfo("%d pictures drawn in %lld ms", DrawCounter::Drawn(0), playing.elapsed());
}

void tst_PlaybackPageSim::pictureRowOpensAJpeg()
{
    m_page->DevicePanel()->findChild<QRadioButton*>(QStringLiteral("rdoPicture"))->click();
    QVERIFY(CheckChannels({0}));
    SetRange(At(0, 0), At(23, 59, 59));
    Search();
    QCOMPARE(m_page->ResultsDialog()->Table()->rowCount(), kRecordings);
    const int listed = m_page->DownloadDialog()->ExportingTable()->rowCount();
    QSignalSpy progress(m_page->DownloadDialog(), &CDownloadDialog::sig_downLoadPose);
    const int openedBefore = Opened().size();

    // The row's button, as for any picture.
    QPushButton* const show = m_page->ResultsDialog()->Table()->cellWidget(1, 3)->findChild<QPushButton*>(QStringLiteral("btnPlay"));
    QVERIFY(show);
    show->click();

    QTRY_COMPARE_WITH_TIMEOUT(Opened().size(), openedBefore + 1, kWait_ms);
    const QString path = Opened().last();
    QVERIFY(path.startsWith(m_sim.Context()->m_strRemoteRecordPath));
    QVERIFY(StartsAsJpeg(path));
    QCOMPARE(m_page->DownloadDialog()->ExportingTable()->rowCount(), listed);
    QCOMPARE(progress.size(), 0);
    // A second picture gets a file of its own.
    m_page->ResultsDialog()->ShowPictureFiles(2);
    QTRY_COMPARE_WITH_TIMEOUT(Opened().size(), openedBefore + 2, kWait_ms);
    QVERIFY(Opened().last() != path);
    QVERIFY(StartsAsJpeg(Opened().last()));
}

QTEST_MAIN(tst_PlaybackPageSim)
#include "tst_playbackpagesim.moc"
