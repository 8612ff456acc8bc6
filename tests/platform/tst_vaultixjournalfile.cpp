// The backup program's journal file: it moves on to a new file at its size, keeps the newest
// older files within the folder limit, and loses no line of those it keeps, in order.

#include "VaultixJournalFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
}

QTEST_GUILESS_MAIN(tst_VaultixJournalFile)
} // namespace tst_vaultixjournalfile

#include "tst_vaultixjournalfile.moc"
