// Downloads end to end as the operator makes them: the playback page with the hub's login and
// playback modules, NySDK against the device simulator, recordings chosen in the search results
// or as a time range, and the download list. Every file a download leaves is judged by the
// ffmpeg programs, and a download whose device goes away says so and leaves only its part.

#include "CDataCenter.h"
#include "CDownloadDialog.h"
#include "CInitLanguage.h"
#include "CPlayBackWidget.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CSeachResultsDialog.h"
#include "DeviceStatus.h"
#include "OutsidePlayerVerdict.h"
#include "PlaybackPageSimRig.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_downloadfilessim {

namespace {

// Device 1 records H.264, device 2 H.265: on channel 0 three recordings of 4 s, one every 10
// minutes from midnight, each with a picture at its start.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "avc", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1,
     "main_stream": "176x144", "sub_stream": "176x144",
     "recordings": {"day": "2024-03-05", "count": 3, "length_s": 4, "period_s": 600, "types": [3],
                    "channels": [0], "pictures": true}},
    {"id": 2, "name": "hevc", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1,
     "main_stream": "176x144", "sub_stream": "176x144", "h265": true,
     "recordings": {"day": "2024-03-05", "count": 3, "length_s": 4, "period_s": 600, "types": [3],
                    "channels": [0], "pictures": true}}
  ]
})";

constexpr int kWait_ms = 30000;
// Shorter than the 30 s of silence after which any download counts as stalled: a lost device
// is said sooner.
constexpr int kGoneWait_ms = 20000;
constexpr double kRecordingLength_s = 4.0;
// Two pictures at 25 a second.
constexpr double kLengthTolerance_s = 0.08;
constexpr int kRaw = 0;
constexpr int kAvi = 1;
constexpr int kMp4 = 2;
constexpr int kHalf_permille = 500;

QDateTime At(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second));
}

} // namespace

class tst_DownloadFilesSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void downloadsAreWhatTheirNamesSay_data();
    void downloadsAreWhatTheirNamesSay();
    void lostDeviceFailsInWordsAndStartsAgain_data();
    void lostDeviceFailsInWordsAndStartsAgain();
    // Kills the simulator: the last test.
    void killedDeviceLeavesOnlyThePart();

private:
    // Searches channel 0 of the device for its recordings or pictures; false when the search
    // found nothing.
    bool Search(int devId, bool pictures);
    // Lists the search result of the row for download, as its row button does.
    void DownloadResult(int row);
    // Lists the device's channel 0 from start to end for download, as the clip dialog does.
    void DownloadRange(int devId, const QDateTime& start, const QDateTime& end);
    // Lists the device's first recording for download, by file or by time.
    void DownloadFirstRecording(int devId, bool byTime);
    QStringList FilesInDownloadFolder() const;
    QString StatusText(int row) const;
    int Progress(int row) const;
    const Download_Info_t* ItemOfRow(const QTableWidget* table, int row) const;

    PlaybackPageSimRig m_sim;
    CPlayBackWidget* m_page = nullptr;
    QMap<int, int> m_devIds; // simulator device -> store id
};

void tst_DownloadFilesSim::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig, [](const QString&) {}));
    m_page = m_sim.OpenPage(PlaybackPageSimRig::Seams([](QDialog*) { return 0; }));
    QVERIFY(m_page);
    for (int simDevice : {1, 2}) {
        const int devId = m_sim.AddDevice(simDevice == 1 ? "avc" : "hevc", simDevice, "good");
        QVERIFY(devId != 0);
        m_devIds.insert(simDevice, devId);
        QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(devId), int(DEVICE_LOGGED_IN), kWait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(PlaybackPageSimRig::ChannelItem(m_page, devId, 0), kWait_ms);
    }
}

void tst_DownloadFilesSim::cleanupTestCase()
{
    if (m_page)
        m_sim.Handle()->StopAll();
    m_sim.ClosePage(m_page);
    m_sim.Stop();
}

void tst_DownloadFilesSim::init()
{
    QDir(m_sim.Context()->m_strRemoteRecordPath).removeRecursively();
}

void tst_DownloadFilesSim::cleanup()
{
    // Every row goes, so that the next test's download is the only one.
    CDownloadDialog* const list = m_page->DownloadDialog();
    for (QTableWidget* table : {list->ExportingTable(), list->ExportedTable()}) {
        for (int row = 0; row < table->rowCount(); ++row)
            table->item(row, 0)->setCheckState(Qt::Checked);
    }
    // A running row would be asked about; paused first, none runs.
    list->btnPause1_click();
    list->btnDelete1_click();
    list->findChild<QTabWidget*>()->setCurrentIndex(CDownloadDialog::EXPORTED_TAB);
    list->btnDelete1_click();
    list->findChild<QTabWidget*>()->setCurrentIndex(CDownloadDialog::EXPORTING_TAB);
}

bool tst_DownloadFilesSim::Search(int devId, bool pictures)
{
    CPlaybackMenuwnd* const panel = m_page->DevicePanel();
    panel->findChild<QRadioButton*>(pictures ? QStringLiteral("rdoPicture") : QStringLiteral("rdoRecord"))->click();
    for (QTreeWidgetItem* item : panel->CheckedItems())
        item->setCheckState(0, Qt::Unchecked);
    PlaybackPageSimRig::ChannelItem(m_page, devId, 0)->setCheckState(0, Qt::Checked);
    PlaybackPageSimRig::SetRange(m_page, At(0, 0), At(23, 59, 59));
    return m_sim.Search(m_page, kWait_ms) && m_page->ResultsDialog()->Table()->rowCount() > 0;
}

void tst_DownloadFilesSim::DownloadResult(int row)
{
    m_page->ResultsDialog()->Table()->cellWidget(row, 3)->findChild<QPushButton*>(QStringLiteral("btnDownload"))->click();
}

void tst_DownloadFilesSim::DownloadRange(int devId, const QDateTime& start, const QDateTime& end)
{
    Record_File_Info_t entry;
    entry.lDevID = devId;
    entry.nChannel = 0;
    entry.tBegin = int32_t(start.toSecsSinceEpoch());
    entry.tEnd = int32_t(end.toSecsSinceEpoch());
    auto* item = new Download_Info_t;
    item->bFromRecords = 1;
    item->records.push_back(entry);
    item->lDevID = devId;
    item->nChannel = 0;
    item->tBegin = entry.tBegin;
    item->tEnd = entry.tEnd;
    item->nSize = 0;
    item->nDownMode = PLAYBACK_MODE_DOWNLOAD_TIME;
    QVERIFY(m_page->AddDownload(item));
}

void tst_DownloadFilesSim::DownloadFirstRecording(int devId, bool byTime)
{
    if (byTime) {
        DownloadRange(devId, At(0, 0), At(0, 0, int(kRecordingLength_s)));
        return;
    }
    QVERIFY(Search(devId, false));
    DownloadResult(0);
}

QStringList tst_DownloadFilesSim::FilesInDownloadFolder() const
{
    return QDir(m_sim.Context()->m_strRemoteRecordPath).entryList(QDir::Files, QDir::Name);
}

QString tst_DownloadFilesSim::StatusText(int row) const
{
    const QTableWidgetItem* status = m_page->DownloadDialog()->ExportingTable()->item(row, CDownloadDialog::STATUS_COLUMN);
    return status ? status->text() : QString();
}

int tst_DownloadFilesSim::Progress(int row) const
{
    const QTableWidget* table = m_page->DownloadDialog()->ExportingTable();
    const QWidget* cell = row < table->rowCount() ? table->cellWidget(row, CDownloadDialog::STATUS_COLUMN) : nullptr;
    const QProgressBar* bar = cell ? cell->findChild<QProgressBar*>() : nullptr;
    return bar ? bar->value() : -1;
}

const Download_Info_t* tst_DownloadFilesSim::ItemOfRow(const QTableWidget* table, int row) const
{
    const QTableWidgetItem* first = row < table->rowCount() ? table->item(row, 0) : nullptr;
    return first ? m_page->DownloadDialog()->Item(first->data(CDownloadDialog::ROLE_DOWNLOAD_ID).toInt()) : nullptr;
}

void tst_DownloadFilesSim::downloadsAreWhatTheirNamesSay_data()
{
    QTest::addColumn<int>("simDevice");
    QTest::addColumn<int>("recordType");
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("codec");
    const QString mp4 = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
    for (bool byTime : {false, true}) {
        const char* how = byTime ? "by time" : "by file";
        QTest::addRow("H.264 raw %s", how) << 1 << kRaw << byTime << ".h264" << "h264" << "h264";
        QTest::addRow("H.264 AVI %s", how) << 1 << kAvi << byTime << ".avi" << "avi" << "h264";
        QTest::addRow("H.264 MP4 %s", how) << 1 << kMp4 << byTime << ".mp4" << mp4 << "h264";
        QTest::addRow("H.265 raw %s", how) << 2 << kRaw << byTime << ".h265" << "hevc" << "hevc";
        QTest::addRow("H.265 AVI %s", how) << 2 << kAvi << byTime << ".avi" << "avi" << "hevc";
        QTest::addRow("H.265 MP4 %s", how) << 2 << kMp4 << byTime << ".mp4" << mp4 << "hevc";
    }
    // A picture stays the JPEG the device sent, whatever the record format.
    QTest::addRow("picture") << 1 << kMp4 << false << ".jpg" << "image2" << "mjpeg";
}

void tst_DownloadFilesSim::downloadsAreWhatTheirNamesSay()
{
    QFETCH(int, simDevice);
    QFETCH(int, recordType);
    QFETCH(bool, byTime);
    QFETCH(QString, extension);
    QFETCH(QString, format);
    QFETCH(QString, codec);
    m_sim.Context()->m_nRecordType = recordType;
    const bool picture = extension == QLatin1String(".jpg");
    if (picture) {
        QVERIFY(Search(m_devIds.value(simDevice), true));
        DownloadResult(0);
    } else {
        DownloadFirstRecording(m_devIds.value(simDevice), byTime);
    }
    const QTableWidget* done = m_page->DownloadDialog()->ExportedTable();
    QTRY_COMPARE_WITH_TIMEOUT(done->rowCount(), 1, kWait_ms);

    const Download_Info_t* item = ItemOfRow(done, 0);
    QVERIFY(item);
    const QString path = item->strFilePath;
    QVERIFY2(path.endsWith(extension), qPrintable(path));
    // The finished file alone: no part, nothing half-written beside it.
    QCOMPARE(FilesInDownloadFolder(), QStringList{QFileInfo(path).fileName()});
    const OutsidePlayerVerdict verdict = OutsidePlayerVerdict::Of(path);
    QVERIFY2(verdict.Accepted(), qPrintable(verdict.errors));
    QCOMPARE(verdict.format, format);
    QCOMPARE(verdict.codec, codec);
    QCOMPARE(verdict.width, 176);
    // A container lasts as long as the recording: 25 pictures a second.
    if (recordType != kRaw && !picture)
        QVERIFY2(qAbs(verdict.duration_s - kRecordingLength_s) <= kLengthTolerance_s,
                 qPrintable(QString::number(verdict.duration_s)));
}

void tst_DownloadFilesSim::lostDeviceFailsInWordsAndStartsAgain_data()
{
    QTest::addColumn<bool>("byTime");
    QTest::newRow("by file") << false;
    QTest::newRow("by time") << true;
}

void tst_DownloadFilesSim::lostDeviceFailsInWordsAndStartsAgain()
{
    QFETCH(bool, byTime);
    m_sim.Context()->m_nRecordType = kMp4;
    const int devId = m_devIds.value(1);
    QCOMPARE(m_sim.Sdk().Control(QStringLiteral("stalldownload 1 0 50")), QStringLiteral("OK"));
    DownloadFirstRecording(devId, byTime);
    QTRY_VERIFY_WITH_TIMEOUT(Progress(0) >= kHalf_permille - 10, kWait_ms);
    const QString target = ItemOfRow(m_page->DownloadDialog()->ExportingTable(), 0)->strFilePath;
    const QString name = QFileInfo(target).fileName();
    // Half a recording is no recording: only its part is there.
    QCOMPARE(FilesInDownloadFolder(), QStringList{name + QStringLiteral(".part")});

    // Every connection of the device drops, the download's too.
    QCOMPARE(m_sim.Sdk().Control(QStringLiteral("drop 1")), QStringLiteral("OK"));
    const QString gone = TranslateKey(QStringLiteral("PlayBack.The device went offline"));
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(0), gone, kGoneWait_ms);
    QCOMPARE(ItemOfRow(m_page->DownloadDialog()->ExportingTable(), 0)->nState, int(DOWNLOAD_FAILED));
    QCOMPARE(FilesInDownloadFolder(), QStringList{name + QStringLiteral(".part")});

    // Back again, the operator starts it anew and it finishes under its name.
    QCOMPARE(m_sim.Sdk().Control(QStringLiteral("stalldownload 1 0 off")), QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(devId), int(DEVICE_LOGGED_IN), kWait_ms);
    CDownloadDialog* const list = m_page->DownloadDialog();
    list->ExportingTable()->item(0, 0)->setCheckState(Qt::Checked);
    list->btnStart1_click();
    QTRY_COMPARE_WITH_TIMEOUT(list->ExportedTable()->rowCount(), 1, kWait_ms);
    QCOMPARE(FilesInDownloadFolder(), QStringList{name});
    QVERIFY(OutsidePlayerVerdict::Of(target).Accepted());
}

void tst_DownloadFilesSim::killedDeviceLeavesOnlyThePart()
{
    m_sim.Context()->m_nRecordType = kAvi;
    QCOMPARE(m_sim.Sdk().Control(QStringLiteral("stalldownload 2 0 50")), QStringLiteral("OK"));
    DownloadFirstRecording(m_devIds.value(2), false);
    QTRY_VERIFY_WITH_TIMEOUT(Progress(0) >= kHalf_permille - 10, kWait_ms);
    const QString name = QFileInfo(ItemOfRow(m_page->DownloadDialog()->ExportingTable(), 0)->strFilePath).fileName();

    m_sim.Sdk().Sim().Kill();

    QTRY_COMPARE_WITH_TIMEOUT(StatusText(0), TranslateKey(QStringLiteral("PlayBack.The device went offline")),
                              kGoneWait_ms);
    QVERIFY(m_page->DownloadDialog()->ExportingTable()->cellWidget(0, 5)->findChild<QPushButton*>(QStringLiteral("btnPause"))->isChecked());
    QCOMPARE(FilesInDownloadFolder(), QStringList{name + QStringLiteral(".part")});
}

QTEST_MAIN(tst_DownloadFilesSim)
} // namespace tst_downloadfilessim
#include "tst_downloadfilessim.moc"
