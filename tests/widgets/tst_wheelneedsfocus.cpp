// The wheel rule of settings pages: a spin box, combo box, slider or time edit the operator has
// not clicked hands the wheel on to the page, which scrolls; once clicked, it takes the wheel.
// Controls made after the rule was applied, deep in the page, are held the same way; a page
// without the rule keeps the wheel on its controls (the live PTZ speed, picture adjustment).
#include "WheelNeedsFocus.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace tst_wheelneedsfocus {

using MakeControl = std::function<QWidget*(QWidget*)>;

QWidget* MakeSpinBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, 100);
    box->setValue(50);
    return box;
}

QWidget* MakeComboBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("operator"), QStringLiteral("admin"), QStringLiteral("guest")});
    box->setCurrentIndex(1);
    return box;
}

QWidget* MakeSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setValue(50);
    return slider;
}

QWidget* MakeTimeEdit(QWidget* parent)
{
    return new QTimeEdit(QTime(12, 0), parent);
}

// A scrolled page much taller than its view, the control in its middle.
struct ScrolledPage
{
    QScrollArea area;
    QWidget* page = new QWidget;
    QWidget* holder = new QWidget(page);

    ScrolledPage()
    {
        auto* layout = new QVBoxLayout(page);
        layout->addSpacing(600);
        layout->addWidget(holder);
        layout->addSpacing(600);
        new QVBoxLayout(holder);
        area.setWidget(page);
        area.setWidgetResizable(true);
        area.resize(300, 200);
    }

    void Add(QWidget* control) { holder->layout()->addWidget(control); }

    bool Show()
    {
        area.show();
        QApplication::setActiveWindow(&area);
        return QTest::qWaitForWindowActive(&area);
    }
};

QVariant Value(const QWidget* control)
{
    return control->metaObject()->userProperty().read(control);
}

// As the mouse turns it: to what lies under the pointer, marked spontaneous, so that the
// application gives focus by the policy and hands an event not taken on to the parents.
void TurnWheel(QWidget* control, int delta)
{
    const QPoint inside = control->rect().center();
    QWidget* under = control->childAt(inside) ? control->childAt(inside) : control;
    const QPoint at = under->mapFrom(control, inside);
    QWheelEvent event(at, under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(under, &event);
}

class tst_WheelNeedsFocus : public QObject
{
    Q_OBJECT
private slots:
    void wheelScrollsPastAnUnclickedControl_data();
    void wheelScrollsPastAnUnclickedControl();
    void focusTheWindowGaveIsNotTheOperators();
    void comboBoxPickedFromTakesTheWheel_data();
    void comboBoxPickedFromTakesTheWheel();
    void pageWithoutTheRuleKeepsTheWheel();
};

void tst_WheelNeedsFocus::wheelScrollsPastAnUnclickedControl_data()
{
    QTest::addColumn<MakeControl>("make");
    QTest::addColumn<bool>("madeAfterTheRule");
    const std::pair<const char*, MakeControl> kinds[] = {
        {"spin box", MakeSpinBox}, {"combo box", MakeComboBox}, {"slider", MakeSlider}, {"time edit", MakeTimeEdit}};
    for (const auto& [name, make] : kinds) {
        QTest::addRow("%s made with the page", name) << make << false;
        // The rows of a table, the options a device reports: made once the page stands.
        QTest::addRow("%s made later", name) << make << true;
    }
}

void tst_WheelNeedsFocus::wheelScrollsPastAnUnclickedControl()
{
    QFETCH(MakeControl, make);
    QFETCH(bool, madeAfterTheRule);
    ScrolledPage page;
    QWidget* control = nullptr;
    if (!madeAfterTheRule)
        page.Add(control = make(page.holder));
    WheelNeedsFocus(page.page);
    if (madeAfterTheRule)
        page.Add(control = make(page.holder));
    QVERIFY(page.Show());
    page.area.ensureWidgetVisible(control, 0, 0);
    // The window gave it focus as the first in the tab chain; the operator has not clicked it.
    control->clearFocus();
    QScrollBar* bar = page.area.verticalScrollBar();
    const int top = bar->value();
    const QVariant before = Value(control);

    TurnWheel(control, -120);
    QVERIFY2(bar->value() > top, "the page scrolls down");
    QCOMPARE(Value(control), before);
    QVERIFY2(!control->hasFocus(), "the wheel gives no focus");
    TurnWheel(control, 120);
    QCOMPARE(bar->value(), top);
    QCOMPARE(Value(control), before);

    // Clicked (or reached with Tab): now the wheel is the operator's way to set it.
    control->setFocus(Qt::MouseFocusReason);
    QVERIFY(control->hasFocus());
    TurnWheel(control, 120);
    QVERIFY2(Value(control) != before, qPrintable(Value(control).toString()));
    QCOMPARE(bar->value(), top);
}

// A window gives its first control the focus as it opens: the operator never clicked it, so the
// wheel over it still scrolls the page, until he clicks it.
void tst_WheelNeedsFocus::focusTheWindowGaveIsNotTheOperators()
{
    ScrolledPage page;
    QWidget* control = MakeTimeEdit(page.holder);
    page.Add(control);
    WheelNeedsFocus(page.page);
    QVERIFY(page.Show());
    page.area.ensureWidgetVisible(control, 0, 0);
    control->setFocus(Qt::ActiveWindowFocusReason);
    QVERIFY(control->hasFocus());
    const QVariant before = Value(control);
    const int top = page.area.verticalScrollBar()->value();
    TurnWheel(control, -120);
    QCOMPARE(Value(control), before);
    QVERIFY2(page.area.verticalScrollBar()->value() > top, "the page scrolls down");

    control->clearFocus();
    control->setFocus(Qt::TabFocusReason);
    TurnWheel(control, 120);
    QVERIFY2(Value(control) != before, qPrintable(Value(control).toString()));
}

void tst_WheelNeedsFocus::comboBoxPickedFromTakesTheWheel_data()
{
    QTest::addColumn<bool>("clicked");
    QTest::newRow("clicked, then an entry picked") << true;
    // The list opened from the keyboard while the window's focus was on it: still not his.
    QTest::newRow("list opened on the window's focus") << false;
}

// A click on a combo box opens its list; the operator picks an entry and the list closes. The
// click was the focus he gave: the wheel over the box now changes it, as after Tab.
void tst_WheelNeedsFocus::comboBoxPickedFromTakesTheWheel()
{
    QFETCH(bool, clicked);
    ScrolledPage page;
    auto* combo = static_cast<QComboBox*>(MakeComboBox(page.holder));
    page.Add(combo);
    WheelNeedsFocus(page.page);
    QVERIFY(page.Show());
    page.area.ensureWidgetVisible(combo, 0, 0);
    if (clicked) {
        combo->clearFocus();
        QTest::mouseClick(combo, Qt::LeftButton);
    } else {
        combo->setFocus(Qt::ActiveWindowFocusReason);
        combo->showPopup();
    }
    QTRY_VERIFY(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Up);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTRY_VERIFY(!combo->view()->isVisible());
    QTRY_VERIFY(combo->hasFocus());
    QCOMPARE(combo->currentIndex(), 0);

    const int top = page.area.verticalScrollBar()->value();
    TurnWheel(combo, -120);
    QCOMPARE(combo->currentIndex(), clicked ? 1 : 0);
    QCOMPARE(page.area.verticalScrollBar()->value() > top, !clicked);
}

void tst_WheelNeedsFocus::pageWithoutTheRuleKeepsTheWheel()
{
    // One page with the rule exists, so the application-wide part is in place.
    ScrolledPage settings;
    WheelNeedsFocus(settings.page);
    ScrolledPage live;
    QWidget* speed = MakeSlider(live.holder);
    live.Add(speed);
    QVERIFY(live.Show());
    live.area.ensureWidgetVisible(speed, 0, 0);
    const int top = live.area.verticalScrollBar()->value();
    TurnWheel(speed, 120);
    QVERIFY2(Value(speed).toInt() != 50, "the slider moves under the wheel");
    QCOMPARE(live.area.verticalScrollBar()->value(), top);
}

} // namespace tst_wheelneedsfocus

using tst_wheelneedsfocus::tst_WheelNeedsFocus;
QTEST_MAIN(tst_WheelNeedsFocus)
#include "tst_wheelneedsfocus.moc"
