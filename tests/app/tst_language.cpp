/*
 * Exercises the language code from the rules for single ini lines up to the choice of a language
 * file, the skin folder list and the mapping to a QLocale. Each test fills a FixtureTree with the
 * files it needs and points the reader or CInitLanguage at it. CInitLanguage is one shared
 * instance, so a test releases it first, then calls Init() with the program folder and, where a
 * language is needed, Load() with the settings file. Lookups come after that.
 */
#include "CInitLanguage.h"
#include "CLangIniReader.h"
#include "FixtureTree.h"

#include <QtTest>

class tst_Language : public QObject
{
    Q_OBJECT
private slots:
    void readerLineRules_data();
    void readerLineRules();
    void translateFallsBackToKey_data();
    void translateFallsBackToKey();
    void languageSelection();
    void unknownLanguageIsShownInEnglish_data();
    void unknownLanguageIsShownInEnglish();
    void firstFileOfALanguageWins();
    void noLanguageFolder();
    void skinFoldersAreListed();
    void toLocale_data();
    void toLocale();

private:
    static CInitLanguage* LoadFixture(const FixtureTree& tree, const QByteArray& settingsLanguage);
};

void tst_Language::readerLineRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Lookup keys are the section, a slash and the text before the equals sign, so the line
    // PlayBack.Stop=Stop under [String] is found as String/PlayBack.Stop.
    const QByteArray base("[String]\nPlayBack.Stop=Stop\n");
    QTest::newRow("plain") << base << "String/PlayBack.Stop"
                           << "Stop";
    QTest::newRow("missing key") << base << "String/PlayBack.Play"
                                 << "";
    QTest::newRow("CRLF") << QByteArray("[String]\r\nA.b=x\r\n") << "String/A.b"
                          << "x";
    // A value ends at the next equals sign: A.b=x=y=z yields x and the rest is dropped, so a
    // language file cannot hold a text containing that sign.
    QTest::newRow("cut at second equals") << QByteArray("[String]\nA.b=x=y=z\n") << "String/A.b"
                                          << "x";
    // An empty value reads the same as a missing key, so a caller of Get() cannot tell the two
    // apart.
    QTest::newRow("empty value") << QByteArray("[String]\nA.b=\n") << "String/A.b"
                                 << "";
    // Nothing is trimmed around the equals sign: a blank before it belongs to the key, and one
    // after it to the value.
    QTest::newRow("blank before equals stays in key") << QByteArray("[String]\nA.b =x\n") << "String/A.b "
                                                      << "x";
    QTest::newRow("blank after equals stays in value") << QByteArray("[String]\nA.b= x\n") << "String/A.b"
                                                       << " x";
    QTest::newRow("blanks in brackets kept") << QByteArray("[ String ]\nA.b=x\n") << "String/A.b"
                                             << "";
    QTest::newRow("blanks in brackets section") << QByteArray("[ String ]\nA.b=x\n") << " String /A.b"
                                                << "x";
    // The section name is the whole line without its brackets, so text outside them counts too:
    // x[Str]ing becomes xString.
    QTest::newRow("brackets anywhere") << QByteArray("x[Str]ing\nA.b=x\n") << "xString/A.b"
                                       << "x";
    // Entries above the first section header have an empty section name, which leaves a lookup key
    // starting with the slash.
    QTest::newRow("key before any section") << QByteArray("A.b=x\n[String]\n") << "/A.b"
                                            << "x";
    QTest::newRow("comment without equals ignored") << QByteArray("[String]\n; note\nA.b=x\n") << "String/A.b"
                                                    << "x";
    QTest::newRow("later line replaces") << QByteArray("[String]\nA.b=x\nA.b=y\n") << "String/A.b"
                                         << "y";
    QTest::newRow("UTF-8 without BOM") << QByteArray("[String]\nA.b=caf\xc3\xa9\n") << "String/A.b"
                                       << QString::fromUtf8("caf\xc3\xa9");
    QTest::newRow("UTF-8 BOM") << QByteArray("\xef\xbb\xbf[String]\nA.b=\xe4\xb8\xad\n") << "String/A.b"
                               << QString::fromUtf8("\xe4\xb8\xad");
    const QString utf16Text = QString::fromUtf8("[String]\nA.b=\xe4\xb8\xad\n");
    QByteArray utf16("\xff\xfe");
    // The text is 15 UTF-16 units, so 30 bytes follow the two-byte mark. The length is passed
    // explicitly because each ASCII character carries a zero byte that would end a C string. The
    // units go in as they lie in memory, which agrees with the FF FE mark on a little-endian
    // machine.
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    QTest::newRow("UTF-16 BOM") << utf16 << "String/A.b" << QString::fromUtf8("\xe4\xb8\xad");
}

void tst_Language::readerLineRules()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    FixtureTree tree;
    tree.WriteFile("lang.ini", content);
    const CLangIniReader reader(tree.Root() + "/lang.ini");
    QCOMPARE(reader.Get(key), expected);
}

void tst_Language::translateFallsBackToKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("translated") << "Main.Preview"
                                << "Vorschau";
    QTest::newRow("no line") << "Main.Nothing"
                             << "Main.Nothing";
    // A line without text counts as untranslated, so the user sees the key instead of a blank
    // label.
    QTest::newRow("empty translation") << "Main.Empty"
                                       << "Main.Empty";
    // The reader's cut at the second equals sign reaches translations as well: Main.Sum=a=b is
    // shown as a.
    QTest::newRow("cut at equals") << "Main.Sum"
                                   << "a";
}

void tst_Language::translateFallsBackToKey()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    FixtureTree tree;
    tree.WriteFile("Language/German.ini", "[Info]\nLanguage=German\nAuthor=me\n[String]\n"
                                          "Main.Preview=Vorschau\nMain.Empty=\nMain.Sum=a=b\n");
    const CInitLanguage* language = LoadFixture(tree, "German");
    QCOMPARE(language->Translate(key), expected);
}

// Writes a settings file naming the language, then takes a new instance through Init() and Load().
// The result of Load() is not passed on, so a test that depends on it calls Load() again. The
// returned pointer is the shared instance: callers do not delete it, and it is good until the next
// ReleaseInstance().
CInitLanguage* tst_Language::LoadFixture(const FixtureTree& tree, const QByteArray& settingsLanguage)
{
    tree.WriteConfig("[System]\nLanguage=" + settingsLanguage + "\n");
    // Without the release, languages and skins found for an earlier test's tree could still be in
    // the instance.
    CInitLanguage::ReleaseInstance();
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->Init(tree.ProgramFolder());
    language->Load(tree.ProgramFolder() + "/../Organization/Config.ini");
    return language;
}

void tst_Language::languageSelection()
{
    FixtureTree tree;
    tree.WriteFile("Language/English.ini", "[Info]\nLanguage=English\n[String]\nA.b=B\n");
    tree.WriteFile("Language/NoName.ini", "[Info]\nAuthor=x\n[String]\nA.b=C\n");
    tree.WriteFile("Language/readme.txt", "[Info]\nLanguage=Text\n");

    CInitLanguage* language = LoadFixture(tree, "English");
    // The path is built from the program folder and keeps its "/../" part unresolved, so the check
    // compares that raw text.
    QVERIFY(language->GetLanguageFile().endsWith("/../Language/English.ini"));
    QCOMPARE(language->GetLanguagePath(), language->GetLanguageFile());
    QCOMPARE(language->Translate("A.b"), QString("B"));

    // Only the one named file is a language; "readme.txt" does not match "*ini".
    QString name;
    language->GetLanguageName(0, name);
    QCOMPARE(name, QString("English"));
    // The variable still holds "English" from the call above, so an empty result proves that an
    // index past the end clears the string instead of leaving it alone.
    language->GetLanguageName(1, name);
    QVERIFY(name.isEmpty());
}

void tst_Language::unknownLanguageIsShownInEnglish_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("language");
    QTest::newRow("no file of that language") << QByteArray("[System]\nLanguage=Klingon\n") << "English";
    // Language names are compared with case: "german" does not select German.ini and ends up in
    // English like an unknown name.
    QTest::newRow("name differs in case") << QByteArray("[System]\nLanguage=german\n") << "English";
    QTest::newRow("no language named") << QByteArray("[System]\nMaxtype=false\n") << "English";
    // An empty array makes the test skip writing the settings file, so Load() is given a path
    // where nothing exists.
    QTest::newRow("no settings file") << QByteArray() << "English";
    QTest::newRow("a language of its own") << QByteArray("[System]\nLanguage=German\n") << "German";
}

void tst_Language::unknownLanguageIsShownInEnglish()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, language);
    FixtureTree tree;
    tree.WriteFile("Language/German.ini", "[Info]\nLanguage=German\n[String]\nA.b=in German\n");
    tree.WriteFile("Language/English.ini", "[Info]\nLanguage=English\n[String]\nA.b=in English\n");
    if (!settings.isEmpty())
        tree.WriteConfig(settings);
    CInitLanguage::ReleaseInstance();
    CInitLanguage* lookup = CInitLanguage::GetInstance();
    lookup->Init(tree.ProgramFolder());
    // Falling back to English still counts as success; Load() has to return true in every row,
    // even without a settings file.
    QVERIFY(lookup->Load(tree.ProgramFolder() + "/../Organization/Config.ini"));
    QCOMPARE(lookup->Translate("A.b"), "in " + language);
    QVERIFY(lookup->GetLanguageFile().endsWith("/" + language + ".ini"));
    QString name;
    // The current index has to follow the language in use, not the one asked for: with Klingon in
    // the settings it leads to the name English.
    lookup->GetLanguageName(lookup->GetCurLanguageIndex(), name);
    QCOMPARE(name, language);
}

void tst_Language::firstFileOfALanguageWins()
{
    FixtureTree tree;
    tree.WriteFile("Language/a.ini", "[Info]\nLanguage=English\n[String]\nA.b=from a\n");
    tree.WriteFile("Language/b.ini", "[Info]\nLanguage=English\n[String]\nA.b=from b\n");
    // With two files for one language the first in directory order wins, and that order is up to
    // the file system. The test therefore takes the same unsorted listing and derives the expected
    // text from it: a.ini in front gives "from a".
    const QStringList listing = QDir(tree.Root() + "/Language").entryList({"*ini"}, QDir::Files, QDir::Unsorted);
    const CInitLanguage* language = LoadFixture(tree, "English");
    QCOMPARE(language->Translate("A.b"), "from " + listing.first().left(1));
}

void tst_Language::noLanguageFolder()
{
    FixtureTree tree;
    CInitLanguage* language = LoadFixture(tree, "English");
    // With no language files there is no English to fall back to, so Load() fails, yet Translate()
    // stays usable and returns the key.
    QVERIFY(!language->Load(tree.ProgramFolder() + "/../Organization/Config.ini"));
    QCOMPARE(language->Translate("Main.Preview"), QString("Main.Preview"));
    QVERIFY(language->GetLanguageFile().isEmpty());
}

void tst_Language::skinFoldersAreListed()
{
    FixtureTree tree;
    tree.WriteFile("bin/skin/black/a.png", "x");
    tree.WriteFile("bin/skin/white/a.png", "x");
    tree.WriteFile("bin/skin/notes.txt", "not a skin");
    tree.WriteFile("bin/themes/blue/a.png", "x");
    // The link points to a real skin folder but is absent from the expected entries: linked
    // folders are not listed.
    QVERIFY(QFile::link(tree.ProgramFolder() + "/skin/black", tree.ProgramFolder() + "/skin/linked"));

    CInitLanguage::ReleaseInstance();
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->Init(tree.ProgramFolder());
    QStringList entries;
    for (const CInitLanguage::SkinEntry& skin : language->GetSkinEntries())
        entries << skin.name + "=" + skin.path;
    // Sorting frees the comparison from the order in which the folders are found.
    entries.sort();
    QCOMPARE(entries, QStringList({"black=skin/black", "white=skin/white"}));
    // Nothing chooses a skin from the list.
    QVERIFY(language->GetCurSkinName().isEmpty());
    QVERIFY(language->GetCurSkinPath().isEmpty());

    language->SetSkinFolderName("themes");
    // A new folder name takes effect with the next Init(), which rebuilds the list instead of
    // adding to it: one entry is left here, not three.
    language->Init(tree.ProgramFolder());
    QCOMPARE(language->GetSkinEntries().size(), 1);
    QCOMPARE(language->GetSkinEntries().first().path, QString("themes/blue"));

    language->SetSkinFolderName("missing");
    language->Init(tree.ProgramFolder());
    QVERIFY(language->GetSkinEntries().isEmpty());
    // Drops the instance that still has the changed skin folder name, so that later tests do not
    // inherit it.
    CInitLanguage::ReleaseInstance();
}

void tst_Language::toLocale_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QLocale>("expected");
    QTest::newRow("Chinese") << QByteArray("Chinese") << QLocale(QLocale::Chinese, QLocale::China);
    QTest::newRow("TradChinese") << QByteArray("TradChinese") << QLocale(QLocale::Chinese, QLocale::Taiwan);
    QTest::newRow("FRANCAIS") << QByteArray("FRANCAIS") << QLocale(QLocale::French, QLocale::France);
    QTest::newRow("Polan") << QByteArray("Polan") << QLocale(QLocale::Polish, QLocale::Poland);
    QTest::newRow("Russian") << QByteArray("Russian") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("Spanish") << QByteArray("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain);
    // A name outside the known set maps to US English instead of leaving the locale unset.
    QTest::newRow("other") << QByteArray("Klingon") << QLocale(QLocale::English, QLocale::UnitedStates);
}

void tst_Language::toLocale()
{
    QFETCH(QByteArray, name);
    QFETCH(QLocale, expected);
    FixtureTree tree;
    // The tree holds no language files, so the locale has to come from the name in the settings,
    // not from a loaded translation.
    const CInitLanguage* language = LoadFixture(tree, name);
    QLocale locale;
    language->ToLocale(locale);
    QCOMPARE(locale, expected);
}

QTEST_GUILESS_MAIN(tst_Language)
#include "tst_language.moc"
