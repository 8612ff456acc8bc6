// The address editor: typing into the octet fields, the hop from field to field, the octet
// accessors and the cell layout.
#include "CIPLineEdit.h"
#include "COneIPLineEdit.h"

#include <QVBoxLayout>
#include <QtTest>

// Feeds key events to the octet fields and reads the outcome from their text, the selection and
// the focus. The typing tests run in an EditorWindow, shown and active, because key clicks are
// sent to the application's focus widget. The octet and layout tests use a bare editor that is
// never shown. Every test builds its own editor, so no text or focus carries over between tests or
// data rows.
class tst_IPAddressEdit : public QObject
{
    Q_OBJECT
private slots:
    void typingHops_data();
    void typingHops();
    void hopSelectsTheNextFieldWhole();
    void fourthFieldKeepsTheFocus();
    void anyKeyReleasedOnAFullFieldHops();
    void editorFocusGoesToTheFirstField();
    void octetAccess_data();
    void octetAccess();
    void fieldsAndDotsShareTheWidth();
};

namespace {

// A shown, active window holding one editor, so focus moves as it does for the operator.
struct EditorWindow
{
    QWidget window;
    CIPLineEdit* editor = nullptr;
    // Taken in findChildren order. The tests use index i as octet i, so they rely on the editor
    // creating its fields from left to right.
    QList<COneIPLineEdit*> fields;

    EditorWindow()
    {
        // Layout and editor both become children of the window, so the window's destructor frees
        // them.
        auto* layout = new QVBoxLayout(&window);
        editor = new CIPLineEdit(&window);
        editor->setFixedSize(160, 24);
        layout->addWidget(editor);
        fields = editor->findChildren<COneIPLineEdit*>();
        window.show();
        window.activateWindow();
    }

    // Showing and activating are requests to the window system, so a test has to wait here before
    // it sends keys. Returns false on a timeout.
    bool Activated() { return QTest::qWaitForWindowActive(&window); }

    int FocusedField() const
    {
        // The result is -1 when the focus is elsewhere: the cast gives null for another kind of
        // widget, and null is not in the list.
        return static_cast<int>(fields.indexOf(qobject_cast<COneIPLineEdit*>(QApplication::focusWidget())));
    }

    // Each character goes to whichever field has the focus at that moment.
    void Type(const QString& keys) const
    {
        for (const QChar key : keys)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    }
};

} // namespace

// The rows pin one rule: field 0 hops once no further digit could keep it within 255. So 25 waits,
// as 250 to 255 are possible, while 26 hops, as 260 is already too much, and 192 hops because it
// has three digits.
void tst_IPAddressEdit::typingHops_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<int>("focusedField");

    QTest::newRow("1,9 waits") << "19"
                               << "19" << 0;
    QTest::newRow("1,9,2 hops at the third digit") << "192"
                                                   << "192" << 1;
    QTest::newRow("3,0 hops: first digit above 2") << "30"
                                                   << "30" << 1;
    QTest::newRow("2,6 hops: 2 then above 5") << "26"
                                              << "26" << 1;
    QTest::newRow("2,5 waits for a third digit") << "25"
                                                 << "25" << 0;
    QTest::newRow("2,5,6: the 6 is refused") << "256"
                                             << "25" << 0;
    QTest::newRow("2,5,5 hops") << "255"
                                << "255" << 1;
    QTest::newRow("a digit replaces a lone 0") << "07"
                                               << "7" << 0;
    // The 1 replaces the 0 and the 2 is appended. That leaves two digits, and 12 can still grow to
    // 120, so the focus stays.
    QTest::newRow("0,1,2: no three digits with a leading zero") << "012"
                                                                << "12" << 0;
    QTest::newRow("letters are refused") << "1a"
                                         << "1" << 0;
}

void tst_IPAddressEdit::typingHops()
{
    QFETCH(QString, keys);
    QFETCH(QString, firstField);
    QFETCH(int, focusedField);

    EditorWindow window;
    QVERIFY(window.Activated());
    window.fields[0]->setFocus();
    QCOMPARE(window.FocusedField(), 0);

    window.Type(keys);
    QCOMPARE(window.fields[0]->text(), firstField);
    QCOMPARE(window.FocusedField(), focusedField);
}

// Field 1 starts with 168. The hop selects it whole, so the typed 1 replaces the old text and the
// 0 makes it 10; unselected, the field would already be full with three digits.
void tst_IPAddressEdit::hopSelectsTheNextFieldWhole()
{
    EditorWindow window;
    QVERIFY(window.Activated());
    window.editor->SetOctet(168, 1);
    window.fields[0]->setFocus();

    window.Type(QStringLiteral("192"));
    QCOMPARE(window.FocusedField(), 1);
    QCOMPARE(window.fields[1]->selectedText(), QStringLiteral("168"));
    window.Type(QStringLiteral("10"));
    QCOMPARE(window.fields[1]->text(), QStringLiteral("10"));
    QCOMPARE(window.editor->GetOctet(0), 192);
    QCOMPARE(window.editor->GetOctet(1), 10);
}

// There is no fifth field to hop to, so the 4 arrives at the same field, which already holds three
// digits and refuses it.
void tst_IPAddressEdit::fourthFieldKeepsTheFocus()
{
    EditorWindow window;
    QVERIFY(window.Activated());
    window.fields[3]->setFocus();

    window.Type(QStringLiteral("1234"));
    QCOMPARE(window.fields[3]->text(), QStringLiteral("123"));
    QCOMPARE(window.FocusedField(), 3);
}

void tst_IPAddressEdit::anyKeyReleasedOnAFullFieldHops()
{
    EditorWindow window;
    QVERIFY(window.Activated());
    window.editor->SetOctet(172, 0);
    window.fields[0]->setFocus();

    // Shift inserts no character and 172 was set by code, so the hop must come from the key
    // handling and not from a change of text.
    QTest::keyClick(window.fields[0], Qt::Key_Shift);
    QCOMPARE(window.FocusedField(), 1);
}

void tst_IPAddressEdit::editorFocusGoesToTheFirstField()
{
    EditorWindow window;
    QVERIFY(window.Activated());
    window.editor->setFocus();
    QCOMPARE(window.FocusedField(), 0);
}

void tst_IPAddressEdit::octetAccess_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("text");

    QTest::newRow("first octet") << 192 << 0 << true << "192";
    QTest::newRow("zero") << 0 << 3 << true << "0";
    QTest::newRow("index 4") << 10 << 4 << false << "";
    QTest::newRow("index -1") << 10 << -1 << false << "";
    QTest::newRow("negative value") << -5 << 2 << false << "";
}

void tst_IPAddressEdit::octetAccess()
{
    QFETCH(int, value);
    QFETCH(int, index);
    QFETCH(bool, written);
    QFETCH(QString, text);

    CIPLineEdit editor;
    const QList<COneIPLineEdit*> fields = editor.findChildren<COneIPLineEdit*>();
    QCOMPARE(editor.SetOctet(value, index), written);
    QStringList texts;
    for (const COneIPLineEdit* field : fields)
        texts << field->text();
    QStringList expected = {QString(), QString(), QString(), QString()};
    // Refused rows use indexes such as 4 and -1, which would lie outside the list of four.
    if (written)
        expected[index] = text;
    QCOMPARE(texts, expected);
    // Three outcomes: a written octet reads back as its value, an index outside 0 to 3 gives -1,
    // and an octet left empty, as after the refused -5, reads as 0.
    QCOMPARE(editor.GetOctet(index), written ? qint64(value) : (index < 0 || index > 3 ? -1 : 0));
}

void tst_IPAddressEdit::fieldsAndDotsShareTheWidth()
{
    CIPLineEdit editor;
    editor.setStyleSheet(QStringLiteral("QLineEdit{background:black;border:none;}"));
    editor.resize(105, 24);
    const QImage shot = editor.grab().toImage();

    const QList<COneIPLineEdit*> fields = editor.findChildren<COneIPLineEdit*>();
    // A width of 105 less one pixel at either end leaves 103, which is four fields of 25 and three
    // dots of 1. The fields therefore start 26 apart, and the dots sit in the gaps at 26, 52 and
    // 78.
    const int fieldX[] = {1, 27, 53, 79};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(fields[i]->geometry(), QRect(fieldX[i], 1, 25, 22));
    const int dotY = 24 / 2 + 4;
    for (int dotX : {26, 52, 78}) {
        QCOMPARE(shot.pixelColor(dotX, dotY), QColor(Qt::white));
        // The pixel above the dot, at y 15, must not be white; this pins the dot's upper edge to y
        // 16.
        QVERIFY(shot.pixelColor(dotX, dotY - 1) != QColor(Qt::white));
    }
}

QTEST_MAIN(tst_IPAddressEdit)
#include "tst_ipaddressedit.moc"
