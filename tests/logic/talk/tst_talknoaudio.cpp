// Without an audio server: capture is refused and a talk request is answered with an error at
// once instead of waiting for a microphone.

#include "CAudioCollection.h"
#include "CTalkSession.h"
#include "HubTestClient.h"
#include "QMyIODevice.h"
#include "TalkRig.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

constexpr int kWait_ms = 10000;

// Only its address is used: the open below needs a callback to carry, and the test expects that
// open to fail before any sound arrives.
void OnCaptured(QMyIODevice*, const char*, int, void*)
{
}

} // namespace

class tst_TalkNoAudio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void thereIsNoInput();
    void captureIsRefused();
    void talkIsAnsweredMinusThree();

private:
    TalkRig m_rig;
};

void tst_TalkNoAudio::initTestCase()
{
    QVERIFY2(m_rig.Start(1), qPrintable(m_rig.Error()));
}

void tst_TalkNoAudio::thereIsNoInput()
{
    QVERIFY(QMediaDevices::defaultAudioInput().isNull());
}

void tst_TalkNoAudio::captureIsRefused()
{
    CAudioCollection* const collection = CAudioCollection::GetInstance();
    // Starts as true so that only the call's own result can turn it false. The worker writes it,
    // and the test reads it after the thread has finished.
    bool opened = true;
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { opened = collection->OpenAudioRecord(reinterpret_cast<void*>(&OnCaptured), 16, 8000, 960, 0, 1); }));
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), kWait_ms);
    QVERIFY(!opened);
    QVERIFY(!collection->IsOpen());
    CAudioCollection::ReleaseInstance();
}

void tst_TalkNoAudio::talkIsAnsweredMinusThree()
{
    CTalkSession session(&m_rig.SdkManager(), &m_rig.DecodeManager());
    session.SetDeviceId(m_rig.DeviceId(1));
    // The session is tried directly first, then through the talk module's message handling. The
    // talk count of device 1 must still be 0 afterwards, so neither way left a talk open there.
    QVERIFY(!session.Start());
    HubTestClient hub(m_rig.TalkModule());
    QCOMPARE(hub.Request(TalkRig::TalkMessage(MSG_TALK_START, m_rig.DeviceId(1))).nResult, -3);
    QCOMPARE(m_rig.SessionValue(1, QStringLiteral("talks")), 0);
}

// The audio server is pointed at a socket nobody listens on, before Qt looks for one.
int main(int argc, char** argv)
{
    // Declared before the application, so the directory and its config file outlive it. Turning
    // autospawn off keeps the PulseAudio client library from starting a server of its own when the
    // socket does not answer.
    QTemporaryDir nowhere;
    const QString clientConfig = nowhere.filePath(QStringLiteral("client.conf"));
    QFile config(clientConfig);
    if (!config.open(QIODevice::WriteOnly) || config.write("autospawn = no\n") <= 0)
        return 1;
    config.close();
    qputenv("PULSE_CLIENTCONFIG", clientConfig.toLocal8Bit());
    qputenv("PULSE_SERVER", "unix:" + nowhere.filePath(QStringLiteral("no-server")).toLocal8Bit());
    QApplication app(argc, argv);
    tst_TalkNoAudio test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_talknoaudio.moc"
