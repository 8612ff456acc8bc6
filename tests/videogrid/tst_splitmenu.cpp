// The split menu (normal and custom split pictures, the choice signal, the editor button) and
// the editor's tab button.
#include "CMosaiqSkin.h"
#include "CSegmentationDialog.h"
#include "CSplitButton.h"
#include "CSplitCustomDialog.h"
#include "DefaultSplits.h"
#include "GridFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// Drives the split menu as a user would and checks what it shows, what it emits and when it
// closes; the last test covers the tab button of the editor. The pictures come from the split
// tables in the shared CMosaiqSkin, so init loads these again for each test and data row, and an
// edit made by one test does not reach the next. Each test builds its own menu after that, because
// the texts, the style sheet and the first pictures are taken from the skin when the menu is
// built.
class tst_SplitMenu : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void choiceEmitsKindAndIndex_data();
    void choiceEmitsKindAndIndex();
    void customPicturesRedrawnOnShow();
    void textsAndSheetFromSkin();
    void pressOutsideClosesWithoutReplay();
    void editButtonRunsEditor();
    void splitButtonColours_data();
    void splitButtonColours();

private:
    // Held as a member so that it outlives the menu a test builds on its stack; cleanup drops it
    // afterwards.
    std::unique_ptr<GridFixture> m_fixture;
};

namespace {

// Counts the mouse presses that reach the object it is installed on. Returning false lets each
// event continue to its target, so counting does not change what happens.
struct PressCounter : QObject
{
    int presses = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// Converted to the same format as Preview, because QImage treats pictures of different formats as
// unequal even where they look alike.
QImage IconImage(const QToolButton* button)
{
    return button->icon().pixmap(30, 30).toImage().convertToFormat(QImage::Format_RGB32);
}

// Draws the expected picture through the same function of the skin, with the colours the menu's
// icons must have.
QImage Preview(bool custom, int index)
{
    return CMosaiqSkin::GetInstance()
        ->DrawSplitPixmap(custom, index, "#5c6576", "#eeeeee")
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

void tst_SplitMenu::init()
{
    m_fixture = std::make_unique<GridFixture>();
    // The fixture starts without a SplitInfo.xml, so this puts the defaults back over anything an
    // earlier test wrote into the tables.
    CMosaiqSkin::GetInstance()->LoadSplits();
}

void tst_SplitMenu::cleanup()
{
    m_fixture.reset();
}

void tst_SplitMenu::choiceEmitsKindAndIndex_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");

    // Button names count from 1 and the emitted index from 0, so btnN10 must give 9; kind is 0 for
    // a normal and 1 for a custom split.
    QTest::newRow("first normal") << "btnN1" << 0 << 0;
    QTest::newRow("last normal") << "btnN10" << 0 << 9;
    QTest::newRow("third custom") << "btnC3" << 1 << 2;
    QTest::newRow("sixth custom") << "btnC6" << 1 << 5;
}

void tst_SplitMenu::choiceEmitsKindAndIndex()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(int, index);

    CSplitCustomDialog menu;
    QSignalSpy spy(&menu, &CSplitCustomDialog::sig_btnWndSwidch);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.findChild<QToolButton*>(button)->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), QVariantList({kind, index}));
    // A choice also closes the menu, without a further click.
    QVERIFY(!menu.isVisible());
}

void tst_SplitMenu::customPicturesRedrawnOnShow()
{
    CSplitCustomDialog menu;
    QToolButton* normal = menu.findChild<QToolButton*>("btnN1");
    QToolButton* custom = menu.findChild<QToolButton*>("btnC1");
    // The skin draws at the size the buttons show, so no scaling blurs the icons and they can be
    // compared pixel by pixel.
    QCOMPARE(CMosaiqSkin::GetInstance()->m_previewIconSize, QSize(30, 30));
    QCOMPARE(custom->iconSize(), QSize(30, 30));
    const QImage normalBefore = IconImage(normal);
    QCOMPARE(normalBefore, Preview(false, 0));
    QCOMPARE(IconImage(custom), Preview(true, 0));

    // An edit of both tables: only the custom picture follows, the next time the menu shows.
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    // Both tables change from one window to four, so a picture that is drawn again cannot look the
    // same as before.
    skin->m_customSplits[0] = DefaultNormalSplit(1);
    skin->m_normalSplits[0] = DefaultNormalSplit(1);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QCOMPARE(IconImage(custom), Preview(true, 0));
    QVERIFY(IconImage(custom) != normalBefore);
    QCOMPARE(IconImage(normal), normalBefore);
}

void tst_SplitMenu::textsAndSheetFromSkin()
{
    // Written before the menu is built, since the menu takes its sheet at that point. The .*? in
    // the url is a placeholder that must come back replaced by the skin's folder.
    m_fixture->Tree().WriteFile("ResourcesBlank/Qss/liveviewsheet.qss",
                                "QToolButton#btnEditSplit{image:url(.*?/LiveView/EditSplit.png)}");
    CSplitCustomDialog menu;
    const QString skin = CMosaiqSkin::GetInstance()->m_strSkinPath;
    QCOMPARE(menu.styleSheet(), "QToolButton#btnEditSplit{image:url(" + skin + "/LiveView/EditSplit.png)}");
    // No language file in this process: the keys show as they are.
    QCOMPARE(menu.findChild<QLabel*>("labNormal")->text(), QString("Mosaiq.Normal Split"));
    QCOMPARE(menu.findChild<QLabel*>("labCustom")->text(), QString("Mosaiq.Custom Split"));
    QCOMPARE(menu.findChild<QToolButton*>("btnEditSplit")->toolTip(), QString("Mosaiq.Edit split"));
    QVERIFY(menu.windowFlags() & Qt::Popup);
}

void tst_SplitMenu::pressOutsideClosesWithoutReplay()
{
    QWidget below;
    below.resize(400, 400);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    PressCounter pressesBelow;
    below.installEventFilter(&pressesBelow);

    CSplitCustomDialog menu;
    menu.move(below.mapToGlobal(QPoint(10, 10)));
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The click goes to the window below, near its lower right corner, while the popup is open; it
    // has to close the menu.
    QTest::mouseClick(below.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(380, 380));
    QTRY_VERIFY(!menu.isVisible());
    // Qt can replay the press that closed a popup to the widget underneath. None may arrive here,
    // or closing the menu would also act on the window below.
    QCOMPARE(pressesBelow.presses, 0);
}

void tst_SplitMenu::editButtonRunsEditor()
{
    CSplitCustomDialog menu;
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QString editorTitleKey;
    // The click on the edit button returns only after the modal editor has closed. The timer is
    // therefore queued first and fires inside the editor's event loop, where it reads the title
    // and closes the editor.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<CSegmentationDialog*>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda; the title then stays empty and the comparison
        // after the click fails as well.
        QVERIFY(editor);
        editorTitleKey = editor->findChild<QLabel*>("labtitle")->text();
        editor->slot_Closewindow();
    });
    menu.findChild<QToolButton*>("btnEditSplit")->click();
    QCOMPARE(editorTitleKey, QString("Mosaiq.Custom Layout"));
    QVERIFY(!menu.isVisible());
    // Opening the editor and closing it unchanged must not write a file.
    QVERIFY(!m_fixture->SplitInfoExists());
}

void tst_SplitMenu::splitButtonColours_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");

    QTest::newRow("dark, selected") << 1 << true << QColor("#e90202") << QColor("#ffffff");
    QTest::newRow("dark, unselected") << 1 << false << QColor("#222428") << QColor("#ffffff");
    QTest::newRow("light, selected") << 2 << true << QColor("#2279c3") << QColor("#ffffff");
    // The only row with black text; the other three backgrounds carry white.
    QTest::newRow("light, unselected") << 2 << false << QColor("#aeb6c5") << QColor("#000000");
}

void tst_SplitMenu::splitButtonColours()
{
    QFETCH(int, style);
    QFETCH(bool, selected);
    QFETCH(QColor, background);
    QFETCH(QColor, text);

    // Stands beside the fixture from init to select the style of this row, and goes out of scope
    // before cleanup releases the other.
    GridFixture fixture(style);
    CSplitButton button;
    button.SetText("8");
    button.SetSelected(selected);
    const QString sheet = button.styleSheet();
    QVERIFY2(sheet.startsWith("background-color:" + background.name() + ";color:" + text.name() + ";"),
             qPrintable(sheet));

    // Drawn: the label's background and its text in those colours.
    const QImage picture = button.grab().toImage();
    auto* label = button.findChild<QLabel*>("label");
    // The picture shows the whole button, so the label's rectangle is moved into the button's
    // coordinates before pixels are read.
    const QRect labelRect(label->mapTo(&button, QPoint(0, 0)), label->size());
    QCOMPARE(picture.pixelColor(labelRect.topLeft() + QPoint(1, 1)), background);
    bool textDrawn = false;
    for (int y = labelRect.top(); y <= labelRect.bottom() && !textDrawn; ++y) {
        // One pixel of the exact text colour is enough: smoothed glyph edges blend with the
        // background, so most of the text may have other colours.
        for (int x = labelRect.left(); x <= labelRect.right() && !textDrawn; ++x)
            textDrawn = picture.pixelColor(x, y) == text;
    }
    QVERIFY(textDrawn);
}

QTEST_MAIN(tst_SplitMenu)
#include "tst_splitmenu.moc"
