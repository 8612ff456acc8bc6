/*
 * Feeds four encoded test streams, each with its own picture size and length, to ports 0, 63, 99
 * and 100 and checks what a probe per port received. Drive opens, starts and fills a port but
 * leaves it playing, so the tests stop and close the ports they drove. Picture counts are polled
 * for up to 20 seconds, since accepted input may still be waiting to be decoded.
 */
#include "NyTestStream.h"
#include "PlayApi.h"
#include "PlaySdkProbe.h"

#include <QtTest>

#include <thread>

// Ports are independent streams: several threads each drive their own port at the same time
// and every port hands out only its own pictures.
class tst_playsdkports : public QObject
{
    Q_OBJECT

private slots:
    void portsDecodeIndependentlyFromSeveralThreads();
    void closingOnePortLeavesTheOthersRunning();
};

namespace {

struct PortRun
{
    int port = 0;
    NyTestStreamSpec spec;
    std::vector<uint8_t> bytes;
    PlaySdkProbe probe;
    // Kept for the test to check later: a failing QVERIFY inside Drive would only return from
    // Drive.
    bool opened = false;
};

// Opens the port, feeds the stream in pieces, and leaves it playing.
void Drive(PortRun& run)
{
    run.probe.SetExpectedPort(run.port);
    run.opened = PlayApi_OpenStreamEx(run.port, 7680000, 0, &PlaySdkProbe::OnPicture, true, &run.probe) &&
                 PlayApi_StartPlay(run.port, 0);
    // A port that failed to open gets no data, as the retry below would never end.
    for (size_t offset = 0; run.opened && offset < run.bytes.size();) {
        const int length = int(std::min<size_t>(3000, run.bytes.size() - offset));
        if (PlayApi_InputData(run.port, run.bytes.data() + offset, length, 0))
            offset += size_t(length);
        else
            std::this_thread::yield();
    }
}

// Runs are held by pointer so that a probe's address, given to its port, survives growth of the
// vector.
std::vector<std::unique_ptr<PortRun>> MakeRuns()
{
    const int ports[] = {0, 63, 99, 100};
    const QSize sizes[] = {{160, 120}, {320, 240}, {176, 144}, {352, 288}};
    std::vector<std::unique_ptr<PortRun>> runs;
    for (int i = 0; i < 4; ++i) {
        auto run = std::make_unique<PortRun>();
        run->port = ports[i];
        run->spec.width = sizes[i].width();
        run->spec.height = sizes[i].height();
        run->spec.frames = 20 + 5 * i;
        run->bytes = NyTestStream::Concatenate(NyTestStream::EncodeFrames(run->spec));
        runs.push_back(std::move(run));
    }
    return runs;
}

} // namespace

void tst_playsdkports::portsDecodeIndependentlyFromSeveralThreads()
{
    auto runs = MakeRuns();
    std::vector<std::thread> threads;
    for (auto& run : runs)
        threads.emplace_back(Drive, std::ref(*run));
    // Join before checking anything: a failed check returns at once, and destroying a joinable
    // thread terminates the program.
    for (auto& thread : threads)
        thread.join();
    for (auto& run : runs) {
        QVERIFY(run->opened);
        QTRY_COMPARE_WITH_TIMEOUT(run->probe.Pictures(), run->spec.frames, 20000);
        QCOMPARE(run->probe.SizeRuns(), QList<QSize>{QSize(run->spec.width, run->spec.height)});
        QCOMPARE(run->probe.Malformed(), 0);
    }
    for (auto& run : runs) {
        QVERIFY(PlayApi_StopPlay(run->port));
        QVERIFY(PlayApi_CloseStream(run->port));
    }
}

void tst_playsdkports::closingOnePortLeavesTheOthersRunning()
{
    auto runs = MakeRuns();
    Drive(*runs[0]);
    Drive(*runs[1]);
    QTRY_COMPARE_WITH_TIMEOUT(runs[0]->probe.Pictures(), runs[0]->spec.frames, 20000);
    QVERIFY(PlayApi_StopPlay(runs[0]->port));
    QVERIFY(PlayApi_CloseStream(runs[0]->port));
    // Port 63 still takes and decodes a second copy of its stream.
    NyTestStreamSpec more = runs[1]->spec;
    // The second copy's timestamps carry on where the first copy's end.
    more.start_ms = NyTestStream::FrameTime_ms(runs[1]->spec, runs[1]->spec.frames);
    const auto bytes = NyTestStream::Concatenate(NyTestStream::EncodeFrames(more));
    QVERIFY(PlayApi_InputData(runs[1]->port, bytes.data(), int(bytes.size()), 0));
    // The probe goes on counting across both copies, so 25 frames sent twice make 50.
    QTRY_COMPARE_WITH_TIMEOUT(runs[1]->probe.Pictures(), 2 * runs[1]->spec.frames, 20000);
    QVERIFY(PlayApi_StopPlay(runs[1]->port));
    QVERIFY(PlayApi_CloseStream(runs[1]->port));
}

QTEST_GUILESS_MAIN(tst_playsdkports)
#include "tst_playsdkports.moc"
