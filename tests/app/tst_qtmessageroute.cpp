// Qt messages filed in the program's log file through the route start-up installs, each with
// its level, rather than written to the terminal; the file is in the program's folder, not in
// the folder it was started from. Debug traces only when the setting asks for them.
#include "CLogManager.h"
#include "QtMessageRoute.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Sends one Qt message per data row through the installed route, then reads the log file back and
// looks for the text and its level. The message handler, the debug setting, the log manager and
// the current folder are process-wide, so each row puts them back or releases them before its
// first check.
class tst_QtMessageRoute : public QObject
{
    Q_OBJECT
private slots:
    void messagesReachTheLogFile_data();
    void messagesReachTheLogFile();
};

void tst_QtMessageRoute::messagesReachTheLogFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("debugLinesWanted");
    QTest::addColumn<QByteArray>("level"); // empty: not in the file
    QTest::newRow("trace, asked for") << int(QtDebugMsg) << true << QByteArray("FINE");
    QTest::newRow("trace, not asked for") << int(QtDebugMsg) << false << QByteArray();
    // The setting must affect traces alone, so these three levels expect the same result either
    // way: QtInfoMsg gives INFO with true and with false.
    for (bool wanted : {true, false}) {
        const char* asked = wanted ? "asked for" : "not asked for";
        QTest::addRow("information, traces %s", asked) << int(QtInfoMsg) << wanted << QByteArray("INFO");
        QTest::addRow("warning, traces %s", asked) << int(QtWarningMsg) << wanted << QByteArray("WARNING");
        QTest::addRow("error, traces %s", asked) << int(QtCriticalMsg) << wanted << QByteArray("SEVERE");
    }
}

void tst_QtMessageRoute::messagesReachTheLogFile()
{
    QFETCH(int, type);
    QFETCH(bool, debugLinesWanted);
    QFETCH(QByteArray, level);
    qunsetenv("QT_LOGGING_RULES");
    SetDebugLinesWanted(debugLinesWanted);
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    // A log path taken relative to the current folder would now land in this temporary folder,
    // where the first check looks for it.
    QDir::setCurrent(folder.path());
    // Passing null puts Qt's default handler in place and returns the one in use, kept for the
    // restore below.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    InstallQtMessageRoute();
    const QString fileName = QString::fromStdString(CLogManager::GetInstance()->FileName());
    const QByteArray text = "--------" + QByteArray::number(type);
    switch (type) {
    case QtDebugMsg:
        qDebug("%s", text.constData());
        break;
    case QtInfoMsg:
        qInfo("%s", text.constData());
        break;
    case QtWarningMsg:
        qWarning("%s", text.constData());
        break;
    default:
        qCritical("%s", text.constData());
    }
    // Everything is restored ahead of the checks because a failing QVERIFY returns at once and
    // would leave later rows with this row's state.
    qInstallMessageHandler(previous);
    SetDebugLinesWanted(true);
    CLogManager::ReleaseInstance();
    QDir::setCurrent(before);

    QVERIFY(!QFileInfo::exists(folder.path() + "/log"));
    const QFileInfo logFile(fileName);
    QCOMPARE(logFile.absolutePath(), QCoreApplication::applicationDirPath() + "/log");
    QVERIFY(logFile.fileName().startsWith("ClienetLog_"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    file.remove();
    // rmdir removes only an empty folder, so other logs there survive.
    QDir().rmdir(logFile.absolutePath());
    if (level.isEmpty()) {
        QVERIFY2(!logged.contains(text), logged.constData());
        return;
    }
    QVERIFY2(logged.contains("Level: " + level + "\n"), logged.constData());
    QVERIFY2(logged.contains(text), logged.constData());
}

QTEST_GUILESS_MAIN(tst_QtMessageRoute)
#include "tst_qtmessageroute.moc"
