// Every text key the program looks up must have a line in the English language file, so the
// file stays complete as pages are added.
#include "CLangIniReader.h"

#include <QtTest>

class tst_LanguageKeys : public QObject
{
    Q_OBJECT
private slots:
    void everyKeyHasEnglishText();
};

namespace {

// Collects the .cpp and .h files below root, leaving out tests, benchmarks and build output. The
// skip list is compared with the first path component alone, so a folder called tests deeper down
// is still searched. The prefix check also drops top-level names such as build-debug.
QStringList SourceFiles(const QString& root)
{
    QStringList files;
    const QStringList skipped = {"tests", "bench", "build", ".git"};
    QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (!skipped.contains(relative.section('/', 0, 0)) && !relative.startsWith("build"))
            files << path;
    }
    return files;
}

} // namespace

void tst_LanguageKeys::everyKeyHasEnglishText()
{
    // The source folder comes from the environment, so whatever starts this test has to set the
    // variable; otherwise it fails at once.
    const QString root = qEnvironmentVariable("WELO_SOURCE_DIR");
    QVERIFY2(!root.isEmpty(), "WELO_SOURCE_DIR is not set");
    const CLangIniReader english(root + "/resources/Language/English.ini");

    // TranslateKey("..."), TranslateText("...") (the grid library), Translate(QStringLiteral("..."))
    // and LANG_KEY("...") name keys.
    static const QRegularExpression keyUse(
        R"re(\b(?:TranslateKey|TranslateText|Translate|LANG_KEY)\(\s*(?:QStringLiteral\(|QString\(|QLatin1String\()?\s*"((?:[^"\\]|\\.)*)")re");
    QStringList missing;
    int found = 0;
    for (const QString& path : SourceFiles(root)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = keyUse.globalMatch(text); match.hasNext();) {
            QString key = match.next().captured(1);
            // The capture is raw source text, so escaped quotes and backslashes are undone before
            // the lookup: a\"b is looked up as a"b. Other escapes stay as written.
            key.replace("\\\"", "\"").replace("\\\\", "\\");
            ++found;
            if (english.Get("String/" + key).isEmpty())
                missing << QDir(root).relativeFilePath(path) + ": " + key;
        }
    }
    QVERIFY2(found > 0, "no key uses found: the pattern no longer matches the code");
    // Entries include the file path, so a key repeated within one file is reported once, but once
    // more for each further file using it.
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable("keys without English text:\n" + missing.join('\n')));
}

QTEST_GUILESS_MAIN(tst_LanguageKeys)
#include "tst_languagekeys.moc"
