// The picture button: a picture per state from the buttons folder's INI file, in palette and
// style-sheet modes, with optional text colours; and the style-sheet-selectable tool button.
#include "CPictureIcon.h"
#include "CVideoPicButton.h"
#include "GridFixture.h"

#include <QImage>
#include <QMouseEvent>
#include <QtTest>

// Drives CVideoPicButton with synthetic events, reads back the picture or style sheet it shows,
// and checks that a style sheet can pick out CPictureIcon by class name. Before each test row,
// init() builds a new fixture with eight one-colour pictures and an INI file naming them. The
// state table lists actions as words, Perform() turns each into an event or a call, and
// ShownState() turns the colour shown back into a state number.
class tst_PictureButton : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void statePictures_data();
    void statePictures();
    void noPicturesKeepsLook();
    void textColours_data();
    void textColours();
    void pictureIconSelectedByClassName();

private:
    std::unique_ptr<GridFixture> m_fixture;
};

namespace {

const char* const BUTTON_FILE = "PicSetting.Conf";

// The red part alone tells the states apart: 10 for state 0, 110 for state 5, 150 for state 7.
// ShownState() relies on no two being equal.
QColor StateColour(int state)
{
    return QColor(20 * state + 10, 90, 200);
}

QString ButtonsFolder(const GridFixture& fixture)
{
    return QDir(fixture.Tree().Root() + "/Resources/buttons").absolutePath();
}

// The colour of the picture the button shows through its palette.
QColor ShownColour(const CVideoPicButton& button)
{
    // Any pixel would do, since init() fills each picture with one colour. Without a texture the
    // image is null and the colour invalid, so ShownState() ends at -1.
    return button.palette().brush(button.backgroundRole()).texture().toImage().pixelColor(0, 0);
}

int ShownState(const CVideoPicButton& button)
{
    for (int state = 0; state < 8; ++state) {
        if (ShownColour(button) == StateColour(state))
            return state;
    }
    return -1;
}

void Send(QWidget& widget, QEvent&& event)
{
    QCoreApplication::sendEvent(&widget, &event);
}

void Perform(CVideoPicButton& button, const QString& action)
{
    const QPointF inside(5, 5);
    // "resize" only delivers the event, with 40x30 as the new size and the current size as the old
    // one; the widget's geometry doesn't change.
    if (action == "enter")
        Send(button, QEnterEvent(inside, inside, inside));
    else if (action == "leave")
        Send(button, QEvent(QEvent::Leave));
    else if (action == "press")
        Send(button,
             QMouseEvent(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    else if (action == "release")
        Send(button,
             QMouseEvent(QEvent::MouseButtonRelease, inside, inside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    else if (action == "disable")
        button.SetBtnEnable(false);
    else if (action == "enable")
        button.SetBtnEnable(true);
    else if (action == "resize")
        Send(button, QResizeEvent(QSize(40, 30), button.size()));
    else if (action == "checkable")
        button.setCheckable(true);
    else if (action == "check")
        button.setChecked(true);
    else
        QFAIL(qPrintable("unknown action " + action));
}

} // namespace

void tst_PictureButton::init()
{
    m_fixture = std::make_unique<GridFixture>();
    QByteArray ini = "[Mosaiq_Switch_bar]\n";
    // The index is the state number: 0 to 3 for unchecked, and 4 more for the same state when
    // checked, so CheckHover is 1 + 4 = 5.
    const char* keys[] = {"Normal",      "Hover",      "Click",      "Disable",
                          "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};
    for (int state = 0; state < 8; ++state) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(StateColour(state));
        const QString name = QString("s%1.png").arg(state);
        QDir().mkpath(ButtonsFolder(*m_fixture));
        QVERIFY(picture.save(ButtonsFolder(*m_fixture) + "/" + name));
        ini += QByteArray(keys[state]) + "=" + name.toLatin1() + "\n";
    }
    // The second group has no FontNormal yet keeps the other three colours; textColours() uses it
    // to show that a hover colour isn't applied without a normal one.
    ini += "FontNormal=#000010\nFontHover=#000011\nFontClick=#000012\nFontDisable=#000013\n"
           "[NoNormalFont]\nNormal=s0.png\nHover=s1.png\nClick=s2.png\nDisable=s3.png\n"
           "FontHover=#000011\nFontClick=#000012\nFontDisable=#000013\n";
    m_fixture->Tree().WriteFile(QString("Resources/buttons/") + BUTTON_FILE, ini);
}

void tst_PictureButton::statePictures_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<int>("state");

    QTest::newRow("normal") << false << false << "" << 0;
    QTest::newRow("hovered") << false << false << "enter" << 1;
    QTest::newRow("left") << false << false << "enter leave" << 0;
    QTest::newRow("pressed") << false << false << "enter press" << 2;
    // Leaving with the mouse button down keeps the pressed picture; a release after that brings
    // back the normal one, as "released away" shows.
    QTest::newRow("pressed and left") << false << false << "enter press leave" << 2;
    QTest::newRow("released over it") << false << false << "enter press release" << 1;
    QTest::newRow("released away") << false << false << "enter press leave release" << 0;
    QTest::newRow("disabled") << false << false << "disable" << 3;
    QTest::newRow("hover on disabled") << false << false << "disable enter" << 3;
    QTest::newRow("enabled again") << false << false << "disable enable" << 0;
    QTest::newRow("resized disabled") << false << false << "disable resize" << 3;
    QTest::newRow("resized hovered") << false << false << "enter resize" << 1;
    QTest::newRow("checkable, unchecked") << true << false << "" << 0;
    // The release toggles the button, which then shows the pressed picture of its new state, 4 + 2
    // = 6, and not the hover picture 5, though the pointer is still over it.
    QTest::newRow("click checks: pressed picture of checked") << true << false << "enter press release" << 6;
    QTest::newRow("checked") << true << true << "" << 4;
    QTest::newRow("checked, hovered") << true << true << "enter" << 5;
    QTest::newRow("checked, pressed") << true << true << "enter press" << 6;
    QTest::newRow("click unchecks: pressed picture of unchecked") << true << true << "enter press release" << 2;
    QTest::newRow("checked, left") << true << true << "enter leave" << 4;
    QTest::newRow("checked, disabled") << true << true << "disable" << 7;
    QTest::newRow("checked, enabled again") << true << true << "disable enable" << 4;
    QTest::newRow("checked, resized while pressed") << true << true << "press resize" << 6;
    // The actions run after SetPicture(), so the button becomes checkable too late for the checked
    // pictures and stays with states 0 to 3: checked and hovered gives 1, not 5.
    QTest::newRow("checkable only after pictures: four pictures") << false << false << "checkable check enter" << 1;
    QTest::newRow("checkable only after pictures, disabled") << false << false << "checkable check disable" << 3;
}

void tst_PictureButton::statePictures()
{
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(QString, actions);
    QFETCH(int, state);

    CVideoPicButton button;
    button.resize(40, 30);
    // Checkable has to come first, as Qt ignores setChecked() on a button that isn't checkable.
    // Both come before SetPicture(), which decides there whether the checked pictures are used.
    button.setCheckable(checkable);
    button.setChecked(checked);
    button.SetPicture("Mosaiq_Switch_bar", false, BUTTON_FILE);
    for (const QString& action : actions.split(' ', Qt::SkipEmptyParts))
        Perform(button, action);
    QCOMPARE(ShownState(button), state);
    // A child widget fills its background from the palette only with this flag set, so the right
    // brush alone isn't enough.
    QVERIFY(button.autoFillBackground());
}

void tst_PictureButton::noPicturesKeepsLook()
{
    CVideoPicButton button;
    button.setStyleSheet("QToolButton{background-color:#123456}");
    // Taken after the style sheet is set, since Qt may change the palette then. SetPicture() isn't
    // called in this test, so no action has a picture to show.
    const QPalette palette = button.palette();
    for (const char* action : {"enter", "press", "release", "leave", "disable", "resize"})
        Perform(button, action);
    QCOMPARE(button.styleSheet(), QString("QToolButton{background-color:#123456}"));
    QCOMPARE(button.palette(), palette);
    QVERIFY(!button.isEnabled());
}

void tst_PictureButton::textColours_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("styleSheetMode");
    QTest::addColumn<QString>("hoverSheet");

    // %1 stands for the buttons folder. The table is built before init() makes the fixture, so
    // textColours() fills the path in later.
    const QString hover = "%1/s1.png";
    QTest::newRow("style sheet with colours")
        << "Mosaiq_Switch_bar" << true << "QToolButton{ color:#000011;background-image:url(" + hover + ")}";
    QTest::newRow("style sheet, no normal colour")
        << "NoNormalFont" << true << "QToolButton{background-image:url(" + hover + ")}";
    QTest::newRow("palette with colours") << "Mosaiq_Switch_bar" << false << "QToolButton{ color:#000011}";
    QTest::newRow("palette, no normal colour") << "NoNormalFont" << false << "";
    // Without the group there is no picture name, so the URL is just the folder and a slash, and
    // no colour is set.
    QTest::newRow("missing group") << "NoSuchGroup" << true << "QToolButton{background-image:url(%1/)}";
}

void tst_PictureButton::textColours()
{
    QFETCH(QString, group);
    QFETCH(bool, styleSheetMode);
    QFETCH(QString, hoverSheet);

    CVideoPicButton button;
    button.resize(40, 30);
    button.SetPicture(group, styleSheetMode, BUTTON_FILE);
    Perform(button, "enter");
    QCOMPARE(button.styleSheet(), hoverSheet.arg(ButtonsFolder(*m_fixture)));
}

void tst_PictureButton::pictureIconSelectedByClassName()
{
    QWidget parent;
    // A type selector goes by the class name in the meta-object, so CPictureIcon needs a
    // meta-object of its own to match. The sheet sits on the parent and reaches the icon by
    // cascading.
    parent.setStyleSheet("CPictureIcon{background-color:#ff0000;border:none}");
    CPictureIcon icon(&parent);
    icon.resize(20, 20);
    QCOMPARE(icon.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
}

QTEST_MAIN(tst_PictureButton)
#include "tst_picturebutton.moc"
