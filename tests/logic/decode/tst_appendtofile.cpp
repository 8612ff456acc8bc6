// Appending bytes to a file: what the file holds afterwards and what the caller is told, for a
// new file, one that holds bytes, and places where nothing can be written.
#include "AppendToFile.h"
#include "FileSizeLimit.h"

#include <QtTest>

#include <memory>

// Checks AppendToFile by its return value and by the file's content afterwards. The appends test
// runs once for each row of appends_data: it prepares the place in a fresh temporary folder, makes
// the call, under a size limit if the row has one, and reads the file back. Null byte arrays in
// the rows mean that no file exists, so they must stay distinct from empty ones. Bad arguments are
// tested separately, without a table.
class tst_AppendToFile : public QObject
{
    Q_OBJECT
private slots:
    void appends_data();
    void appends();
    void refusesWhatNamesNothing();
};

void tst_AppendToFile::appends_data()
{
    QTest::addColumn<QString>("place");     // "file", "folder" (a folder in the file's place), "missing folder"
    QTest::addColumn<QByteArray>("before"); // null: no file before
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("limit_bytes"); // the process's file-size limit, 0 for none
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("after"); // null: no file after

    QTest::newRow("new file") << "file" << QByteArray() << QByteArray("abc") << 0 << 0 << QByteArray("abc");
    // The explicit lengths keep the zero byte inside the data: 2 bytes held plus 3 appended make
    // 5.
    QTest::newRow("after what the file holds")
        << "file" << QByteArray("xy") << QByteArray("a\0b", 3) << 0 << 0 << QByteArray("xya\0b", 5);
    QTest::newRow("nothing to append") << "file" << QByteArray("xy") << QByteArray("") << 0 << 0 << QByteArray("xy");
    QTest::newRow("folder in the file's place")
        << "folder" << QByteArray() << QByteArray("abc") << 0 << -1 << QByteArray();
    QTest::newRow("folder missing") << "missing folder" << QByteArray() << QByteArray("abc") << 0 << -1 << QByteArray();
    // With 2 bytes held and a limit of 4, only "ab" of the six bytes fits. The call fails, yet the
    // part written stays in the file.
    QTest::newRow("disk full after two bytes")
        << "file" << QByteArray("xy") << QByteArray("abcdef") << 4 << -1 << QByteArray("xyab");
}

void tst_AppendToFile::appends()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, bytes);
    QFETCH(int, limit_bytes);
    QFETCH(int, result);
    QFETCH(QByteArray, after);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath(QStringLiteral("talk.pcm"));
    if (place == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    // The folder "gone" is never created, so the path has no parent.
    if (place == QLatin1String("missing folder"))
        path = folder.filePath(QStringLiteral("gone/talk.pcm"));
    if (!before.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }

    int answer = 0;
    {
        // The limit lives only in this block, so it is gone before the file is read back.
        std::unique_ptr<FileSizeLimit> limit;
        if (limit_bytes > 0)
            limit = std::make_unique<FileSizeLimit>(limit_bytes);
        answer = AppendToFile(QFile::encodeName(path).constData(), bytes.constData(), int(bytes.size()));
    }
    QCOMPARE(answer, result);
    QFile file(path);
    if (after.isNull()) {
        // Asks for a regular file, not mere existence, because the "folder" row leaves a directory
        // at this path.
        QVERIFY(!QFileInfo(path).isFile());
        return;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after);
}

void tst_AppendToFile::refusesWhatNamesNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("talk.pcm")));
    QCOMPARE(AppendToFile(nullptr, "abc", 3), -1);
    QCOMPARE(AppendToFile(path.constData(), "abc", -1), -1);
    QCOMPARE(AppendToFile(path.constData(), nullptr, 3), -1);
    // None of the three refused calls may leave a file behind.
    QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(path)));
    // Null bytes are accepted when the length is 0.
    QCOMPARE(AppendToFile(path.constData(), nullptr, 0), 0);
}

QTEST_MAIN(tst_AppendToFile)
#include "tst_appendtofile.moc"
