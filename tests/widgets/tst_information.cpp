// The message box's answers and the busy spinner's bars and timer.
#include "CInformation.h"
#include "CWaitingDialog.h"
#include "RenderProbe.h"
#include "TestPictures.h"
#include "WidgetFixture.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Clicks real buttons in a running message box, measures its label against the box, and feeds the
// spinner both real and hand-made timer events while comparing what it paints. QtTest calls the
// private slots in declared order, and a slot ending in _data supplies the rows for the slot of
// the same name without that ending. No widget or setting is kept in the class: each test builds
// its own on the stack. The box tests also set up a WidgetFixture first, while the spinner tests
// need only a plain parent widget.
class tst_Information : public QObject
{
    Q_OBJECT
private slots:
    void execAnswer_data();
    void execAnswer();
    void cancelHiddenUntilAsked();
    void formAndPicture();
    void longTextIsNeverCut_data();
    void longTextIsNeverCut();
    void barGeometry_data();
    void barGeometry();
    void startTwiceRunsOneTimer();
    void tickStepsThirtyDegrees();
    void stoppedSpinnerPaintsOnlyWhenAsked_data();
    void stoppedSpinnerPaintsOnlyWhenAsked();
    void setDelayRestartsRunningTimer();
};

void tst_Information::execAnswer_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    // The first value is the button's object name, which findChild looks up later, not its
    // caption.
    QTest::newRow("OK") << "btnOk" << 1;
    QTest::newRow("Cancel") << "btnCancel" << 0;
    QTest::newRow("title bar close") << "close" << 0;
}

void tst_Information::execAnswer()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    // Declared before the box, so it is set up first and torn down last.
    WidgetFixture fixture;
    CInformation box(nullptr);
    box.SetText(QStringLiteral("Delete the device?"));
    box.ShowCancel();
    // exec() blocks, so the click has to be queued beforehand; the zero timer fires once exec()
    // runs its own event loop. QAbstractButton matches the named button whether it is a push
    // button or a tool button.
    QTimer::singleShot(0, &box, [&box, button] { box.findChild<QAbstractButton*>(button)->click(); });
    QCOMPARE(box.exec(), answer);
}

void tst_Information::cancelHiddenUntilAsked()
{
    WidgetFixture fixture;
    CInformation box(nullptr);
    // A child is never visible while its window is hidden, so without show() the check on
    // btnCancel would pass for the wrong reason.
    box.show();
    QVERIFY(box.findChild<QPushButton*>(QStringLiteral("btnOk"))->isVisible());
    QVERIFY(!box.findChild<QPushButton*>(QStringLiteral("btnCancel"))->isVisible());
    box.ShowCancel();
    QVERIFY(box.findChild<QPushButton*>(QStringLiteral("btnCancel"))->isVisible());
}

void tst_Information::formAndPicture()
{
    WidgetFixture fixture;
    // The uneven 34 x 30 size makes a scaled or swapped picture show up in the pixmap check below.
    fixture.WriteSkinFile(QStringLiteral("Common/Warning_tip.png"), SolidPng(Qt::yellow, QSize(34, 30)));

    CInformation box(nullptr);
    box.SetText(QStringLiteral("Saved."));
    // A short text leaves the form at this size, the base from which longTextIsNeverCut measures
    // growth.
    QCOMPARE(box.size(), QSize(325, 169));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("labtitle"))->text(), QStringLiteral("MyCtrl.Informasion"));
    auto* text = box.findChild<QLabel*>(QStringLiteral("labtext"));
    QCOMPARE(text->text(), QStringLiteral("Saved."));
    QVERIFY(text->wordWrap());
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("labpix"))->pixmap().size(), QSize(34, 30));
    QVERIFY(box.findChild<QDialog*>(QStringLiteral("CInformasionClass")));
    QVERIFY(box.testAttribute(Qt::WA_TranslucentBackground));
}

void tst_Information::longTextIsNeverCut_data()
{
    QTest::addColumn<QString>("text");
    // The flags tell whether the label must outgrow its 231 x 81 size in the form, separately for
    // width and height.
    QTest::addColumn<bool>("wider");
    QTest::addColumn<bool>("taller");
    QTest::newRow("one line") << QStringLiteral("Saved.") << false << false;
    QTest::newRow("a name that cannot wrap")
        << QStringLiteral("Kept as:\nProcessInfo.db.corrupt-20261216-004849") << true << false;
    // Four copies make 216 characters with plenty of spaces, so the text can wrap and only the
    // height has to grow.
    QTest::newRow("many sentences")
        << QStringLiteral("The log database could not be read and was set aside. ").repeated(4) << false << true;
    QTest::newRow("a path and sentences")
        << QStringLiteral("The user file could not be read and was set aside as:\n"
                          "/home/operator/Welo/Organization/userinfo.xml.corrupt-20261216-004849\n"
                          "Nobody can log in. Set up the administrator again with the first-run wizard?")
        << true << true;
}

void tst_Information::longTextIsNeverCut()
{
    QFETCH(QString, text);
    QFETCH(bool, wider);
    QFETCH(bool, taller);
    WidgetFixture fixture;
    CInformation box(nullptr);
    box.SetText(text);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    auto* label = box.findChild<QLabel*>(QStringLiteral("labtext"));
    // The height of 100000 leaves only the width as a limit. A word too long for that width makes
    // the returned rectangle wider than the label, which the next check catches.
    const QRect wrapped = QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 100000),
                                                                    Qt::TextWordWrap, text);
    QVERIFY2(wrapped.width() <= label->width(), qPrintable(QStringLiteral("%1 > %2").arg(wrapped.width()).arg(label->width())));
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    QCOMPARE(label->width() > 231, wider);
    QCOMPARE(label->height() > 81, taller);
    // The whole text stands inside the box, above the buttons, which stay at its bottom right.
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("btnOk"));
    const QRect textInBox(label->mapTo(&box, QPoint(0, 0)), label->size());
    const QRect okInBox(ok->mapTo(&box, QPoint(0, 0)), ok->size());
    QVERIFY(box.rect().contains(textInBox));
    QVERIFY(box.rect().contains(okInBox));
    QVERIFY(okInBox.top() >= textInBox.bottom());
    // The box grows by exactly what the label gains: a 300 x 120 label would need a box of 394 x
    // 208.
    QCOMPARE(box.size(), QSize(325 + label->width() - 231, 169 + label->height() - 81));

    // A short text after it gives the form's size back.
    box.SetText(QStringLiteral("Saved."));
    QCOMPARE(box.size(), QSize(325, 169));
}

void tst_Information::barGeometry_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("barHeight");
    QTest::addColumn<int>("barWidth");
    // Up to 32 pixels bars are 0.35 of their height, above 0.3; each step truncates.
    QTest::newRow("32: 9 x 0.35") << 32 << 6 << 9 << 3;
    // In each row the inner radius and bar height add up to (side - 1) / 2 in whole numbers: 6 +
    // 10 = 16 here, 6 + 9 = 15 for side 32.
    QTest::newRow("33: 10 x 0.3") << 33 << 6 << 10 << 3;
    QTest::newRow("35 of the LAN search") << 35 << 6 << 11 << 3;
    // This row tells the two factors apart: 12 x 0.3 = 3.6 gives 3, whereas 0.35 would give 4.2
    // and so 4.
    QTest::newRow("41: 12 x 0.3") << 41 << 8 << 12 << 3;
    QTest::newRow("51: 15 x 0.3") << 51 << 10 << 15 << 4;
    QTest::newRow("20: 6 x 0.35") << 20 << 3 << 6 << 2;
}

void tst_Information::barGeometry()
{
    QFETCH(int, side);
    QFETCH(int, inner);
    QFETCH(int, barHeight);
    QFETCH(int, barWidth);
    const CWaitingDialog::BarGeometry bars = CWaitingDialog::BarGeometryFor(side);
    QCOMPARE(bars.innerRadius, inner);
    QCOMPARE(bars.barHeight, barHeight);
    QCOMPARE(bars.barWidth, barWidth);
    // Integer division, so a bar 3 wide has a corner radius of 1.
    QCOMPARE(bars.cornerRadius, barWidth / 2);
}

void tst_Information::startTwiceRunsOneTimer()
{
    QWidget panel;
    CWaitingDialog spinner(&panel);
    // The short delay leaves room for several ticks of a leftover timer within the 60 ms wait
    // below, so a count of zero means something.
    spinner.SetDelay(5);
    spinner.Start();
    spinner.Start();
    QVERIFY(spinner.IsRunning());
    spinner.Stop();
    QVERIFY(!spinner.IsRunning());
    // A second timer from the second Start would still be ticking now.
    // Counts the spinner's timer events while the event loop runs for a few of its ticks.
    EventCounter counter(QEvent::Timer);
    // Installed only after Stop(), so ticks of the running spinner cannot enter the count.
    spinner.installEventFilter(&counter);
    QTest::qWait(60);
    QCOMPARE(counter.count, 0);
}

void tst_Information::tickStepsThirtyDegrees()
{
    QWidget panel;
    panel.resize(60, 60);
    CWaitingDialog spinner(&panel);
    spinner.resize(40, 40);
    // The spinner is never started here; without this flag it would paint nothing, and comparing
    // two empty images would prove nothing.
    spinner.SetShowWhenStopped(true);
    const QImage atStart = spinner.grab().toImage();
    // Sent by hand, the event steps the spinner at once, without an event loop or real time. The
    // id 0 belongs to no running timer, so the test relies on the spinner not filtering by id.
    QTimerEvent tick(0);
    for (int i = 0; i < 12; ++i)
        QApplication::sendEvent(&spinner, &tick);
    // Twelve steps of 30 degrees bring the brightest bar back where it started.
    QCOMPARE(spinner.grab().toImage(), atStart);
    // The thirteenth step leaves the bars 30 degrees on, which rules out a spinner that passed the
    // check above by ignoring ticks.
    QApplication::sendEvent(&spinner, &tick);
    QVERIFY(spinner.grab().toImage() != atStart);
}

void tst_Information::stoppedSpinnerPaintsOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("showWhenStopped");
    QTest::newRow("hidden when stopped") << false;
    QTest::newRow("frozen bars") << true;
}

void tst_Information::stoppedSpinnerPaintsOnlyWhenAsked()
{
    QFETCH(bool, showWhenStopped);
    QWidget panel;
    CWaitingDialog spinner(&panel);
    spinner.resize(35, 35);
    spinner.SetShowWhenStopped(showWhenStopped);
    QCOMPARE(CountPaintedPixels(&spinner) > 0, showWhenStopped);
    // Once running, the spinner must paint in both rows, whatever the flag says.
    spinner.Start();
    QVERIFY(CountPaintedPixels(&spinner) > 0);
}

void tst_Information::setDelayRestartsRunningTimer()
{
    QWidget panel;
    CWaitingDialog spinner(&panel);
    spinner.SetDelay(25);
    // Setting a delay on a stopped spinner only stores it and must not start the timer.
    QVERIFY(!spinner.IsRunning());
    QCOMPARE(spinner.GetDelay(), 25);
    spinner.Start();
    // Changing the delay while running must keep the spinner running, with the new value in place.
    spinner.SetDelay(15);
    QVERIFY(spinner.IsRunning());
    QCOMPARE(spinner.GetDelay(), 15);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_Information)
#include "tst_information.moc"
