// The file logger: level filter, record forms, buffering, file rollover, disk full, the
// process-wide logger and its handler slots.
#include "CFileLogHandler.h"
#include "CLogManager.h"
#include "LogClock.h"
#include "LogLevel.h"

#include <QtTest>
#include <cerrno>
#include <cstring>

namespace {

// Shared by the fixed clock and the tests: a test moves time by assigning to it. It is a global
// because the clock is installed as a plain function pointer, which can carry no state of its own.
LogTime g_now;

LogTime FixedClock()
{
    return g_now;
}

// Keeps every text it is given, to see what a logger hands its handlers.
class RecordingHandler : public CLogHandler
{
public:
    // The handler base gets the lowest threshold and the short record form, so a recorded text is
    // the message followed by a line feed.
    RecordingHandler()
        : CLogHandler(LOG_ALL, false)
    {
    }
    bool publish(CLogRecord& record) override
    {
        // This override replaces the base's publish, so it numbers the record itself before
        // formatting it. It does no level check of its own: whatever reaches it is recorded.
        record.m_nSequence = m_nSequence++;
        texts << QByteArray::fromStdString(Format(record));
        return true;
    }
    QList<QByteArray> texts;
};

// Rebuilds the name a handler should give a file opened at that second, in local time. With a base
// path ending in "Log", second 1700000000 gives "Log_2023_11_14_22_13_20.log" in a UTC zone. Two
// files opened within one second would share a name, which is why tests that expect a new file
// move the clock first.
QString ExpectedFileName(const QString& basePath, qint64 seconds)
{
    return basePath + QDateTime::fromSecsSinceEpoch(seconds).toString("_yyyy_MM_dd_HH_mm_ss") + ".log";
}

// A file that can't be opened reads as empty, so comparing with an empty result does not prove
// that the file exists.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_FileLogger : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void levelFilter_data();
    void levelFilter();
    void verboseForm_data();
    void verboseForm();
    void shortForm();
    void largeRecordWaitsInBuffer();
    void recordLongerThanTwoBuffers();
    void smallestBufferSize();
    void newFileAfterMaximumSize();
    void diskFullStopsWriting();
    void folderKeptWithinItsLimit();
    void foldersAlongBasePath();
    void folderThatCannotBeCreated();
    void fileThatCannotBeOpenedSaysWhy();
    void thresholdOffMakesNoFile();
    void managerSetsUpItsFileHandler();
    void handlerSlots();
    void logReachesHandlersInSlotOrder();
    void logFormatCutsLongMessages();

private:
    // The last part is the start of a file name, not a folder: the handler appends the time and
    // ".log" to it.
    QString BasePath() const { return m_dir->path() + "/ClienetLog"; }
    // Where the process-wide logger writes: the test program's own folder.
    static QString ManagerBasePath() { return QCoreApplication::applicationDirPath() + "/log/ClienetLog"; }
    // Made anew for each test and deleted with its contents in cleanup, so a test can count the
    // files it finds there.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousFolder;
};

void tst_FileLogger::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Set again before each test because some tests move the clock. It has to be in place before a
    // handler is built, since the constructor already names a file after it.
    g_now.seconds = 1700000000;
    g_now.milliseconds = 0;
    SetLogClock(&FixedClock);
    m_previousFolder = QDir::currentPath();
}

void tst_FileLogger::cleanup()
{
    // Comes first so that the logger has let go of its file before that file is removed. It also
    // gives the next test a new instance that starts from slot 0.
    CLogManager::ReleaseInstance();
    // The process-wide logger's file, named after the fixed clock, and its folder.
    QFile::remove(ExpectedFileName(ManagerBasePath(), g_now.seconds));
    // rmdir removes an empty folder and fails on any other, so a log folder holding other files is
    // left as it is.
    QDir().rmdir(QFileInfo(ManagerBasePath()).absolutePath());
    // Some tests make the temporary folder the current one. Leaving it before m_dir is reset keeps
    // the process from standing in a deleted folder.
    QDir::setCurrent(m_previousFolder);
    SetLogClock(nullptr);
    m_dir.reset();
}

// Each row gives a threshold, the levels published in turn, and the "LEVEL sequence" lines
// expected in the file. In the first row both FINE records are dropped, so INFO gets 0 and SEVERE
// gets 1 with no gap between them.
void tst_FileLogger::levelFilter_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("FINE under INFO takes no sequence number")
        << int(LOG_INFO) << QList<int>{LOG_FINE, LOG_INFO, LOG_FINE, LOG_SEVERE} << QByteArray("INFO 0\nSEVERE 1\n");
    // With threshold ALL even a record of level OFF is written: OFF silences a handler when it is
    // the threshold, not when it is a record's level.
    QTest::newRow("ALL writes every level")
        << int(LOG_ALL) << QList<int>{LOG_ALL, LOG_FINEST, LOG_OFF} << QByteArray("ALL 0\nFINEST 1\nOFF 2\n");
    QTest::newRow("SEVERE only") << int(LOG_SEVERE) << QList<int>{LOG_WARNING, LOG_SEVERE} << QByteArray("SEVERE 0\n");
}

void tst_FileLogger::levelFilter()
{
    QFETCH(int, threshold);
    QFETCH(QList<int>, levels);
    QString fileName;
    {
        // The last argument picks the verbose form, which this test needs because the short form
        // holds neither level nor sequence number.
        CFileLogHandler handler(threshold, BasePath().toStdString(), CLogManager::kMaxFileSize_bytes, false, true);
        for (int level : levels) {
            CLogRecord record(level, "test", "m", "f.cpp", 1);
            // A record below the threshold also returns true: being filtered out does not count as
            // a failure.
            QVERIFY(handler.publish(record));
        }
        // The name is taken while the handler lives, but the file is read after the block, when
        // destruction has flushed what was still buffered.
        fileName = QString::fromStdString(handler.FileName());
    }
    QByteArray summary;
    // Picks level and sequence out of each verbose record and skips the time between them, so this
    // test doesn't depend on the time's format.
    static const QRegularExpression levelAndSequence(R"(Level: (\w+)\nTime: [^\n]*\nSequence: (\d+))");
    const QString text = QString::fromUtf8(ReadAll(fileName));
    for (auto match = levelAndSequence.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        summary += (found.captured(1) + ' ' + found.captured(2) + '\n').toUtf8();
    }
    QTEST(summary, "written");
}

// Milliseconds are written as a plain number without padding: 5 ms ends the time in ".5" and 45 ms
// in ".45". A reader of the log must not take them for decimal fractions.
void tst_FileLogger::verboseForm_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<QString>("millisecondText");
    QTest::newRow("5 without leading zeros") << 5 << "5";
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("45") << 45 << "45";
    QTest::newRow("999") << 999 << "999";
}

void tst_FileLogger::verboseForm()
{
    QFETCH(int, milliseconds);
    QFETCH(QString, millisecondText);
    g_now.milliseconds = milliseconds;
    CFileLogHandler handler(LOG_ALL, BasePath().toStdString(), CLogManager::kMaxFileSize_bytes, false, true);
    CLogRecord record(LOG_WARNING, "MulitCLog", "disk almost full", "src/x.cpp", 42);
    QVERIFY(handler.publish(record));

    const QString time = QDateTime::fromSecsSinceEpoch(g_now.seconds).toString("dd/MM/yyyy HH:mm:ss.");
    const QString expected = "Logger name: MulitCLog\nLevel: WARNING\nTime: " + time + millisecondText +
                             "\nSequence: 0\nSource file: src/x.cpp\nSource line: 42\nMessage: disk almost full\n\n";
    // Read while the handler is still open: a small record reaches the file within publish. The
    // whole text is compared, so a change to any label, to the order of the lines or to the blank
    // line at the end fails here.
    QCOMPARE(QString::fromUtf8(ReadAll(QString::fromStdString(handler.FileName()))), expected);
}

void tst_FileLogger::shortForm()
{
    CFileLogHandler handler(LOG_ALL, BasePath().toStdString(), CLogManager::kMaxFileSize_bytes, false, false);
    // An empty message still makes a record of its own, seen as the blank line between "first" and
    // "third".
    for (const char* message : {"first", "", "third"}) {
        CLogRecord record(LOG_INFO, "test", message, "f.cpp", 1);
        QVERIFY(handler.publish(record));
    }
    QCOMPARE(ReadAll(QString::fromStdString(handler.FileName())), QByteArray("first\n\nthird\n"));
}

void tst_FileLogger::largeRecordWaitsInBuffer()
{
    CFileLogHandler handler(LOG_ALL, BasePath().toStdString(), CLogManager::kMaxFileSize_bytes, false, false);
    const QString fileName = QString::fromStdString(handler.FileName());
    // 149999 characters and the line feed make 150000 bytes, more than one buffer and less than
    // two. One full buffer goes to the file and the remainder stays in memory.
    CLogRecord large(LOG_INFO, "test", std::string(149999, 'x'), "f.cpp", 1);
    QVERIFY(handler.publish(large));
    QCOMPARE(QFileInfo(fileName).size(), qint64(CFileLogHandler::kBufferSize_bytes));
    QCOMPARE(handler.BufferedBytes(), size_t(150000 - CFileLogHandler::kBufferSize_bytes));

    // The next record pushes out the waiting remainder ahead of itself, so the order in the file
    // is kept and the buffer ends up empty.
    CLogRecord next(LOG_INFO, "test", "y", "f.cpp", 2);
    QVERIFY(handler.publish(next));
    QCOMPARE(ReadAll(fileName), QByteArray(149999, 'x') + "\ny\n");
    QCOMPARE(handler.BufferedBytes(), size_t(0));
}

void tst_FileLogger::recordLongerThanTwoBuffers()
{
    QString fileName;
    {
        CFileLogHandler handler(LOG_ALL, BasePath().toStdString(), CLogManager::kMaxFileSize_bytes, false, false);
        fileName = QString::fromStdString(handler.FileName());
        // 300000 bytes fill the buffer twice within one publish. The part left over is smaller
        // than a buffer and waits until the handler is destroyed.
        CLogRecord huge(LOG_INFO, "test", std::string(299999, 'z'), "f.cpp", 1);
        QVERIFY(handler.publish(huge));
        QCOMPARE(QFileInfo(fileName).size(), qint64(2 * CFileLogHandler::kBufferSize_bytes));
    }
    // Destruction flushes the rest: nothing of the record is lost.
    QCOMPARE(ReadAll(fileName), QByteArray(299999, 'z') + '\n');
}

void tst_FileLogger::smallestBufferSize()
{
    CFileLogHandler handler(LOG_ALL, BasePath().toStdString(), CLogManager::kMaxFileSize_bytes, false, false);
    // The requested 1000 bytes are below the minimum, so the minimum is used instead. Of the
    // 4000-byte record one minimum-sized buffer is written and the rest stays buffered.
    handler.SetBufferSize(1000);
    CLogRecord record(LOG_INFO, "test", std::string(3999, 'b'), "f.cpp", 1);
    QVERIFY(handler.publish(record));
    QCOMPARE(QFileInfo(QString::fromStdString(handler.FileName())).size(),
             qint64(CFileLogHandler::kMinBufferSize_bytes));
    QCOMPARE(handler.BufferedBytes(), size_t(4000 - CFileLogHandler::kMinBufferSize_bytes));
}

void tst_FileLogger::newFileAfterMaximumSize()
{
    const qint64 opened = g_now.seconds;
    CFileLogHandler handler(LOG_ALL, BasePath().toStdString(), CLogManager::kMaxFileSize_bytes, false, false);
    const QString firstFile = QString::fromStdString(handler.FileName());
    QCOMPARE(firstFile, ExpectedFileName(BasePath(), opened));

    // Moved before writing so that the second file gets another name than the first. The first
    // keeps the name of the second in which it was opened.
    g_now.seconds = opened + 1;
    const std::string message(99999, 'r'); // 100 000 bytes a record
    // Ten records make 1000000 bytes, still under 1 MiB (1048576); the eleventh makes 1100000. The
    // limit therefore ends a file after a whole record and never cuts one in two.
    for (int i = 0; i < 11; ++i) {
        CLogRecord record(LOG_INFO, "test", message, "f.cpp", i);
        QVERIFY(handler.publish(record));
    }
    // The eleventh record took the file past 1 MiB: it was written whole, then a file was opened.
    const QString secondFile = QString::fromStdString(handler.FileName());
    QCOMPARE(secondFile, ExpectedFileName(BasePath(), opened + 1));
    QCOMPARE(QFileInfo(firstFile).size(), qint64(1100000));
    QCOMPARE(QFileInfo(secondFile).size(), qint64(0));

    CLogRecord next(LOG_INFO, "test", "next", "f.cpp", 12);
    QVERIFY(handler.publish(next));
    QCOMPARE(ReadAll(secondFile), QByteArray("next\n"));
    QCOMPARE(QFileInfo(firstFile).size(), qint64(1100000));
}

// Months of logs: as each file is opened the oldest of the base path go, until together they fit
// the folder's limit; the file being written and files of other names stay.
void tst_FileLogger::folderKeptWithinItsLimit()
{
    // QVERIFY returns from the function it stands in, here the lambda. A failed write marks the
    // test as failed, but the caller goes on.
    const auto write = [](const QString& path, qint64 size_bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(size_bytes, 'o')) == size_bytes);
    };
    constexpr qint64 kFile_bytes = 100000;
    constexpr qint64 kFolder_bytes = 350000;
    const qint64 opened = g_now.seconds;
    QStringList earlier;
    // Oldest first: index 0 is five days old and index 4 one day, which the checks on the two
    // deleted files rely on.
    for (int day = 5; day >= 1; --day)
        earlier << ExpectedFileName(BasePath(), opened - day * 86400);
    for (const QString& path : earlier)
        write(path, kFile_bytes);
    // Names that must survive: one unrelated, one with the same start but no time after it, and
    // one of another base path that is older than all the rest and would go first if age alone
    // decided.
    const QStringList others = {m_dir->path() + "/notes.txt", m_dir->path() + "/ClienetLog_old.log",
                                ExpectedFileName(m_dir->path() + "/OtherLog", opened - 9 * 86400)};
    for (const QString& path : others)
        write(path, kFile_bytes);

    // Opening the file triggers the clean-up. Three old files make 300000 bytes, within the limit
    // of 350000; a fourth would make 400000, so indexes 0 and 1 are deleted.
    CFileLogHandler handler(LOG_ALL, BasePath().toStdString(), kFile_bytes, false, false, kFolder_bytes);
    // The new empty file and the three newest fit: the two oldest went.
    QVERIFY(!QFile::exists(earlier.at(0)));
    QVERIFY(!QFile::exists(earlier.at(1)));
    for (int i = 2; i < earlier.size(); ++i)
        QVERIFY2(QFile::exists(earlier.at(i)), qPrintable(earlier.at(i)));
    for (const QString& path : others)
        QVERIFY2(QFile::exists(path), qPrintable(path));

    // Days of writing: a new file each 100 kB, the folder never past the limit and a file.
    const std::string message(9999, 'r');
    for (int i = 0; i < 400; ++i) {
        // One second per record, so each new file has a name of its own. The 400 records of 10000
        // bytes add up to 4000000, many times the folder's limit.
        g_now.seconds = opened + i;
        CLogRecord record(LOG_INFO, "test", message, "f.cpp", i);
        QVERIFY(handler.publish(record));
        qint64 total_bytes = 0;
        for (const QFileInfo& file : QDir(m_dir->path()).entryInfoList({"ClienetLog_*.log"}, QDir::Files))
            total_bytes += file.fileName() == "ClienetLog_old.log" ? 0 : file.size();
        // Old files go when a file is opened, not while it grows. The total may therefore pass the
        // limit by up to one file: 350000 + 100000 bytes.
        QVERIFY2(total_bytes <= kFolder_bytes + kFile_bytes, qPrintable(QString::number(total_bytes)));
    }
    QVERIFY(QFile::exists(QString::fromStdString(handler.FileName())));
    for (const QString& path : others)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

void tst_FileLogger::diskFullStopsWriting()
{
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full to stand for a full disk");
    const QString fileName = ExpectedFileName(BasePath(), g_now.seconds);
    // Writing to /dev/full fails with "no space left". The link has the very name the handler will
    // build from the clock, so the handler opens the device in place of a new file.
    QVERIFY(QFile::link("/dev/full", fileName));
    CFileLogHandler handler(LOG_ALL, BasePath().toStdString(), CLogManager::kMaxFileSize_bytes, false, false);

    CLogRecord record(LOG_INFO, "test", "lost", "f.cpp", 1);
    QVERIFY(!handler.publish(record));
    // No new file: later records are accepted and dropped.
    g_now.seconds += 5;
    CLogRecord later(LOG_INFO, "test", "dropped", "f.cpp", 2);
    QVERIFY(handler.publish(later));
    // The clock has moved, so a newly opened file would show up under a second name. QDir::System
    // is needed because the link leads to a device, which QDir::Files alone leaves out.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::System), QStringList{QFileInfo(fileName).fileName()});
}

void tst_FileLogger::foldersAlongBasePath()
{
    // None of the folders a, b and c exists yet, and the backslash counts as a separator like the
    // slash.
    const QString basePath = m_dir->path() + "/a/b\\c/Log";
    CFileLogHandler handler(LOG_ALL, basePath.toStdString(), CLogManager::kMaxFileSize_bytes, false, false);
    CLogRecord record(LOG_INFO, "test", "here", "f.cpp", 1);
    QVERIFY(handler.publish(record));
    QCOMPARE(ReadAll(ExpectedFileName(m_dir->path() + "/a/b/c/Log", g_now.seconds)), QByteArray("here\n"));
}

void tst_FileLogger::folderThatCannotBeCreated()
{
    QFile blocker(m_dir->path() + "/plainfile");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where a folder is needed, so creating "sub" fails. The handler then has
    // no file name, accepts and drops records, and reports the folder with the system's reason.
    const QString basePath = m_dir->path() + "/plainfile/sub/Log";
    CFileLogHandler handler(LOG_ALL, basePath.toStdString(), CLogManager::kMaxFileSize_bytes, false, false);
    CLogRecord record(LOG_INFO, "test", "dropped", "f.cpp", 1);
    QVERIFY(handler.publish(record));
    QCOMPARE(handler.FileName(), std::string());
    QCOMPARE(handler.OpenFailure(), (m_dir->path() + "/plainfile/sub: ").toStdString() + std::strerror(ENOTDIR));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"plainfile"});
}

void tst_FileLogger::fileThatCannotBeOpenedSaysWhy()
{
    QFile blocker(m_dir->path() + "/log");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Here the plain file is the direct parent, so there is no folder left to create and opening
    // the file is what fails. The report names the log file rather than a folder.
    CFileLogHandler handler(LOG_ALL, (m_dir->path() + "/log/Log").toStdString(), CLogManager::kMaxFileSize_bytes, false,
                            false);
    const std::string fileName = ExpectedFileName(m_dir->path() + "/log/Log", g_now.seconds).toStdString();
    QCOMPARE(handler.OpenFailure(), fileName + ": " + std::strerror(ENOTDIR));
}

void tst_FileLogger::thresholdOffMakesNoFile()
{
    // With threshold OFF no file is made, neither when the handler is built nor when a SEVERE
    // record arrives.
    CFileLogHandler handler(LOG_OFF, BasePath().toStdString(), CLogManager::kMaxFileSize_bytes, false, false);
    CLogRecord record(LOG_SEVERE, "test", "ignored", "f.cpp", 1);
    QVERIFY(handler.publish(record));
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void tst_FileLogger::managerSetsUpItsFileHandler()
{
    // Started from elsewhere, the logger still writes into the program's folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    CLogManager* manager = CLogManager::GetInstance();
    QVERIFY(manager->GetHandler(0));
    QCOMPARE(manager->OpenFailure(), std::string());
    QVERIFY(manager->Log(LOG_FINEST, "main.cpp", 7, "started"));
    // Released before the file is read, so that the file is complete and closed.
    CLogManager::ReleaseInstance();

    QVERIFY(QDir(m_dir->path()).isEmpty());
    const QString fileName = ExpectedFileName(ManagerBasePath(), g_now.seconds);
    const QByteArray text = ReadAll(fileName);
    QVERIFY2(text.startsWith("Logger name: MulitCLog\nLevel: FINEST\n"), text.constData());
    QVERIFY(text.endsWith("Source file: main.cpp\nSource line: 7\nMessage: started\n\n"));
}

void tst_FileLogger::handlerSlots()
{
    QVERIFY(QDir::setCurrent(m_dir->path()));
    CLogManager* manager = CLogManager::GetInstance();
    std::vector<std::unique_ptr<RecordingHandler>> handlers;
    for (int i = 0; i < CLogManager::kHandlerSlots; ++i)
        handlers.push_back(std::make_unique<RecordingHandler>());

    // Slot 0 holds the logger's own file handler, so 127 more fit.
    QCOMPARE(manager->AddHandler(handlers[0].get()), 1);
    QCOMPARE(manager->AddHandler(handlers[0].get()), 1);
    QCOMPARE(manager->GetHandler(2), nullptr);
    // Puts handlers 1 to 126 into slots 2 to 127. The last of the 128 handlers then finds no room
    // and gets -1, while handler 5, already in place, still gets 1.
    for (int i = 1; i < CLogManager::kHandlerSlots - 1; ++i)
        QCOMPARE(manager->AddHandler(handlers[i].get()), 1);
    QCOMPARE(manager->AddHandler(handlers.back().get()), -1);
    QCOMPARE(manager->AddHandler(handlers[5].get()), 1);

    QCOMPARE(manager->GetHandler(127), handlers[126].get());
    QCOMPARE(manager->GetHandler(128), nullptr);
    QCOMPARE(manager->RemoveHandler(128), nullptr);
    // Removing returns the handler and leaves a hole: the others keep their slots, and the next
    // handler added fills slot 1.
    QCOMPARE(manager->RemoveHandler(1), handlers[0].get());
    QCOMPARE(manager->GetHandler(1), nullptr);
    QCOMPARE(manager->AddHandler(handlers.back().get()), 1);
    QCOMPARE(manager->GetHandler(1), handlers.back().get());
}

void tst_FileLogger::logReachesHandlersInSlotOrder()
{
    QVERIFY(QDir::setCurrent(m_dir->path()));
    CLogManager* manager = CLogManager::GetInstance();
    RecordingHandler first;
    RecordingHandler second;
    manager->AddHandler(&first);
    manager->AddHandler(&second);
    QVERIFY(manager->Log(LOG_INFO, "a.cpp", 1, "one"));
    QVERIFY(manager->LogFormat(LOG_SEVERE, "b.cpp", 2, "%s %d", "two", 2));
    // Each handler gets both messages in the order they were logged, and LogFormat's text arrives
    // with its arguments already filled in.
    QCOMPARE(first.texts, (QList<QByteArray>{"one\n", "two 2\n"}));
    QCOMPARE(second.texts, (QList<QByteArray>{"one\n", "two 2\n"}));
}

void tst_FileLogger::logFormatCutsLongMessages()
{
    QVERIFY(QDir::setCurrent(m_dir->path()));
    CLogManager* manager = CLogManager::GetInstance();
    RecordingHandler sink;
    manager->AddHandler(&sink);
    QVERIFY(manager->LogFormat(LOG_INFO, "a.cpp", 1, "%s", std::string(2000, 'k').c_str()));
    // Of 2000 characters 1023 are kept. The line feed is added after the cut, so a shortened
    // record still ends its line.
    QCOMPARE(sink.texts, QList<QByteArray>{QByteArray(1023, 'k') + '\n'});
}

QTEST_GUILESS_MAIN(tst_FileLogger)
#include "tst_filelogger.moc"
