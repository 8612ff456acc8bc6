// The image adjust dialog of a live-view page on a throw-away store: the colour requests its
// sliders send, the query on opening, and the answer moving the sliders.

#include "CDeviceHandle.h"
#include "CImageAdjustDialog.h"
#include "CLiveViewWidget.h"
#include "ModalAnswer.h"
#include "OrgTreeFixture.h"
#include "RealPlayMessages.h"
#include "RecordingMainWindowCalls.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <array>
#include <memory>

namespace {

using Colour = std::array<int, 4>; // brightness, contrast, saturation, hue

// Only brightness and contrast travel in the message body; saturation and hue are carried by the
// header's nOrigKey and nSeq.
Colour ColourOf(const Inner_Msg_t& message)
{
    const RealPlayColorMsg colour = ReadMsg<RealPlayColorMsg>(message);
    return {colour.brightness, colour.contrast, message.nOrigKey, message.nSeq};
}

} // namespace

class tst_ImageAdjustDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void freshDialogAtNeutral();
    void oneSliderSendsAllFour_data();
    void oneSliderSendsAllFour();
    void windowNotLiveAsksNothing();
    void liveWindowAsksItsColours();
    void resetAtNeutralSendsOnce();
    void answerMovesTheSlidersInOrder();
    void menuEntryOpensTheDialog();

private:
    // A window of page 0, active, playing a channel of a fresh device; its device id.
    int PlayInWindow(int window);
    std::vector<Inner_Msg_t> Posted(int msgId) const;
    QSlider* Slider(CImageAdjustDialog& dialog, const char* name) const;

    std::unique_ptr<OrgTreeFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
};

void tst_ImageAdjustDialog::init()
{
    m_store = std::make_unique<OrgTreeFixture>();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
    m_store->Context()->m_nCurLivePage = 0;
}

void tst_ImageAdjustDialog::cleanup()
{
    // The handler is released while the recorder and the store still exist; the store goes last.
    CDeviceHandle::ReleaseInstance();
    m_calls.reset();
    m_store.reset();
}

int tst_ImageAdjustDialog::PlayInWindow(int window)
{
    const int devId = m_store->AddDevice("gate", 0, {1, 4, 0, 0, 0, 0, 0, true});
    // Windows are numbered page * 1000 + index, so on page 0 the number is the index itself.
    // Channel 1 is the one the tests expect in the requests.
    CDeviceHandle::GetInstance()->OpenRealPlay(devId, 1, 1, window, 1, 1, 0, 0, 0, 0);
    // No page widget exists in the tests that call this, so the active window is set by hand.
    m_store->Context()->m_nActiveLiveWnd[0] = window;
    return devId;
}

// Keeps the posting order, which answerMovesTheSlidersInOrder compares.
std::vector<Inner_Msg_t> tst_ImageAdjustDialog::Posted(int msgId) const
{
    std::vector<Inner_Msg_t> found;
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId == msgId)
            found.push_back(message);
    }
    return found;
}

// Null when the dialog has no slider of that name; freshDialogAtNeutral checks the four names, the
// other tests use the result directly.
QSlider* tst_ImageAdjustDialog::Slider(CImageAdjustDialog& dialog, const char* name) const
{
    return dialog.findChild<QSlider*>(QLatin1String(name));
}

void tst_ImageAdjustDialog::freshDialogAtNeutral()
{
    CImageAdjustDialog dialog(0, nullptr);
    for (const char* name : {"sldBrightness", "sldhue", "sldContrast", "sldSaturation"}) {
        QSlider* const slider = Slider(dialog, name);
        QVERIFY2(slider, name);
        QCOMPARE(slider->value(), 64);
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 128);
    }
}

void tst_ImageAdjustDialog::oneSliderSendsAllFour_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<Colour>("sent");
    // Each row moves one slider from 64 to 90 and expects the other three values to go along
    // unchanged.
    QTest::newRow("brightness") << "sldBrightness" << Colour{90, 64, 64, 64};
    QTest::newRow("contrast") << "sldContrast" << Colour{64, 90, 64, 64};
    QTest::newRow("saturation") << "sldSaturation" << Colour{64, 64, 90, 64};
    QTest::newRow("hue") << "sldhue" << Colour{64, 64, 64, 90};
}

void tst_ImageAdjustDialog::oneSliderSendsAllFour()
{
    QFETCH(QString, slider);
    QFETCH(Colour, sent);
    const int devId = PlayInWindow(2);
    CImageAdjustDialog dialog(0, nullptr);
    // Drops what opening the stream posted, so that the count below covers the slider's move
    // alone.
    m_calls->Clear();
    Slider(dialog, slider.toLatin1().constData())->setValue(90);
    const std::vector<Inner_Msg_t> colours = Posted(MSG_REALPLAY_SET_COLOR);
    QCOMPARE(int(colours.size()), 1);
    QCOMPARE(ColourOf(colours[0]), sent);
    QCOMPARE(ReadMsg<RealPlayColorMsg>(colours[0]).deviceId, devId);
    QCOMPARE(ReadMsg<RealPlayColorMsg>(colours[0]).channel, 1);
}

void tst_ImageAdjustDialog::windowNotLiveAsksNothing()
{
    CImageAdjustDialog dialog(0, nullptr);
    // Moves the sliders off 64 first; otherwise the check for 64 below would pass even if
    // LoadWindowColor left them alone.
    dialog.slot_SetColorPose(10, 20, 30, 40);
    m_calls->Clear();
    // Nothing plays in window 5: the sliders go back to 64, and even that movement must not post a
    // colour request.
    dialog.LoadWindowColor(5);
    for (const char* name : {"sldBrightness", "sldhue", "sldContrast", "sldSaturation"})
        QCOMPARE(Slider(dialog, name)->value(), 64);
    QVERIFY(Posted(MSG_REALPLAY_GET_COLOR).empty());
    QVERIFY(Posted(MSG_REALPLAY_SET_COLOR).empty());
}

void tst_ImageAdjustDialog::liveWindowAsksItsColours()
{
    const int devId = PlayInWindow(3);
    CImageAdjustDialog dialog(0, nullptr);
    m_calls->Clear();
    // One query for the window's own device and channel is expected; the recorder was cleared
    // after the open, so nothing older is counted.
    dialog.LoadWindowColor(3);
    const std::vector<Inner_Msg_t> queries = Posted(MSG_REALPLAY_GET_COLOR);
    QCOMPARE(int(queries.size()), 1);
    QCOMPARE(ReadMsg<ChannelMsg>(queries[0]).deviceId, devId);
    QCOMPARE(ReadMsg<ChannelMsg>(queries[0]).channel, 1);
}

// A QSlider set to the value it already has emits no valueChanged, so with all four at 64 the one
// request expected here cannot come from a slider's change.
void tst_ImageAdjustDialog::resetAtNeutralSendsOnce()
{
    PlayInWindow(0);
    CImageAdjustDialog dialog(0, nullptr);
    m_calls->Clear();
    dialog.findChild<QPushButton*>(QStringLiteral("btnReset"))->click();
    const std::vector<Inner_Msg_t> colours = Posted(MSG_REALPLAY_SET_COLOR);
    QCOMPARE(int(colours.size()), 1);
    QCOMPARE(ColourOf(colours[0]), (Colour{64, 64, 64, 64}));
}

// The answer's values are applied one slider at a time, and each change sends all four current
// values. With 10, 20, 30, 40 the first request is therefore {10, 64, 64, 64}, and only the fourth
// carries the whole answer. Brightness, contrast, saturation, hue is the order the test fixes.
void tst_ImageAdjustDialog::answerMovesTheSlidersInOrder()
{
    PlayInWindow(0);
    CImageAdjustDialog dialog(0, nullptr);
    m_calls->Clear();
    dialog.slot_SetColorPose(10, 20, 30, 40);
    std::vector<Colour> sent;
    for (const Inner_Msg_t& message : Posted(MSG_REALPLAY_SET_COLOR))
        sent.push_back(ColourOf(message));
    QCOMPARE(sent, (std::vector<Colour>{{10, 64, 64, 64}, {10, 20, 64, 64}, {10, 20, 30, 64}, {10, 20, 30, 40}}));
}

void tst_ImageAdjustDialog::menuEntryOpensTheDialog()
{
    CLiveViewWidget page(2);
    // Nine windows a grid page, so window 4 is in view.
    page.setPageNum(9);
    const int devId = m_store->AddDevice("gate", 0, {1, 4, 0, 0, 0, 0, 0, true});
    // Window 2004 is index 4 of page 2; the active window on the next line is given as the index
    // within its page.
    CDeviceHandle::GetInstance()->OpenRealPlay(devId, 0, 1, 2004, 1, 1, 0, 0, 0, 0);
    m_store->Context()->m_nActiveLiveWnd[2] = 4;
    // Must be in place before the menu runs: the entry opens the dialog modally, and this answer
    // quits it so that RunWindowMenu can return.
    ModalAnswer<CImageAdjustDialog> dialogs([](CImageAdjustDialog* dialog) { dialog->slot_btnQuitclick(); });
    m_calls->Clear();
    page.RunWindowMenu(9);
    QCOMPARE(dialogs.Count(), 1);
    // init() set the current page to 0, so a 2 here shows that the menu entry made its own page
    // the current one.
    QCOMPARE(m_store->Context()->m_nCurLivePage, 2);
    QCOMPARE(int(Posted(MSG_REALPLAY_GET_COLOR).size()), 1);
}

QTEST_MAIN(tst_ImageAdjustDialog)
#include "tst_imageadjustdialog.moc"
