// The playback page: with nine windows playing files and 500 progress notifications a second
// going through the main window's pump, the delay from the push to the active window's bar; and
// how long showing a 320-entry search result with its timeline takes. Files play on a page the
// operator already sees, so the page is on screen before they start: its first layout and paint
// (tens of milliseconds, printed on its own) would otherwise hold up the first notifications.

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CMosaiq.h"
#include "CPlayBackWidget.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "FatherTabWidget.h"
#include "FixtureTree.h"
#include "MessageTypes.h"
#include "MessageView.h"
#include "NotifyMessages.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWindows = 9;
constexpr int kRate_per_s = 500;
constexpr int kSeconds = 8;
constexpr int kResultEntries = 320;
constexpr int kResultRounds = 20;

// Sorts its own copy, so the caller's values keep their order. The position is the fraction of the
// count, rounded down: 0.99 of 445 values gives 440, the 441st smallest. The limit to the last
// position covers a fraction of 1, and an empty list gives 0.
double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()))];
}

// Builds the notice for a playing file. The serial has to be the play id that PlayFile gave out;
// the value is what the page hands on in its sig_wndPose signal, which lets main recognise a
// single notice by it.
Inner_Msg_t Progress(int serial, int value)
{
    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_PLAYBACK_EVENT;
    message.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(PlaybackEventMsg{PLAYBACK_EVENT_PROGRESS, PLAYBACK_MODE_FILE, serial, value, 0}, message);
    return message;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterMessageTypes();
    FixtureTree tree;
    tree.WriteEmptyOrganisation();
    CGlobalContext* context = CGlobalContext::CreateInstance(tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();
    // Never shown; it is here because notifications travel through the main window on their way to
    // the page.
    auto window = std::make_unique<FatherTabWidget>();

    CPlaybackData store;
    PlaybackHandleServices services;
    services.context = context;
    services.playbackData = &store;
    services.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    CPlaybackHandle handle(services);
    // Registered before the page is first asked for, so that the page is made with this handle and
    // store. The function refers to main's local variables and must not be called after main ends.
    CGuiCenter::SetPageFactory(TAB_PLAYBACK, [&](int) -> QWidget* {
        return new CPlayBackWidget(nullptr, context, &handle, &store);
    });
    auto* page = qobject_cast<CPlayBackWidget*>(CGuiCenter::GetInstance()->GetPlayBackWidget());
    page->resize(1280, 720);
    const auto showStart = BenchClock::now();
    page->show();
    if (!QTest::qWaitForWindowExposed(page)) {
        std::fprintf(stderr, "the playback page was not shown\n");
        return 1;
    }
    // Handles what is still queued after the window appeared, so that this work counts as part of
    // the first show and not of the first notifications.
    QApplication::processEvents();
    const double firstShow_ms = MillisecondsSince(showStart);

    const qint64 now_s = QDateTime::currentSecsSinceEpoch();
    std::vector<int> serials;
    for (int wndNo = 0; wndNo < kWindows; ++wndNo) {
        Series_Play_Info_t request;
        request.nWndNo = wndNo;
        // Two files of 600 seconds back to back, so each window has 20 minutes to play from the
        // present second on.
        for (int file = 0; file < 2; ++file) {
            Record_File_Info_t entry;
            entry.tBegin = int32_t(now_s + file * 600);
            entry.tEnd = entry.tBegin + 600;
            request.records.push_back(entry);
        }
        handle.PlayFile(&request);
        // PlayFile leaves the play's id in the request. The ids are kept in window order, so
        // serials[n] belongs to window n.
        serials.push_back(request.lPlayID);
    }
    page->Mosaiq()->SetActiveWnd(0);

    // Progress of the active window carries a running number, so its arrival finds its push.
    const int activePushes = kRate_per_s * kSeconds / kWindows + 1;
    // 500 a second for 8 seconds are 4,000 notices, and window 0 gets every ninth from the first
    // on, which makes 445. One slot more is needed because the running numbers start at 1. The
    // slots are atomic since the pump thread writes them while the main thread reads.
    std::vector<std::atomic<int64_t>> pushed_ns(size_t(activePushes) + 1);
    std::vector<double> delays_ms;
    // With the page as context the function runs on the page's thread, so delays_ms needs no lock.
    // Values outside 1 to 445 are no running numbers and have no push time to look up.
    QObject::connect(page, &CPlayBackWidget::sig_wndPose, page, [&](int wndNo, ulong value, bool) {
        if (wndNo != 0 || value == 0 || value > ulong(activePushes))
            return;
        const int64_t start = pushed_ns[value].load();
        delays_ms.push_back(double(BenchClock::now().time_since_epoch().count() - start) / 1e6);
    });
    std::atomic<bool> pushing{true};
    std::thread pump([&] {
        const auto start = BenchClock::now();
        int active = 0;
        for (int i = 0; i < kRate_per_s * kSeconds; ++i) {
            // Each deadline is counted from the start, so one late wake-up does not delay all that
            // follow: notice 500 is due at exactly one second. The product needs 64 bits, as
            // notice 3,999 reaches 3,999,000,000.
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / kRate_per_s));
            const int wndNo = i % kWindows;
            // The other windows send a fixed 500, which lies above the 445 running numbers and so
            // cannot be taken for one.
            int value = 500;
            if (wndNo == 0 && active < activePushes) {
                value = ++active;
                // Stored before the push, since the notice may reach the page before this thread
                // runs again.
                pushed_ns[size_t(value)].store(BenchClock::now().time_since_epoch().count());
            }
            context->PushGuiMsg(Progress(serials[size_t(wndNo)], value));
        }
        pushing = false;
    });
    const auto runStart = BenchClock::now();
    // Goes on until the pump has finished and at least 8.5 seconds have passed, which leaves the
    // last notices half a second to arrive. The call does not sleep when nothing is queued, so a
    // new notice is picked up at once.
    while (pushing.load() || MillisecondsSince(runStart) < kSeconds * 1000.0 + 500)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The pump uses main's variables by reference, so it must have ended before they are read for
    // the figures or destroyed.
    pump.join();

    std::vector<Record_File_Info_t> entries(kResultEntries);
    const qint64 day = QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch();
    // 320 steps of 270 seconds are exactly 86,400, one day. Each entry lasts 200 seconds and
    // leaves a gap of 70, and the last ends 70 seconds before the day does. The record types run
    // from 1 to 5 in turn.
    for (int i = 0; i < kResultEntries; ++i) {
        entries[size_t(i)].tBegin = int32_t(day + i * 270);
        entries[size_t(i)].tEnd = entries[size_t(i)].tBegin + 200;
        entries[size_t(i)].nRecordType = uint8_t(1 + i % 5);
    }
    VG_Record_Result_Info result;
    result.nTotal = kResultEntries;
    // The result only points into the vector, which must neither grow nor go away while results
    // are shown.
    result.pRecords = entries.data();
    std::vector<double> show_ms;
    for (int round = 0; round < kResultRounds; ++round) {
        const auto start = BenchClock::now();
        page->ShowDevRecords(result);
        // Inside the measurement, so that layout and painting queued by the call are counted with
        // it.
        QApplication::processEvents();
        show_ms.push_back(MillisecondsSince(start));
    }

    std::printf("progress of %d windows at %d notifications/s for %d s: %zu bar moves of the active window, "
                "push to bar median %.2f ms, p99 %.2f ms (goal p99 under 100 ms)\n",
                kWindows, kRate_per_s, kSeconds, delays_ms.size(), Median(delays_ms), Percentile(delays_ms, 0.99));
    std::printf("the page's first show, before anything plays: %.1f ms\n", firstShow_ms);
    std::printf("showing a %d-entry result with its timeline: median %.1f ms over %d rounds (goal under 150 ms)\n",
                kResultEntries, Median(show_ms), kResultRounds);
    PrintGoalBelow("playback_page_push_to_bar_p99", Percentile(delays_ms, 0.99), "ms", 100);
    PrintGoalBelow("playback_page_result_shown", Median(show_ms), "ms", 150);
    // The plays are stopped while the page is still there. The page is deleted next, because the
    // handle and the store it was given are local variables that go only when main returns.
    handle.StopAll();
    delete page;
    window.reset();
    CGlobalContext::ReleaseInstance();
    return 0;
}
