// Microphone capture on Qt's audio input, opened and closed from a worker thread.

#include "CAudioCollection.h"
#include "G711Reference.h"
#include "QMyIODevice.h"
#include "TalkRig.h"

#include <QMutex>
#include <QThread>
#include <QtTest>

namespace {

constexpr int kWait_ms = 10000;
// 8000 mono samples of 2 bytes each.
constexpr int kOneSecond_bytes = 16000;

// The callback appends while the test polls the size, so both take the mutex.
struct Captured
{
    QMutex mutex;
    QByteArray pcm;
};

void OnCaptured(QMyIODevice*, const char* data, int length, void* user)
{
    auto* const captured = static_cast<Captured*>(user);
    QMutexLocker lock(&captured->mutex);
    captured->pcm.append(data, length);
}

// Runs the call on a thread of its own while this thread serves the capture object's signals.
template <typename Call>
void OnWorkerThread(Call call)
{
    std::unique_ptr<QThread> worker(QThread::create(call));
    worker->start();
    // The macro keeps serving this thread's events between checks; a plain wait() from the start
    // would block whatever the worker needs from this thread.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), kWait_ms);
    worker->wait();
}

} // namespace

class tst_AudioCollection : public QObject
{
    Q_OBJECT
private slots:
    void capturesTheDefaultInputOnce();
};

void tst_AudioCollection::capturesTheDefaultInputOnce()
{
    QString reason;
    if (!TalkRig::HasTestSineSource(&reason))
        QSKIP(qPrintable(reason));
    CAudioCollection* const collection = CAudioCollection::GetInstance();
    QCOMPARE(CAudioCollection::GetInstance(), collection);
    Captured captured;
    Captured other;
    // Both start as the opposite of what is expected, so a call that never ran cannot pass.
    bool first = false;
    bool second = true;
    OnWorkerThread([&] {
        // The target's address travels as a long and comes back to OnCaptured as its user pointer.
        first = collection->OpenAudioRecord(reinterpret_cast<void*>(&OnCaptured), 16, 8000, 960, 0,
                                            reinterpret_cast<long>(&captured));
        second = collection->OpenAudioRecord(reinterpret_cast<void*>(&OnCaptured), 16, 8000, 960, 0,
                                             reinterpret_cast<long>(&other));
    });
    QVERIFY(first);
    QVERIFY(!second); // the running capture stays
    QVERIFY(collection->IsOpen());
    // The lambda is evaluated anew at each poll and holds the lock only for the size check, so the
    // callback can append in between.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QMutexLocker lock(&captured.mutex);
            return captured.pcm.size() >= kOneSecond_bytes;
        }(),
        kWait_ms);
    OnWorkerThread([&] {
        bool unused = false;
        collection->CloseAudioRecord(&unused);
    });
    QVERIFY(!collection->IsOpen());
    CAudioCollection::ReleaseInstance();

    // The refused open must not have delivered anything to its own target. The capture is closed
    // by now, so the buffers are read without the mutex.
    QVERIFY(other.pcm.isEmpty());
    std::vector<int16_t> samples(kOneSecond_bytes / 2);
    std::memcpy(samples.data(), captured.pcm.constData(), kOneSecond_bytes);
    const int peak_hz = G711Reference::PeakFrequency_hz(samples);
    // Peaks from 430 to 450 Hz pass.
    QVERIFY2(qAbs(peak_hz - 440) <= 10, qPrintable(QStringLiteral("peak at %1 Hz").arg(peak_hz)));
}

QTEST_MAIN(tst_AudioCollection)
#include "tst_audiocollection.moc"
