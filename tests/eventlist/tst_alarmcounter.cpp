// The floating alarm counter over a throw-away skin whose two pictures differ in colour: the
// count text, blinking only while alarms are unhandled, dragging by the top band with the left
// button, the double click, and the white skin's layout.
#include "CAlarmEventDialog.h"
#include "CGlobalContext.h"
#include "FixtureTree.h"
#include "TestPictures.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// Milliseconds between the counter's ticks, kept short because several tests wait for a handful of
// ticks in a row.
constexpr int kTick_ms = 20;
// The counter is expected to take exactly this size. The height of 74 also leaves rows below y =
// 50, where a press must not start a drag.
const QSize kPictureSize(96, 74);
// Solid colours that lie far apart, so a single pixel tells which of the two pictures is drawn.
const QColor kNormal(200, 30, 30);
const QColor kBlinked(30, 30, 200);

// A skin of the given style holding the counter's two pictures, the context over it and the
// counter.
class CounterFixture
{
public:
    // The configuration and pictures are written before the context is created over the folder,
    // and the counter comes last, so each step finds what it builds on.
    explicit CounterFixture(int style = 1)
    {
        m_tree.WriteConfig(QStringLiteral("[style]\nstyle=%1\n").arg(style).toLatin1());
        const QString skin = style == 2 ? QStringLiteral("ResourcesWhite") : QStringLiteral("ResourcesBlank");
        m_tree.WriteFile(skin + QStringLiteral("/TabImages/alarm_widget.png"), SolidPng(kNormal, kPictureSize));
        m_tree.WriteFile(skin + QStringLiteral("/TabImages/alarm_widget_s.png"), SolidPng(kBlinked, kPictureSize));
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
        // The callback captures this, so the fixture has to stay where it is for as long as the
        // counter lives.
        m_counter = std::make_unique<CAlarmEventDialog>(
            nullptr, [this] { ++m_opened; }, kTick_ms);
    }
    // Tears down in reverse order of construction: the counter goes while the context still
    // exists. The tree's files go last, as m_tree is the first member declared.
    ~CounterFixture()
    {
        m_counter.reset();
        CGlobalContext::ReleaseInstance();
    }

    CAlarmEventDialog& Counter() const { return *m_counter; }
    // Looked up by object name; findChild returns null when no such child exists, and the callers
    // use the result unchecked.
    QLabel* Label() const { return m_counter->findChild<QLabel*>(QStringLiteral("label")); }
    int Opened() const { return m_opened; }
    // Writes to the shared context, so a fixture must be alive. The counter takes the value over
    // at its next tick, not at once.
    static void SetUnhandled(int count) { CGlobalContext::GetInstance()->m_nAlarmUnhandled = count; }

    // The colour drawn at a corner the label does not cover.
    QColor Shown() const { return m_counter->grab().toImage().pixelColor(2, 2); }
    // Waits for the next tick: each tick writes the count into the label.
    bool NextTick() const
    {
        // A placeholder that no count text equals, so any other text proves that a tick ran after
        // this call.
        Label()->setText(QStringLiteral("-"));
        // qWaitFor keeps the event loop running, which lets the timer fire. The 20 seconds are
        // only an upper bound, after which the result is false.
        return QTest::qWaitFor([this] { return Label()->text() != QLatin1String("-"); }, 20000);
    }

    // Delivers the event synchronously, without the window system or a real cursor. Local and
    // global positions are passed separately, so a test can move one and leave the other fixed.
    void Send(QEvent::Type type, Qt::MouseButton button, QPoint local, QPoint global) const
    {
        // On a release the button is no longer held, so the held set is empty; for the other types
        // it holds the given button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(m_counter.get(), &event);
    }

private:
    // Declared first and therefore destroyed last, after the counter.
    FixtureTree m_tree;
    std::unique_ptr<CAlarmEventDialog> m_counter;
    int m_opened = 0;
};

} // namespace

class tst_AlarmCounter : public QObject
{
    Q_OBJECT
private slots:
    void built();
    void countText_data();
    void countText();
    void blinksOnlyWhileUnhandled();
    void drag_data();
    void drag();
    void dragStopsAtTheScreensEdge();
    void onlyTheLeftReleaseEndsADrag();
    void doubleClickOpensTheEvents();
    void whiteSkinDropsTheBottomSpacer();
};

void tst_AlarmCounter::built()
{
    CounterFixture fixture;
    CAlarmEventDialog& counter = fixture.Counter();
    QCOMPARE(counter.size(), kPictureSize);
    QCOMPARE(fixture.Label()->text(), QStringLiteral("0"));
    // Masks out the three flags of interest, so further window flags do not matter.
    QCOMPARE(counter.windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
             Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    QVERIFY(counter.testAttribute(Qt::WA_TranslucentBackground));
    // Only the height on the screen is fixed here; x is left unchecked.
    QCOMPARE(counter.pos().y(), 100);
    QCOMPARE(fixture.Shown(), kNormal);
}

// 99 is the last count written out in full; from 100 on the text stays at 99+.
void tst_AlarmCounter::countText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("1") << 1 << "1";
    QTest::newRow("99") << 99 << "99";
    QTest::newRow("100") << 100 << "99+";
    QTest::newRow("12345") << 12345 << "99+";
}

void tst_AlarmCounter::countText()
{
    QFETCH(int, count);
    CounterFixture fixture;
    // No event loop runs between this call and the look at the label, so no tick can overwrite the
    // text in between.
    fixture.Counter().UpdateCount(count);
    QTEST(fixture.Label()->text(), "text");
    // The tick shows the context's count the same way.
    fixture.Counter().UpdateCount(7);
    // The 7 written just before matches none of the rows, so the expected text can only come from
    // the tick.
    CounterFixture::SetUnhandled(count);
    QVERIFY(fixture.NextTick());
    QTEST(fixture.Label()->text(), "text");
}

void tst_AlarmCounter::blinksOnlyWhileUnhandled()
{
    CounterFixture fixture;
    // Looks several times, because one look could fall on the normal phase of a blink.
    for (int tick = 0; tick < 3; ++tick) {
        QVERIFY(fixture.NextTick());
        QCOMPARE(fixture.Shown(), kNormal);
    }

    CounterFixture::SetUnhandled(2);
    QList<QColor> shown;
    for (int tick = 0; tick < 4; ++tick) {
        QVERIFY(fixture.NextTick());
        shown << fixture.Shown();
    }
    // Ticks may pass between two looks, so only the alternation's presence is certain.
    QVERIFY(shown.contains(kNormal));
    QVERIFY(shown.contains(kBlinked));

    // Handled alarms bring the normal picture back at the next tick, and it stays.
    CounterFixture::SetUnhandled(0);
    // Each look comes after a tick, since the blinked picture may still be up until the new count
    // is read.
    for (int tick = 0; tick < 3; ++tick) {
        QVERIFY(fixture.NextTick());
        QCOMPARE(fixture.Shown(), kNormal);
    }
}

void tst_AlarmCounter::drag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("moves");
    // The band reaches from y = 0 to 49: 49 still drags, 50 no longer does.
    QTest::newRow("left at 0") << int(Qt::LeftButton) << 0 << true;
    QTest::newRow("left at 49") << int(Qt::LeftButton) << 49 << true;
    QTest::newRow("left at 50") << int(Qt::LeftButton) << 50 << false;
    QTest::newRow("left at 70") << int(Qt::LeftButton) << 70 << false;
    // Inside the band, so the button alone decides here.
    QTest::newRow("right at 10") << int(Qt::RightButton) << 10 << false;
}

void tst_AlarmCounter::drag()
{
    QFETCH(int, button);
    QFETCH(int, y);
    QFETCH(bool, moves);
    CounterFixture fixture;
    CAlarmEventDialog& counter = fixture.Counter();
    counter.move(300, 200);
    const auto pressed = static_cast<Qt::MouseButton>(button);
    const QPoint local(20, y);
    // The press point on the screen is the window's corner plus the local point, for example (320,
    // 210) for y = 10.
    const QPoint global = QPoint(300, 200) + local;
    fixture.Send(QEvent::MouseButtonPress, pressed, local, global);
    // Both positions shift by (15, 25), so a dragged counter goes from (300, 200) to (315, 225).
    fixture.Send(QEvent::MouseMove, pressed, local + QPoint(15, 25), global + QPoint(15, 25));
    QCOMPARE(counter.pos(), moves ? QPoint(315, 225) : QPoint(300, 200));
    fixture.Send(QEvent::MouseButtonRelease, pressed, local, global);
}

void tst_AlarmCounter::dragStopsAtTheScreensEdge()
{
    CounterFixture fixture;
    CAlarmEventDialog& counter = fixture.Counter();
    counter.move(300, 200);
    const QRect screen = counter.screen()->availableGeometry();
    fixture.Send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(20, 10), QPoint(320, 210));
    fixture.Send(QEvent::MouseMove, Qt::LeftButton, QPoint(20, 10), QPoint(320, 210) + QPoint(5000, 5000));
    // QRect::bottomRight() lies one pixel inside the far edge, hence the added (1, 1). On a free
    // area of 1920 by 1080 at the origin this gives (1920, 1080) less (96, 74), which is (1824,
    // 1006).
    QCOMPARE(counter.pos(), screen.bottomRight() + QPoint(1, 1) - QPoint(counter.width(), counter.height()));
    // Still the same drag, as no release came in between; the overshoot now goes to the opposite
    // corner.
    fixture.Send(QEvent::MouseMove, Qt::LeftButton, QPoint(20, 10), QPoint(-5000, -5000));
    QCOMPARE(counter.pos(), screen.topLeft());
    fixture.Send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(20, 10), QPoint(-5000, -5000));
}

void tst_AlarmCounter::onlyTheLeftReleaseEndsADrag()
{
    CounterFixture fixture;
    CAlarmEventDialog& counter = fixture.Counter();
    counter.move(300, 200);
    fixture.Send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(20, 10), QPoint(320, 210));
    fixture.Send(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(20, 10), QPoint(320, 210));
    // The drag must have survived the right release: 10 pixels further right gives x = 310.
    fixture.Send(QEvent::MouseMove, Qt::LeftButton, QPoint(30, 10), QPoint(330, 210));
    QCOMPARE(counter.pos(), QPoint(310, 200));
    fixture.Send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(30, 10), QPoint(330, 210));
    // Were the drag still on, this move would take the counter to x = 320.
    fixture.Send(QEvent::MouseMove, Qt::NoButton, QPoint(40, 10), QPoint(340, 210));
    QCOMPARE(counter.pos(), QPoint(310, 200));
}

void tst_AlarmCounter::doubleClickOpensTheEvents()
{
    CounterFixture fixture;
    QCOMPARE(fixture.Opened(), 0);
    fixture.Send(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(20, 10), QPoint(330, 210));
    QCOMPARE(fixture.Opened(), 1);
}

void tst_AlarmCounter::whiteSkinDropsTheBottomSpacer()
{
    // Each pass destroys its fixture at the end, so the context is released before the next style
    // creates its own.
    for (int style : {1, 2}) {
        CounterFixture fixture(style);
        QLayout* layout = fixture.Counter().layout();
        // The label sits at index 1 in both layouts, so the item missing in style 2 is the one
        // after it.
        QCOMPARE(layout->count(), style == 2 ? 2 : 3);
        QCOMPARE(layout->itemAt(1)->widget(), fixture.Label());
        QCOMPARE(fixture.Shown(), kNormal);
    }
}

// Supplies main(). The moc output is included below it because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(tst_AlarmCounter)
#include "tst_alarmcounter.moc"
