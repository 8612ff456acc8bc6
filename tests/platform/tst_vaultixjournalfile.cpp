// The backup program's journal file: it moves on to a new file at its size, keeps the newest
// older files within the folder limit, and loses no line of those it keeps, in order; a journal
// whose path names another file (or none) since it was opened begins again where the path names,
// and a journal that cannot be written says why until it can again.

#include "VaultixJournalFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace tst_vaultixjournalfile {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The journal files of the folder, oldest first, each its bytes.
QList<QByteArray> JournalFiles(const VaultixJournalFile& journal)
{
    QList<QByteArray> files;
    for (int n = journal.OlderFilesKept(); n >= 1; --n)
        if (QFile::exists(journal.OlderFilePath(n)))
            files << ReadAll(journal.OlderFilePath(n));
    files << ReadAll(journal.FilePath());
    return files;
}

class tst_VaultixJournalFile : public QObject
{
    Q_OBJECT
private slots:
    void staysWithinItsLimitsAndKeepsTheNewestLines_data();
    void staysWithinItsLimitsAndKeepsTheNewestLines();
    void aLargeJournalOfAnEarlierRunMovesOn();
    void aFolderThatCannotBeWrittenSaysSo();
    void aJournalGoneFromItsPathBeginsAgainThere_data();
    void aJournalGoneFromItsPathBeginsAgainThere();
    void aFolderInTheJournalsPlaceIsToldUntilItGoes();
};

void tst_VaultixJournalFile::staysWithinItsLimitsAndKeepsTheNewestLines_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("totalSize");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineSize");
    QTest::addColumn<int>("olderKept");
    QTest::newRow("fewer lines than a file") << 1000 << 4000 << 5 << 50 << 3;
    QTest::newRow("many files' worth") << 1000 << 4000 << 500 << 50 << 3;
    QTest::newRow("lines that do not divide the file size") << 1000 << 4000 << 500 << 37 << 3;
    QTest::newRow("a line as large as a file") << 100 << 300 << 20 << 100 << 2;
    QTest::newRow("lines larger than a file") << 100 << 300 << 20 << 150 << 2;
    QTest::newRow("no older file kept") << 1000 << 1000 << 100 << 50 << 0;
    QTest::newRow("the program's own sizes") << int(VaultixJournalFile::kMaxFileSize_bytes)
                                             << int(VaultixJournalFile::kMaxTotalSize_bytes) << 200000 << 120 << 7;
}

void tst_VaultixJournalFile::staysWithinItsLimitsAndKeepsTheNewestLines()
{
    QFETCH(int, fileSize);
    QFETCH(int, totalSize);
    QFETCH(int, lines);
    QFETCH(int, lineSize);
    QFETCH(int, olderKept);
    QTemporaryDir dir;
    VaultixJournalFile journal(dir.path(), fileSize, totalSize);
    QCOMPARE(journal.OlderFilesKept(), olderKept);

    QByteArray written;
    for (int i = 0; i < lines; ++i) {
        QByteArray line = QByteArray::number(i).leftJustified(lineSize - 1, '.') + '\n';
        QVERIFY(journal.Append(line));
        written += line;
    }
    QVERIFY(QFile::exists(journal.FilePath()));
    // Nothing else in the folder: no file beyond the ones kept.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), JournalFiles(journal).size());
    const QList<QByteArray> files = JournalFiles(journal);
    QVERIFY(files.size() <= olderKept + 1);
    qint64 total = 0;
    for (const QByteArray& file : files) {
        // A file holds whole lines; one larger than a file stands alone.
        QVERIFY(file.endsWith('\n'));
        QVERIFY2(file.size() <= std::max(fileSize, lineSize), qPrintable(QString::number(file.size())));
        total += file.size();
    }
    QVERIFY(total <= std::max(totalSize, (olderKept + 1) * lineSize));
    // The files together are the newest lines, in order, without a gap.
    const QByteArray kept = files.join();
    QVERIFY(written.endsWith(kept));
    // And they are all that fits: the oldest kept file was full when the next began.
    if (written.size() > totalSize)
        QVERIFY(kept.size() > totalSize - std::max(fileSize, lineSize));
}

void tst_VaultixJournalFile::aLargeJournalOfAnEarlierRunMovesOn()
{
    QTemporaryDir dir;
    {
        QFile old(dir.filePath(QStringLiteral("Vaultix3.log")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x') + '\n');
    }
    VaultixJournalFile journal(dir.path(), 1000, 3000);
    QVERIFY(journal.Append("first line of this run\n"));
    QCOMPARE(ReadAll(journal.FilePath()), QByteArray("first line of this run\n"));
    QCOMPARE(ReadAll(journal.OlderFilePath(1)).size(), 5001);
    // A file of the right size goes on being written.
    VaultixJournalFile again(dir.path(), 1000, 3000);
    QVERIFY(again.Append("second run\n"));
    QCOMPARE(ReadAll(journal.FilePath()), QByteArray("first line of this run\nsecond run\n"));
}

void tst_VaultixJournalFile::aFolderThatCannotBeWrittenSaysSo()
{
    QTemporaryDir dir;
    VaultixJournalFile journal(dir.filePath(QStringLiteral("missing")), 1000, 3000);
    QVERIFY(!journal.Append("line\n"));
    QVERIFY(!journal.Failure().isEmpty());
}

void tst_VaultixJournalFile::aJournalGoneFromItsPathBeginsAgainThere_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the record folder removed and made again") << "remake folder";
    QTest::newRow("the journal deleted") << "delete";
    QTest::newRow("the journal moved away") << "move";
    QTest::newRow("the journal replaced by another file") << "replace";
}

void tst_VaultixJournalFile::aJournalGoneFromItsPathBeginsAgainThere()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(folder));
    VaultixJournalFile journal(folder);
    QVERIFY(journal.Append("before\n"));
    if (how == QLatin1String("remake folder")) {
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir().mkpath(folder));
    } else if (how == QLatin1String("delete")) {
        QVERIFY(QFile::remove(journal.FilePath()));
    } else if (how == QLatin1String("move")) {
        QVERIFY(QFile::rename(journal.FilePath(), dir.filePath(QStringLiteral("moved.log"))));
    } else {
        QFile other(journal.FilePath() + QStringLiteral(".new"));
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("other\n") == 6);
        other.close();
        QCOMPARE(::rename(QFile::encodeName(other.fileName()).constData(),
                          QFile::encodeName(journal.FilePath()).constData()),
                 0);
    }
    // Looked at again within a second: the lines until then may go where the old file went.
    int line = 0;
    QTRY_VERIFY_WITH_TIMEOUT(journal.Append(QByteArray::number(++line) + '\n') &&
                                 ReadAll(journal.FilePath()).contains(QByteArray::number(line) + '\n'),
                             int(VaultixJournalFile::kLookAgain_ms) * 5);
    QVERIFY(journal.Append("after\n"));
    QVERIFY(ReadAll(journal.FilePath()).endsWith(QByteArray::number(line) + "\nafter\n"));
    QVERIFY(!ReadAll(journal.FilePath()).contains("before"));
    if (how == QLatin1String("replace"))
        QVERIFY(ReadAll(journal.FilePath()).startsWith("other\n"));
    if (how == QLatin1String("move"))
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("moved.log"))).left(7), QByteArray("before\n"));
}

void tst_VaultixJournalFile::aFolderInTheJournalsPlaceIsToldUntilItGoes()
{
    QTemporaryDir dir;
    VaultixJournalFile journal(dir.path());
    QVERIFY(journal.Append("first\n"));
    QVERIFY(QFile::remove(journal.FilePath()));
    QVERIFY(QDir().mkpath(journal.FilePath()));
    QTRY_VERIFY_WITH_TIMEOUT(!journal.Append("lost\n"), int(VaultixJournalFile::kLookAgain_ms) * 5);
    QVERIFY2(!journal.Failure().isEmpty(), "says why");
    QVERIFY(!journal.Append("lost too\n"));
    QVERIFY(QDir(journal.FilePath()).removeRecursively());
    QVERIFY(journal.Append("back\n"));
    QVERIFY(journal.Failure().isEmpty());
    QCOMPARE(ReadAll(journal.FilePath()), QByteArray("back\n"));
}

QTEST_GUILESS_MAIN(tst_VaultixJournalFile)
} // namespace tst_vaultixjournalfile

#include "tst_vaultixjournalfile.moc"
