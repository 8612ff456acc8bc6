/*
 * Checks that QMyIODevice hands written bytes to a callback and keeps none of them for reading.
 * Each test opens a device, sets Collect with a Sink as user value and writes; the results are
 * compared right after the write, so delivery has to happen within the call.
 */
#include "QMyIODevice.h"

#include <QtTest>

namespace {

struct Sink
{
    QMyIODevice* device = nullptr;
    QByteArray data;
    int calls = 0;
};

void Collect(QMyIODevice* device, const char* data, int length, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    sink->device = device;
    sink->data.append(data, length);
    ++sink->calls;
}

} // namespace

class tst_MyIODevice : public QObject
{
    Q_OBJECT
private slots:
    void writeIsAcceptedWhole_data();
    void writeIsAcceptedWhole();
    void clearedSinkReceivesNothing();
    void readGivesNothing();
};

// Delivery needs both the callback and the user value; with either one null the bytes are dropped.
void tst_MyIODevice::writeIsAcceptedWhole_data()
{
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<bool>("withUser");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("callback and user value") << true << true << true;
    QTest::newRow("no callback") << false << true << false;
    QTest::newRow("no user value") << true << false << false;
}

void tst_MyIODevice::writeIsAcceptedWhole()
{
    QFETCH(bool, withCallback);
    QFETCH(bool, withUser);
    QFETCH(bool, delivered);
    Sink sink;
    QMyIODevice device;
    QVERIFY(device.open(QIODevice::ReadWrite | QIODevice::Truncate));
    device.SetCallback(withCallback ? Collect : nullptr, withUser ? &sink : nullptr);

    const QByteArray pcm(320, '\x11'); // 20 ms of 8 kHz 16-bit mono
    // The full length is reported even when nobody takes the data, so a writer does not see a
    // short write or an error.
    QCOMPARE(device.write(pcm), qint64(pcm.size()));
    QCOMPARE(sink.calls, delivered ? 1 : 0);
    if (delivered) {
        QCOMPARE(sink.data, pcm);
        QCOMPARE(sink.device, &device);
    }
    device.close();
    QVERIFY(!device.isOpen());
}

void tst_MyIODevice::clearedSinkReceivesNothing()
{
    Sink sink;
    QMyIODevice device;
    QVERIFY(device.open(QIODevice::ReadWrite | QIODevice::Truncate));
    device.SetCallback(Collect, &sink);
    device.write("ab", 2);
    // Clearing works on an open device: "cd" is still accepted but must not be added to the "ab"
    // already collected.
    device.SetCallback(nullptr, nullptr);
    QCOMPARE(device.write("cd", 2), qint64(2));
    QCOMPARE(sink.data, QByteArray("ab"));
}

void tst_MyIODevice::readGivesNothing()
{
    Sink sink;
    QMyIODevice device;
    QVERIFY(device.open(QIODevice::ReadWrite | QIODevice::Truncate));
    device.SetCallback(Collect, &sink);
    device.write("written", 7);
    char buffer[16] = {};
    // Zero and not -1: the open device reports no data rather than an error, although 7 bytes were
    // just written.
    QCOMPARE(device.read(buffer, sizeof buffer), qint64(0));
    QCOMPARE(device.bytesAvailable(), qint64(0));
}

QTEST_GUILESS_MAIN(tst_MyIODevice)
#include "tst_myiodevice.moc"
