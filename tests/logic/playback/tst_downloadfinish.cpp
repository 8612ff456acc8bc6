// What becomes of a download's part once the device ended it, where the device simulator cannot
// take a download: a part that holds no video, a target that cannot be written, a finish that is
// stopped, and raw streams named after their codec beside an earlier download. The parts are
// two seconds of the ffmpeg program's test picture.

#include "DownloadFinish.h"
#include "OutsidePlayerVerdict.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_downloadfinish {

namespace {

// Writes two seconds (50 pictures) of a test picture as a raw H.264 or H.265 stream.
bool MakeStream(const QString& path, bool h265)
{
    QProcess ffmpeg;
    // The output format is given explicitly, so the stream is raw H.264 or H.265 whatever suffix
    // the path has. At 25 pictures a second, 50 pictures make the two seconds.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=176x144:rate=25"), QStringLiteral("-frames:v"), QStringLiteral("50"),
                  QStringLiteral("-c:v"), h265 ? QStringLiteral("libx265") : QStringLiteral("libx264"),
                  QStringLiteral("-x265-params"), QStringLiteral("log-level=error"), QStringLiteral("-f"),
                  h265 ? QStringLiteral("hevc") : QStringLiteral("h264"), path});
    // waitForFinished() is also false when the program could not be started, so a missing ffmpeg
    // fails initTestCase(). The exit status is tested before the code because a crashed process
    // has no meaningful exit code.
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

} // namespace

// Each row begins in an empty folder, writes a part file, calls Finish() on the target's path and
// compares the listing of the whole folder, so a leftover fails a test just as a missing file
// does.
class tst_DownloadFinish : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void failuresKeepThePart_data();
    void failuresKeepThePart();
    void rawStreamIsNamedByItsCodec_data();
    void rawStreamIsNamedByItsCodec();

private:
    QString Path(const QString& name) const { return m_folder.filePath(name); }
    // Sorted by name, since the tests compare the list in order. Folders are listed too, because
    // one row puts a folder where the target goes.
    QStringList Files() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }

    QTemporaryDir m_folder;
    // The streams are kept in memory because init() runs before each test row and deletes the
    // source files with everything else.
    QByteArray m_h264;
    QByteArray m_h265;
};

void tst_DownloadFinish::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QString h264 = Path(QStringLiteral("source.h264"));
    const QString h265 = Path(QStringLiteral("source.h265"));
    QVERIFY(MakeStream(h264, false));
    QVERIFY(MakeStream(h265, true));
    QFile a(h264);
    QFile b(h265);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    m_h264 = a.readAll();
    m_h265 = b.readAll();
}

void tst_DownloadFinish::init()
{
    QDir folder(m_folder.path());
    for (const QString& name : Files()) {
        // QFile::remove() does not delete a folder, so a name it fails on is removed as a folder
        // with its contents.
        if (!QFile::remove(folder.filePath(name)))
            QDir(folder.filePath(name)).removeRecursively();
    }
}

// An empty part column has two meanings, told apart by the expected result: for UNREADABLE it is a
// part of zero bytes, otherwise it stands for the real H.264 stream.
void tst_DownloadFinish::failuresKeepThePart_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<bool>("folderInPlace");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("result");
    QTest::newRow("no video, as MP4") << "a.mp4" << QByteArray(4096, 'x') << false << false << int(DownloadFinish::UNREADABLE);
    QTest::newRow("no video, as raw") << "a.h264" << QByteArray() << false << false << int(DownloadFinish::UNREADABLE);
    QTest::newRow("a folder where the AVI goes") << "a.avi" << QByteArray() << true << false << int(DownloadFinish::NOT_WRITTEN);
    QTest::newRow("stopped") << "a.mp4" << QByteArray() << false << true << int(DownloadFinish::NOT_WRITTEN);
}

void tst_DownloadFinish::failuresKeepThePart()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, part);
    QFETCH(bool, folderInPlace);
    QFETCH(bool, stopped);
    QFETCH(int, result);
    // "stopped" has an empty part and expects NOT_WRITTEN, so it gets m_h264; "no video, as raw"
    // expects UNREADABLE and keeps its zero bytes. That way the rows about writing cannot fail for
    // want of video.
    const QByteArray bytes = part.isEmpty() && result != DownloadFinish::UNREADABLE ? m_h264 : part;
    QFile file(DownloadFinish::PartPath(Path(target)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (folderInPlace)
        QVERIFY(QDir(m_folder.path()).mkdir(target));
    // Set before Finish() is called, so the "stopped" row meets the stop from the first moment and
    // does not depend on timing.
    const std::atomic<bool> stop{stopped};

    const DownloadFinish::Outcome outcome = DownloadFinish::Finish(Path(target), 0, stop);

    QCOMPARE(int(outcome.result), result);
    QVERIFY(outcome.path.isEmpty());
    // What the device sent stays, as it came; nothing else is left.
    QStringList expected{target + QStringLiteral(".part")};
    // The folder goes in front because "a.avi" sorts before "a.avi.part".
    if (folderInPlace)
        expected.prepend(target);
    QCOMPARE(Files(), expected);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

// The suffix of the finished file follows the stream and not the name asked for. In the third row
// a.h264 holds H.265 and would become a.h265; that name is taken, so a_2.h265 is expected.
void tst_DownloadFinish::rawStreamIsNamedByItsCodec_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("h265");
    QTest::addColumn<QStringList>("earlier");
    QTest::addColumn<QString>("finished");
    QTest::newRow("H.264 as .h264") << "a.h264" << false << QStringList() << "a.h264";
    QTest::newRow("H.265 as .h264") << "a.h264" << true << QStringList() << "a.h265";
    QTest::newRow("H.265 beside an earlier download") << "a.h264" << true << QStringList{"a.h265"} << "a_2.h265";
    QTest::newRow("H.264 as .h265") << "a.h265" << false << QStringList() << "a.h264";
}

void tst_DownloadFinish::rawStreamIsNamedByItsCodec()
{
    QFETCH(QString, target);
    QFETCH(bool, h265);
    QFETCH(QStringList, earlier);
    QFETCH(QString, finished);
    for (const QString& name : earlier) {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    QFile part(DownloadFinish::PartPath(Path(target)));
    QVERIFY(part.open(QIODevice::WriteOnly));
    // The stream is chosen by the h265 column alone, which is how a row gets a suffix that
    // contradicts its content.
    part.write(h265 ? m_h265 : m_h264);
    part.close();
    const std::atomic<bool> stop{false};

    const DownloadFinish::Outcome outcome = DownloadFinish::Finish(Path(target), 0, stop);

    QCOMPARE(int(outcome.result), int(DownloadFinish::FINISHED));
    QCOMPARE(outcome.path, Path(finished));
    // The listing has no .part entry, so the part must be gone after a finish. Appending keeps the
    // sorted order: in "a.h265" and "a_2.h265" the dot sorts before the underscore.
    QCOMPARE(Files(), QStringList(earlier) << finished);
    // The new name proves little by itself, so the codec found in the file is compared with the
    // stream that was put in.
    const OutsidePlayerVerdict verdict = OutsidePlayerVerdict::Of(outcome.path);
    QVERIFY2(verdict.Accepted(), qPrintable(verdict.errors));
    QCOMPARE(verdict.codec, h265 ? QStringLiteral("hevc") : QStringLiteral("h264"));
    // The earlier download must keep its own bytes: a new file may stand beside it but not replace
    // it.
    for (const QString& name : earlier) {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("earlier"));
    }
}

QTEST_MAIN(tst_DownloadFinish)
} // namespace tst_downloadfinish
#include "tst_downloadfinish.moc"
