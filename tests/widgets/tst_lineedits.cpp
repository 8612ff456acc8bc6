// The password edit's focus signal and the path edit: its browse button and what each mode
// asks the chooser and writes back.
#include "CFileLineEdit.h"
#include "CPasswordlineEdit.h"
#include "WidgetFixture.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Checks the two edits without opening a chooser or needing real focus. For the path edit, a click
// on the browse button or a direct call of button_click ends in one of the two virtual choosers,
// which ScriptedFileEdit overrides to record the question and return a prepared answer.
// FileEditPage sets the mode first, and the tests then compare the question or the text written
// back.
class tst_LineEdits : public QObject
{
    Q_OBJECT
private slots:
    void passwordAnnouncesFocusFirst();
    void browseAsksByMode_data();
    void browseAsksByMode();
    void browseResult_data();
    void browseResult();
    void buttonCoversTheRightEndOnResize();
    void buttonGoesWithTheEdit();
};

namespace {

// Answers the choosers from the test instead of opening them, and remembers what was asked.
class ScriptedFileEdit : public CFileLineEdit
{
public:
    using CFileLineEdit::CFileLineEdit;

    // Returned by both choosers; it stays null in browseAsksByMode, which looks only at the
    // question.
    QString answer;
    QString askedKind;
    QString askedCaption;
    QString askedStart;
    QString askedFilter;

protected:
    QString ChooseFile(const QString& caption, const QString& startPath, const QString& filter) override
    {
        askedKind = QStringLiteral("file");
        askedCaption = caption;
        askedStart = startPath;
        askedFilter = filter;
        return answer;
    }
    // No filter is recorded here, so askedFilter stays null, as the folder row expects.
    QString ChooseFolder(const QString& caption, const QString& startFolder) override
    {
        askedKind = QStringLiteral("folder");
        askedCaption = caption;
        askedStart = startFolder;
        return answer;
    }
};

// A page holding one scripted path edit in the given mode, showing a start text.
struct FileEditPage
{
    // Declared first so that it is built before the widgets and destroyed after them.
    WidgetFixture context;
    QWidget page;
    // Declared after the page it is a child of, so it is destroyed first and leaves the page's
    // child list; otherwise the page would try to delete a member.
    ScriptedFileEdit edit{&page};

    FileEditPage(int mode, bool binaryFile, const QString& text)
    {
        // Mode and flag are set after construction, so the edit has to read them when the button
        // is clicked.
        edit.m_mode = mode;
        edit.m_binaryFile = binaryFile;
        edit.setText(text);
    }
};

QPushButton* BrowseButtonOf(const QWidget& parent)
{
    // The search starts at the page because the button is a sibling of the edit, not its child.
    return parent.findChild<QPushButton*>(QStringLiteral("filebrowsebutton"));
}

} // namespace

void tst_LineEdits::passwordAnnouncesFocusFirst()
{
    CPasswordlineEdit edit;
    edit.setText(QStringLiteral("secret"));
    QList<bool> selectedAtSignal;
    // The slot runs inside the emission, so it sees the selection as it is at that very moment.
    connect(&edit, &CPasswordlineEdit::sig_focusIn, this, [&] { selectedAtSignal << edit.hasSelectedText(); });

    // A tab focus makes the line edit select its text, so the selection shows whether its own
    // focus handling had already run when the signal came.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &focusIn);
    // A list with exactly one false also proves that the signal came once. The next check shows
    // that the normal focus handling still ran afterwards.
    QCOMPARE(selectedAtSignal, QList<bool>{false});
    QCOMPARE(edit.selectedText(), QStringLiteral("secret"));
}

// Modes 1 and 2 win over the binary flag. With another mode the flag chooses the binary filter,
// and without it the folder chooser is asked.
void tst_LineEdits::browseAsksByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("binaryFile");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");

    QTest::newRow("wav") << 1 << false << "file"
                         << "Select a wav file"
                         << "Wav File(*.wav)";
    QTest::newRow("wav, binary set") << 1 << true << "file"
                                     << "Select a wav file"
                                     << "Wav File(*.wav)";
    QTest::newRow("xml, binary set") << 2 << true << "file"
                                     << "Select a xml file"
                                     << "Xml File(*.xml)";
    QTest::newRow("binary") << 0 << true << "file" << QString() << "*.bin;;*.*";
    QTest::newRow("binary, other mode") << 7 << true << "file" << QString() << "*.bin;;*.*";
    QTest::newRow("folder") << 0 << false << "folder"
                            << "/rec/start" << QString();
}

void tst_LineEdits::browseAsksByMode()
{
    QFETCH(int, mode);
    QFETCH(bool, binaryFile);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, filter);

    FileEditPage page(mode, binaryFile, QStringLiteral("/rec/start"));
    ScriptedFileEdit& edit = page.edit;
    BrowseButtonOf(page.page)->click();
    QCOMPARE(edit.askedKind, kind);
    QCOMPARE(edit.askedCaption, caption);
    // A null and an empty string compare equal, so this check is needed to tell them apart.
    QCOMPARE(edit.askedCaption.isNull(), caption.isNull());
    QCOMPARE(edit.askedFilter, filter);
    // A file chooser starts at the edit's text. The folder chooser gets that text as its caption
    // and starts in the current directory.
    QCOMPARE(edit.askedStart, kind == QLatin1String("file") ? QStringLiteral("/rec/start") : QDir::currentPath());
}

void tst_LineEdits::browseResult_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("binaryFile");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    // "@" stands for the test's temporary folder, which holds a readable alarm.wav.
    QTest::newRow("readable file") << 1 << false << "@/alarm.wav"
                                   << "@/alarm.wav";
    QTest::newRow("readable file, dotted path") << 1 << false << "@/sub/../alarm.wav"
                                                << "@/alarm.wav";
    QTest::newRow("cancelled file") << 1 << false << ""
                                    << "old";
    QTest::newRow("unreadable file") << 2 << false << "@/missing.xml"
                                     << "old";
    // This folder is not created by the test, yet it is accepted: the readability condition
    // applies to files.
    QTest::newRow("folder") << 0 << false << "/media/records"
                            << "/media/records";
    QTest::newRow("folder with backslashes") << 0 << false << "D:\\media\\records"
                                             << "D:/media/records";
    QTest::newRow("cancelled folder") << 0 << false << ""
                                      << "old";
}

void tst_LineEdits::browseResult()
{
    QFETCH(int, mode);
    QFETCH(bool, binaryFile);
    QFETCH(QString, answer);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    // The dotted row passes through sub, which has to exist for the path to resolve on every
    // platform.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    QFile sound(folder.filePath(QStringLiteral("alarm.wav")));
    QVERIFY(sound.open(QIODevice::WriteOnly));
    sound.close();

    FileEditPage page(mode, binaryFile, QStringLiteral("old"));
    // The replacement works in place and leaves answers without "@" as they are.
    page.edit.answer = answer.replace(QLatin1Char('@'), folder.path());
    page.edit.button_click();
    QCOMPARE(page.edit.text(), expected.replace(QLatin1Char('@'), folder.path()));
}

void tst_LineEdits::buttonCoversTheRightEndOnResize()
{
    WidgetFixture context;
    QWidget page;
    page.resize(400, 200);
    CFileLineEdit edit(&page);
    QPushButton* button = BrowseButtonOf(page);
    QCOMPARE(button->parentWidget(), &page);
    QVERIFY(button->styleSheet().contains(context.SkinFolder() + QStringLiteral("/Dialog/file.png")));
    QCOMPARE(edit.focusPolicy(), Qt::NoFocus);
    // A hidden widget gets its resize event only when it is shown, so the page must be visible
    // before the geometry is set.
    page.show();

    edit.setGeometry(10, 20, 200, 24);
    // The edit spans x 10 to 210. The button starts at 186 and is 23 wide, so it ends at 209, one
    // pixel inside; height 22 leaves a pixel above and below. The text margin equals the button's
    // width, so text does not run under it.
    QCOMPARE(button->geometry(), QRect(186, 21, 23, 22));
    QCOMPARE(edit.textMargins().right(), 23);

    // A move without a new size sends no resize event, and the button keeps its place.
    edit.move(50, 60);
    QCOMPARE(button->geometry(), QRect(186, 21, 23, 22));
}

void tst_LineEdits::buttonGoesWithTheEdit()
{
    WidgetFixture context;
    QWidget page;
    auto* edit = new CFileLineEdit(&page);
    // The button belongs to the page, which lives on, so it has to be removed by the edit's own
    // destruction. QPointer turns null when that happens.
    const QPointer<QPushButton> button = BrowseButtonOf(page);
    QVERIFY(button);
    delete edit;
    QVERIFY(!button);
}

QTEST_MAIN(tst_LineEdits)
#include "tst_lineedits.moc"
