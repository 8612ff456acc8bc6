// The map picture dialog: refusals of an empty path or name, a cancelled browse, the maps folder
// made, taken names, a failed copy that keeps the dialog open, and a picture used in place.
#include "CEditMapSources.h"
#include "CInitLanguage.h"
#include "EmapFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// The dialog with its file chooser and message box answered by the test.
class TestedDialog : public CEditMapSources
{
public:
    TestedDialog()
        : CEditMapSources(nullptr)
    {
    }
    // Paths handed out in order, one per browse; once the list is empty a browse counts as
    // cancelled. A test must queue its paths before clicking.
    QStringList m_answers;
    // Texts of the messages in the order shown, so a test can check both the wording and that no
    // further message came.
    QStringList m_messages;

protected:
    // Stands in for the file chooser, which would block the test waiting for a user; the three
    // arguments are ignored.
    QString ChooseFile(const QString&, const QString&, const QString&) override
    {
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    }
    void ShowMessage(const QString& text) override { m_messages << text; }
};

} // namespace

// Drives the dialog through its child widgets, found by object name, without showing it. Its
// result() therefore stays at QDialog's initial 0 until the OK handling finishes the dialog.
class tst_EditMapSources : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each data row, so pictures left by one row take no names in the
    // next.
    void init() { m_fixture = std::make_unique<EmapFixture>(); }
    // The old fixture must go before init() builds the next: make_unique constructs first and
    // assigns after, so a surviving old fixture would release the singletons the new one had just
    // created.
    void cleanup() { m_fixture.reset(); }
    void refusals_data();
    void refusals();
    void copiesUnderAFreeName_data();
    void copiesUnderAFreeName();
    void pictureInTheMapsFolderIsUsedInPlace();
    void failedCopyKeepsTheDialogOpen();

private:
    // A picture outside the maps folder.
    QString OutsidePicture(const QString& name, QColor colour) const
    {
        // Beside the organization folder, so the picture has to be copied to reach the maps
        // folder.
        const QString folder = m_fixture->Tree().OrgFolder() + QStringLiteral("/../pictures/");
        QDir().mkpath(folder);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        image.save(folder + name);
        return QDir::cleanPath(folder + name);
    }
    // Uses up one queued answer through the browse click, then types the name, so the typed name
    // is the one present at OK.
    static void Fill(TestedDialog& dialog, const QString& name)
    {
        dialog.findChild<QPushButton*>(QStringLiteral("browse"))->click();
        dialog.findChild<QLineEdit*>(QStringLiteral("mapName"))->setText(name);
        dialog.findChild<QTextEdit*>(QStringLiteral("description"))->setPlainText(QStringLiteral("North wing"));
    }
    static void Ok(TestedDialog& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click(); }

    std::unique_ptr<EmapFixture> m_fixture;
};

void tst_EditMapSources::refusals_data()
{
    QTest::addColumn<int>("browses");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no path") << 0 << QStringLiteral("Ground") << QStringLiteral("Emap.The path of picture is empty!");
    // A second browse cancelled empties the path chosen by the first.
    QTest::newRow("cancelled browse") << 2 << QStringLiteral("Ground")
                                      << QStringLiteral("Emap.The path of picture is empty!");
    QTest::newRow("no name") << 1 << QString() << QStringLiteral("Emap.The name of picture is empty!");
}

void tst_EditMapSources::refusals()
{
    QFETCH(int, browses);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestedDialog dialog;
    // One answer for up to two browses: with browses = 2 the first takes the picture and the
    // second gets an empty path. With 0 it stays unused.
    dialog.m_answers << OutsidePicture(QStringLiteral("plan.png"), Qt::red);
    for (int i = 0; i < browses; ++i)
        dialog.findChild<QPushButton*>(QStringLiteral("browse"))->click();
    dialog.findChild<QLineEdit*>(QStringLiteral("mapName"))->setText(name);
    Ok(dialog);
    QCOMPARE(dialog.m_messages, QStringList{TranslateKey(message)});
    QCOMPARE(dialog.result(), 0);
    // In the "no name" row the path is valid, so this shows that the name is checked before
    // anything is copied.
    QVERIFY(!QFileInfo::exists(m_fixture->MapsFolder() + QStringLiteral("plan.png")));
}

void tst_EditMapSources::copiesUnderAFreeName_data()
{
    QTest::addColumn<int>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << 0 << QStringLiteral("plan.png");
    QTest::newRow("taken") << 1 << QStringLiteral("plan_2.png");
    QTest::newRow("taken twice") << 2 << QStringLiteral("plan_3.png");
}

// The suffix starts at 2 and goes up until a name is free: with plan.png and plan_2.png present,
// the copy becomes plan_3.png.
void tst_EditMapSources::copiesUnderAFreeName()
{
    QFETCH(int, taken);
    QFETCH(QString, expected);
    if (taken > 0)
        m_fixture->WritePicture(QStringLiteral("plan.png"), QSize(10, 10));
    if (taken > 1)
        m_fixture->WritePicture(QStringLiteral("plan_2.png"), QSize(10, 10));
    // In the "free" row the maps folder does not exist yet, so the dialog has to make it.
    QVERIFY(!QDir(m_fixture->MapsFolder()).exists() || taken > 0);
    TestedDialog dialog;
    dialog.m_answers << OutsidePicture(QStringLiteral("plan.png"), Qt::red);
    // The angle brackets are markup characters in XML; name() must return them as typed.
    Fill(dialog, QStringLiteral("Ground <1>"));
    Ok(dialog);
    QVERIFY(dialog.m_messages.isEmpty());
    QCOMPARE(dialog.result(), 1);
    QCOMPARE(dialog.path(), expected);
    QCOMPARE(dialog.name(), QStringLiteral("Ground <1>"));
    QCOMPARE(dialog.description(), QStringLiteral("North wing"));
    const QImage copy(m_fixture->MapsFolder() + expected);
    // The pictures already there are 10 x 10, so 40 x 30 proves that the expected file is the new
    // copy.
    QCOMPARE(copy.size(), QSize(40, 30));
    QCOMPARE(copy.pixelColor(0, 0), QColor(Qt::red));
}

void tst_EditMapSources::pictureInTheMapsFolderIsUsedInPlace()
{
    m_fixture->WritePicture(QStringLiteral("plan.png"), QSize(10, 10));
    TestedDialog dialog;
    dialog.m_answers << m_fixture->MapsFolder() + QStringLiteral("plan.png");
    Fill(dialog, QStringLiteral("Ground"));
    Ok(dialog);
    QCOMPARE(dialog.result(), 1);
    QCOMPARE(dialog.path(), QStringLiteral("plan.png"));
    // A needless copy would find plan.png taken and show up here as a second file.
    QCOMPARE(QDir(m_fixture->MapsFolder()).entryList(QDir::Files), QStringList{QStringLiteral("plan.png")});
}

void tst_EditMapSources::failedCopyKeepsTheDialogOpen()
{
    // A folder in the maps folder's place: it cannot be made.
    m_fixture->Tree().WriteFile(QStringLiteral("Organization/maps"), "not a folder");
    TestedDialog dialog;
    dialog.m_answers << OutsidePicture(QStringLiteral("plan.png"), Qt::red);
    Fill(dialog, QStringLiteral("Ground"));
    Ok(dialog);
    QCOMPARE(dialog.m_messages, QStringList{TranslateKey(QStringLiteral("Emap.Copy picture failed!"))});
    QCOMPARE(dialog.result(), 0);
    // The typed name survives the failure, so the operator can try again without entering it anew.
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("mapName"))->text(), QStringLiteral("Ground"));
}

QTEST_MAIN(tst_EditMapSources)
#include "tst_editmapsources.moc"
