// Snapshots and local recordings of a live window on a throw-away store: the picture's name and
// folder, the capture request, and the recording toggle with its two refusals.

#include "CDeviceHandle.h"
#include "CInformation.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "CaptureFileNames.h"
#include "ModalAnswer.h"
#include "OrgTreeFixture.h"
#include "RealPlayMessages.h"
#include "RecordingMainWindowCalls.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Drives a real CLiveViewWidget against a store and a temporary folder made anew for each test
// function or data row. A test opens a channel through CDeviceHandle, then asks the page for a
// picture path, presses a window button or runs a menu entry. What the page posts is read back
// from the call recorder, and the checks stop at that message. Where posts are counted, the
// recorder is cleared after the channel is opened, so that messages from the opening are not taken
// for the action's.
class tst_LiveWindowCapture : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void snapshotName_data();
    void snapshotName();
    void secondSnapshotInOneSecond();
    void missingFolderIsCreated();
    void noSnapshotOfAnIdleWindow();
    void snapshotButtonAsksTheLogic();
    void recordMenuStartsARecording();
    void refusedRecording_data();
    void refusedRecording();

private:
    // A window of page 0 playing a channel of a fresh device.
    int PlayInWindow(int window, const char* name, int channel);
    std::vector<Inner_Msg_t> Posted(int msgId) const;

    std::unique_ptr<OrgTreeFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
    std::unique_ptr<QTemporaryDir> m_files;
};

// The two folders are only named here, not created, so a test that writes a picture depends on the
// page to make its folder. Picture type 0 goes with the ".jpg" rows; a test that wants ".bmp" sets
// 1.
void tst_LiveWindowCapture::init()
{
    m_store = std::make_unique<OrgTreeFixture>();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
    m_files = std::make_unique<QTemporaryDir>();
    m_store->Context()->m_strPicturePath = m_files->path() + QStringLiteral("/pictures");
    m_store->Context()->m_strHandleRecordPath = m_files->path() + QStringLiteral("/records");
    m_store->Context()->m_nPictureType = 0;
}

void tst_LiveWindowCapture::cleanup()
{
    // The device handle is a singleton and would carry its open channels into the next test. It
    // goes first, while the store and the recorder still exist.
    CDeviceHandle::ReleaseInstance();
    m_calls.reset();
    m_store.reset();
    m_files.reset();
}

// Returns the new device's id, for comparison with the posted messages.
int tst_LiveWindowCapture::PlayInWindow(int window, const char* name, int channel)
{
    const int devId = m_store->AddDevice(name, 0, {1, 4, 0, 0, 0, 0, 0, true});
    CDeviceHandle::GetInstance()->OpenRealPlay(devId, channel, 1, window, 1, 1, 0, 0, 0, 0);
    // RunWindowMenu takes no window number, so the menu tests need the played window to be the
    // active one.
    m_store->Context()->m_nActiveLiveWnd[0] = window;
    return devId;
}

// Copies the matching messages in the order they were posted, so the result stays valid after the
// recorder is cleared.
std::vector<Inner_Msg_t> tst_LiveWindowCapture::Posted(int msgId) const
{
    std::vector<Inner_Msg_t> found;
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId == msgId)
            found.push_back(message);
    }
    return found;
}

void tst_LiveWindowCapture::snapshotName_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<int>("pictureFormat");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("extension");
    const QString channel = TranslateKey(QStringLiteral("LiveView.Channel"));
    // Names count channels from 1: the test plays channel 1, and the name says "_2-".
    QTest::newRow("named device, JPEG") << QByteArray("Gate") << 0 << "Gate_" + channel + "_2-" << ".jpg";
    QTest::newRow("no name: the address, BMP") << QByteArray() << 1 << "127.0.0.1_" + channel + "_2-" << ".bmp";
    // The four characters "/../" each become an underscore, so "a/../b" gives "a____b" and the
    // file stays in the picture folder.
    QTest::newRow("a name that climbs out") << QByteArray("a/../b") << 0 << "a____b_" + channel + "_2-" << ".jpg";
}

void tst_LiveWindowCapture::snapshotName()
{
    QFETCH(QByteArray, device);
    QFETCH(int, pictureFormat);
    QFETCH(QString, start);
    QFETCH(QString, extension);
    m_store->Context()->m_nPictureType = pictureFormat;
    CLiveViewWidget page(0);
    PlayInWindow(2, device.constData(), 1);

    // The name holds the second at which it was made. Stamps are taken on both sides of the call,
    // and either is accepted, since the clock may turn in between.
    const QString before = FileTimeStamp(QDateTime::currentSecsSinceEpoch());
    const CLiveViewWidget::SnapshotTarget target = page.MakeSnapshotPath(2);
    const QString after = FileTimeStamp(QDateTime::currentSecsSinceEpoch());

    QCOMPARE(target.pictureFormat, pictureFormat);
    const QFileInfo file(target.path);
    QCOMPARE(file.absolutePath(), QDir(m_store->Context()->m_strPicturePath).absolutePath());
    const QString name = file.fileName();
    QVERIFY2(name == start + before + extension || name == start + after + extension, qPrintable(name));
    QVERIFY(!name.contains(QStringLiteral("..")));
}

void tst_LiveWindowCapture::secondSnapshotInOneSecond()
{
    CLiveViewWidget page(0);
    PlayInWindow(0, "Gate", 0);
    // The clock may turn between two names; a name is taken again until both fall in one second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString first = page.MakeSnapshotPath(0).path;
        QFile taken(first);
        // The name only counts as taken once a file of that name exists. QFile creates no folders,
        // so this also needs MakeSnapshotPath to have made the picture folder.
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        const QString second = page.MakeSnapshotPath(0).path;
        QVERIFY(second != first);
        // Cutting four characters removes the extension, so "x.jpg" must be followed by "x_2.jpg".
        // If the second turned, the new name has a new stamp instead and the loop tries again.
        if (second.chopped(4) == first.chopped(4) + QStringLiteral("_2"))
            return;
    }
    QFAIL("the second name of a second never carried \"_2\"");
}

void tst_LiveWindowCapture::missingFolderIsCreated()
{
    // Three levels are missing at once, so making only the last folder would not be enough.
    m_store->Context()->m_strPicturePath = m_files->path() + QStringLiteral("/a/b/c");
    CLiveViewWidget page(0);
    PlayInWindow(0, "Gate", 0);
    QVERIFY(!page.MakeSnapshotPath(0).path.isEmpty());
    QVERIFY(QFileInfo(m_files->path() + QStringLiteral("/a/b/c")).isDir());
}

void tst_LiveWindowCapture::noSnapshotOfAnIdleWindow()
{
    CLiveViewWidget page(0);
    PlayInWindow(0, "Gate", 0);
    // Window 0 plays and window 1 does not: the path depends on the window asked for, not on the
    // page having some live channel.
    QVERIFY(page.MakeSnapshotPath(1).path.isEmpty());
    m_calls->Clear();
    page.slot_OnWndBtnClick(1, BTN_SNAPSHOT);
    QVERIFY(Posted(MSG_REALPLAY_CAPTURE).empty());
    // A window whose device left the store is not captured either.
    m_store->Store()->DeleteDevice(m_store->Context()->GetLiveWndInfo(0, 0)->m_nDevId);
    QVERIFY(page.MakeSnapshotPath(0).path.isEmpty());
}

void tst_LiveWindowCapture::snapshotButtonAsksTheLogic()
{
    m_store->Context()->m_nPictureType = 1;
    CLiveViewWidget page(1);
    const int devId = m_store->AddDevice("Gate", 0, {1, 4, 0, 0, 0, 0, 0, true});
    // Opened directly because PlayInWindow serves page 0 only. The global window number is page *
    // 1000 + window, so window 4 of page 1 is 1004.
    CDeviceHandle::GetInstance()->OpenRealPlay(devId, 3, 1, 1004, 1, 1, 0, 0, 0, 0);
    m_calls->Clear();
    // The slot takes the number within the page, 4, not 1004.
    page.slot_OnWndBtnClick(4, BTN_SNAPSHOT);
    const std::vector<Inner_Msg_t> captures = Posted(MSG_REALPLAY_CAPTURE);
    QCOMPARE(int(captures.size()), 1);
    const RealPlayCaptureMsg capture = ReadMsg<RealPlayCaptureMsg>(captures.front());
    QCOMPARE(capture.deviceId, devId);
    QCOMPARE(capture.channel, 3);
    QCOMPARE(capture.captureKind, kUserCaptureKind);
    QCOMPARE(capture.pictureFormat, 1);
    QVERIFY(QString::fromUtf8(captures.front().szText1).endsWith(QStringLiteral(".bmp")));
}

void tst_LiveWindowCapture::recordMenuStartsARecording()
{
    // A result of 0 lets the recording start. The replaced check keeps the test independent of the
    // space on the machine's disk.
    CDeviceHandle::GetInstance()->SetFreeSpaceCheck([](const QString&, int) { return 0; });
    CLiveViewWidget page(0);
    const int devId = PlayInWindow(1, "Gate", 2);
    // Must exist before the menu runs, so that a box raised by it is counted.
    MessageBoxAnswer boxes;
    m_calls->Clear();
    page.RunWindowMenu(6);
    QVERIFY(page.Grid()->btncheck(1, BTN_LOCAL_RECORD));
    std::vector<Inner_Msg_t> starts = Posted(MSG_REALPLAY_START_RECORD);
    QCOMPARE(int(starts.size()), 1);
    QCOMPARE(ReadMsg<RealPlayRecordMsg>(starts.front()).deviceId, devId);
    QCOMPARE(ReadMsg<RealPlayRecordMsg>(starts.front()).channel, 2);
    QCOMPARE(boxes.Count(), 0);
}

// Both refusals are tried by both routes, because the button arrives already checked and the menu
// does not.
void tst_LiveWindowCapture::refusedRecording_data()
{
    QTest::addColumn<bool>("folderSet");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QString>("text");
    const QString noFolder = TranslateKey(QStringLiteral("LiveView.The directory is not exist!"));
    const QString noSpace = TranslateKey(QStringLiteral("LiveView.There is no enough disk space!"));
    QTest::newRow("no folder, button") << false << false << noFolder;
    QTest::newRow("no folder, menu") << false << true << noFolder;
    QTest::newRow("full disk, button") << true << false << noSpace;
    QTest::newRow("full disk, menu") << true << true << noSpace;
}

void tst_LiveWindowCapture::refusedRecording()
{
    QFETCH(bool, folderSet);
    QFETCH(bool, byMenu);
    QFETCH(QString, text);
    if (!folderSet)
        m_store->Context()->m_strHandleRecordPath.clear();
    m_store->Context()->m_bIsCover = false;
    // The disk is reported full in the rows without a folder too. They still expect the folder's
    // text, so the folder has to be checked before the space.
    CDeviceHandle::GetInstance()->SetFreeSpaceCheck([](const QString&, int) { return -2; });
    CLiveViewWidget page(0);
    PlayInWindow(3, "Gate", 0);
    MessageBoxAnswer boxes;
    m_calls->Clear();
    if (byMenu) {
        page.RunWindowMenu(6);
    } else {
        // The grid's record button checks itself before it reports the click.
        page.Grid()->setBtnCheck(3, BTN_LOCAL_RECORD);
        // Without this the last check could pass on a button that had never been down.
        QVERIFY(page.Grid()->btncheck(3, BTN_LOCAL_RECORD));
        page.slot_OnWndBtnClick(3, BTN_LOCAL_RECORD);
    }
    // Comparing the whole list also proves that a single box was shown.
    QCOMPARE(boxes.texts, QStringList{text});
    QVERIFY(Posted(MSG_REALPLAY_START_RECORD).empty());
    QVERIFY(!page.Grid()->btncheck(3, BTN_LOCAL_RECORD));
}

QTEST_MAIN(tst_LiveWindowCapture)
#include "tst_livewindowcapture.moc"
