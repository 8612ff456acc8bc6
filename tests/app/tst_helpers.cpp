/*
 * Checks the client's small helper functions: error texts and code conversions, text and path
 * splitting, encoding conversion, disk space queries and the direction arrows. Most tests are
 * pairs in which a _data function fills a table and the test of the same name runs once per row.
 * The language file is loaded once before all tests, because the error texts are compared in
 * English. Many helpers write through output parameters, so the tests preset these to a known
 * value and can tell an untouched output from a written one.
 */
#include "BackupCommands.h"
#include "CInitLanguage.h"
#include "CodeConversions.h"
#include "DirectionShapes.h"
#include "DiskSpace.h"
#include "ErrorTexts.h"
#include "FilePathText.h"
#include "FixtureTree.h"
#include "InnerMsg.h"
#include "LocalText.h"
#include "TextSplitting.h"
#include "TimeFields.h"

#include <QtTest>
#include <climits>

namespace {
// Preset for integer outputs. No expected result has this value, so finding it afterwards shows
// that the helper wrote nothing.
constexpr int kUnchanged = 12345;
}

class tst_Helpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void resultErrorTexts_data();
    void resultErrorTexts();
    void sdkErrorTexts_data();
    void sdkErrorTexts();
    void convertSdkError_data();
    void convertSdkError();
    void convertStateError_data();
    void convertStateError();
    void convertStreamType_data();
    void convertStreamType();
    void convertRecordType_data();
    void convertRecordType();
    void backupCommandTexts_data();
    void backupCommandTexts();
    void splitByColon_data();
    void splitByColon();
    void parseNumberPair_data();
    void parseNumberPair();
    void utf8ToLocal_data();
    void utf8ToLocal();
    void timeToFields();
    void checkDiskFreeSpace_data();
    void checkDiskFreeSpace();
    void diskSpaceOfUnqueryablePath();
    void driveOfPath();
    void splitFilePath_data();
    void splitFilePath();
    void parentRelativePath();
    void copyToBuffer_data();
    void copyToBuffer();
    void localToUtf8();
    void debugPrint();
    void directionPoints_data();
    void directionPoints();
    void arrows();

private:
    FixtureTree m_tree;
};

// Runs once before the tests, and a failure here skips them all. WELO_DIST_DIR has to name the
// staged program folder; if it is unset, the path shrinks to "/bin" and the language files are
// looked for there.
void tst_Helpers::initTestCase()
{
    // The staged English language file, so texts come back translated.
    m_tree.WriteFile("Organization/Config.ini", "[System]\nLanguage=English\n");
    CInitLanguage* language = CInitLanguage::GetInstance();
    QVERIFY(language->Init(qEnvironmentVariable("WELO_DIST_DIR") + "/bin"));
    QVERIFY(language->Load(m_tree.OrgFolder() + "/Config.ini"));
}

// The language instance is shared by all tests, so it is released after the last one and not in a
// per-test cleanup.
void tst_Helpers::cleanupTestCase()
{
    CInitLanguage::ReleaseInstance();
}

// The message id decides which number is read: 16 and 403 go by result, 3 and 6 by param1. The
// same result can also read differently: -8 is "Capture error: no permission!" under 16 and "No
// permission!" under 403. An id without texts gives an empty string.
void tst_Helpers::resultErrorTexts_data()
{
    QTest::addColumn<int>("msgId");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("param1");
    QTest::addColumn<QString>("text");
    QTest::newRow("capture no power") << 16 << -8 << 0 << "Capture error: no permission!";
    QTest::newRow("capture removed") << 16 << -7 << 0 << "Capture error: the device has been removed!";
    QTest::newRow("capture login") << 16 << -6 << 0 << "Capture error: device login failed!";
    QTest::newRow("capture disk full") << 16 << -2 << 0 << "Capture error: disk full!";
    QTest::newRow("capture other") << 16 << -1 << 0 << "Capture error: unknown error!";
    QTest::newRow("playback opened") << 403 << -10 << 0 << "The channel is already open!";
    QTest::newRow("playback open file") << 403 << -9 << 0 << "Failed to open the file!";
    QTest::newRow("playback no power") << 403 << -8 << 0 << "No permission!";
    QTest::newRow("playback removed") << 403 << -7 << 0 << "The device has been removed!";
    QTest::newRow("playback other") << 403 << -3 << 0 << "Unknown error!";
    QTest::newRow("playback event") << 9 << 0 << 0 << "Playback or download error!";
    // The two numbers differ on purpose: -12 in param1 gives the camera connection text, so result
    // with its -14 was not the one used.
    QTest::newRow("live result reads param") << 3 << -14 << -12 << "Failed to connect to the camera!";
    QTest::newRow("live result other") << 3 << 0 << -99 << "Unknown error!";
    QTest::newRow("live closed rtsp") << 6 << 0 << -1 << "RTSP error!";
    QTest::newRow("live closed other") << 6 << -1 << -2 << "Unknown error!";
    QTest::newRow("other id") << 5 << -1 << -1 << "";
}

void tst_Helpers::resultErrorTexts()
{
    QFETCH(int, msgId);
    QFETCH(int, result);
    QFETCH(int, param1);
    QFETCH(QString, text);
    QCOMPARE(GetResultErrorText(msgId, result, param1), text);
}

// These are the client's own codes, the ones ConvertSdkError produces. SDK code -11202, for
// example, becomes -12, and -12 reads "Failed to connect to the camera!". A code without a text of
// its own, such as -2, reads like -1.
void tst_Helpers::sdkErrorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Success!";
    QTest::newRow("-1") << -1 << "Unknown error!";
    QTest::newRow("-3") << -3 << "The device is not online!";
    QTest::newRow("-5") << -5 << "Network timeout";
    QTest::newRow("-7") << -7 << "Cannot find the device!";
    QTest::newRow("-11") << -11 << "An error occurred while opening the channel";
    QTest::newRow("-12") << -12 << "Failed to connect to the camera!";
    QTest::newRow("-13") << -13 << "The digital channel is not connected!";
    QTest::newRow("-14") << -14 << "The camera is already open";
    QTest::newRow("other") << -2 << "Unknown error!";
}

void tst_Helpers::sdkErrorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(GetSdkErrorText(code), text);
}

// Codes outside the table become -1, positive ones included, so a caller can't tell them from
// -10009, which gives -1 as well.
void tst_Helpers::convertSdkError_data()
{
    QTest::addColumn<int>("sdkCode");
    QTest::addColumn<int>("clientCode");
    QTest::newRow("success") << 0 << 0;
    QTest::newRow("-11204") << -11204 << -13;
    QTest::newRow("-11202") << -11202 << -12;
    QTest::newRow("-11200") << -11200 << -11;
    QTest::newRow("-10005") << -10005 << -5;
    QTest::newRow("-10009") << -10009 << -1;
    QTest::newRow("other") << 7 << -1;
}

void tst_Helpers::convertSdkError()
{
    QFETCH(int, sdkCode);
    QFETCH(int, clientCode);
    int out = kUnchanged;
    ConvertSdkError(sdkCode, &out);
    QCOMPARE(out, clientCode);
}

void tst_Helpers::convertStateError_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("reason");
    // States 1 to 6 give -1. The second loop takes the values just outside that range, 0 and 7,
    // and two further ones, which give -2.
    for (int state = 1; state <= 6; ++state)
        QTest::addRow("%d", state) << state << -1;
    for (int state : {0, 7, 8, -1})
        QTest::addRow("%d", state) << state << -2;
}

void tst_Helpers::convertStateError()
{
    QFETCH(int, state);
    QFETCH(int, reason);
    int out = kUnchanged;
    ConvertStateError(state, &out);
    QCOMPARE(out, reason);
}

// The flag picks one of two tables: choice 0 is 11 for recordings and 1 for live. Choice 2 exists
// for recordings alone, so with the flag off the output keeps its old value, and a caller has to
// preset it.
void tst_Helpers::convertStreamType_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("recordTypes");
    QTest::addColumn<int>("code");
    QTest::newRow("record 0") << 0 << true << 11;
    QTest::newRow("record 1") << 1 << true << 12;
    QTest::newRow("record 2") << 2 << true << 17;
    QTest::newRow("record 3") << 3 << true << 16;
    QTest::newRow("record 4 unchanged") << 4 << true << kUnchanged;
    QTest::newRow("live 0") << 0 << false << 1;
    QTest::newRow("live 1") << 1 << false << 2;
    QTest::newRow("live 2 unchanged") << 2 << false << kUnchanged;
}

void tst_Helpers::convertStreamType()
{
    QFETCH(int, choice);
    QFETCH(bool, recordTypes);
    QFETCH(int, code);
    int out = kUnchanged;
    ConvertStreamType(choice, &out, recordTypes);
    QCOMPARE(out, code);
}

void tst_Helpers::convertRecordType_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("choice");
    // The way back from code to choice. Codes of both tables are accepted, so 1 and 11 both give
    // 0, and 2 and 12 both give 1. Note the crossed order at the end: 17 is choice 2 and 16 is
    // choice 3. Unknown codes leave the output alone.
    const int rows[][2] = {{1, 0}, {11, 0}, {2, 1}, {12, 1}, {17, 2}, {16, 3}, {5, kUnchanged}, {0, kUnchanged}};
    for (const auto& row : rows)
        QTest::addRow("%d", row[0]) << row[0] << row[1];
}

void tst_Helpers::convertRecordType()
{
    QFETCH(int, code);
    QFETCH(int, choice);
    int out = kUnchanged;
    ConvertRecordType(code, &out);
    QCOMPARE(out, choice);
}

// The texts are matched whole: spelling such as "resum" and "quite", lower case and the single
// line feed at the end all count. Rows with kUnchanged as their code hold lines that must not be
// recognised.
void tst_Helpers::backupCommandTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("start") << 0 << "qprocess::start\n";
    QTest::newRow("pause") << 1 << "qprocess::pause\n";
    QTest::newRow("resume") << 2 << "qprocess::resum\n";
    QTest::newRow("quit") << 3 << "qprocess::quite\n";
    QTest::newRow("restart") << 4 << "qprocess::restart\n";
    QTest::newRow("status") << 5 << "qprocess::status\n";
    QTest::newRow("unknown code") << 6 << "";
    QTest::newRow("negative code") << -1 << "";
    QTest::newRow("line without line feed") << kUnchanged << "qprocess::start";
    QTest::newRow("other case") << kUnchanged << "QPROCESS::START\n";
    QTest::newRow("carriage return") << kUnchanged << "qprocess::start\r\n";
}

void tst_Helpers::backupCommandTexts()
{
    QFETCH(int, code);
    QFETCH(QString, line);
    QString text = QStringLiteral("untouched");
    BackupCmdToText(code, text);
    // A code outside 0 to 5 leaves the text as it was instead of emptying it.
    const bool isCommand = code >= 0 && code <= 5;
    QCOMPARE(text, isCommand ? line : QStringLiteral("untouched"));

    // The rows for codes 6 and -1 have no line to parse and are skipped. For the kUnchanged rows,
    // comparing with code also checks that parsing left its output alone.
    if (isCommand || code == kUnchanged) {
        int parsed = kUnchanged;
        TextToBackupCmd(line, parsed);
        QCOMPARE(parsed, code);
    }
}

// The text is cut at its first colon, so "1:2:3" gives "1" and "2:3". The right part may be empty
// but the left may not: "12:" succeeds while ":3" returns -1. On -1 both outputs keep what they
// held.
void tst_Helpers::splitByColon_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("channel key") << "12:3" << 0 << "12"
                                 << "3";
    QTest::newRow("two colons") << "1:2:3" << 0 << "1"
                                << "2:3";
    QTest::newRow("nothing after") << "12:" << 0 << "12"
                                   << "";
    QTest::newRow("begins with colon") << ":3" << -1 << "L"
                                       << "R";
    QTest::newRow("no colon") << "123" << -1 << "L"
                              << "R";
    QTest::newRow("empty") << "" << -1 << "L"
                           << "R";
}

void tst_Helpers::splitByColon()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QString outLeft = QStringLiteral("L");
    QString outRight = QStringLiteral("R");
    QCOMPARE(SplitByColon(text, outLeft, outRight), result);
    QCOMPARE(outLeft, left);
    QCOMPARE(outRight, right);
}

// Either both numbers are written or neither is. Something other than blanks must stand before the
// star, but nothing need follow it: "1920*" gives 1920 and 0. Each side is read up to its first
// non-digit, so "12a*3b" gives 12 and 3.
void tst_Helpers::parseNumberPair_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("resolution") << "1920*1080" << 1920 << 1080;
    QTest::newRow("blanks") << " 704 * 576 " << 704 << 576;
    QTest::newRow("nothing after star") << "1920*" << 1920 << 0;
    QTest::newRow("leading digits") << "12a*3b" << 12 << 3;
    QTest::newRow("begins with star") << "*1080" << kUnchanged << kUnchanged;
    QTest::newRow("blank then star") << "  *1080" << kUnchanged << kUnchanged;
    QTest::newRow("no star") << "1920x1080" << kUnchanged << kUnchanged;
    QTest::newRow("empty") << "" << kUnchanged << kUnchanged;
}

void tst_Helpers::parseNumberPair()
{
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(int, second);
    int outFirst = kUnchanged;
    int outSecond = kUnchanged;
    ParseNumberPair(text, &outFirst, &outSecond);
    QCOMPARE(outFirst, first);
    QCOMPARE(outSecond, second);
}

// The expected bytes are UTF-8 as well, so these rows hold where the local encoding is UTF-8.
// outSize includes the closing zero.
void tst_Helpers::utf8ToLocal_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("outSize");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ascii") << QByteArray("abc") << 64 << QByteArray("abc");
    QTest::newRow("two-byte") << QByteArray("caf\xc3\xa9") << 64 << QByteArray("caf\xc3\xa9");
    QTest::newRow("three-byte") << QByteArray("\xe4\xb8\xad") << 64 << QByteArray("\xe4\xb8\xad");
    // Characters are kept in 16 bits, so U+1F600 loses its upper part and comes out as U+F600,
    // which is the three bytes expected here.
    QTest::newRow("four-byte cut to 16 bits") << QByteArray("\xf0\x9f\x98\x80") << 64 << QByteArray("\xef\x98\x80");
    // The literal is split because a hex escape takes in every hex digit that follows: "\x80a"
    // would be read as one number.
    QTest::newRow("stray continuation skipped") << QByteArray("\x80"
                                                              "a")
                                                << 64 << QByteArray("a");
    QTest::newRow("invalid lead skipped") << QByteArray("\xff"
                                                        "z")
                                          << 64 << QByteArray("z");
    QTest::newRow("truncated at the end") << QByteArray("ab\xe4\xb8") << 64 << QByteArray("ab");
    // The three bytes encode U+D800, half of a surrogate pair and no character by itself. It is
    // replaced by a question mark, whereas malformed bytes are skipped.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80"
                                             "x")
                               << 64 << QByteArray("?x");
    QTest::newRow("output full") << QByteArray("abcdef") << 4 << QByteArray("abc");
    // The "a", two bytes for the accented letter and the closing zero would need 4 bytes. With 3
    // the letter is dropped whole, so the output never ends in half a character.
    QTest::newRow("character never split") << QByteArray("a\xc3\xa9") << 3 << QByteArray("a");
    QTest::newRow("empty") << QByteArray("") << 64 << QByteArray("");
}

void tst_Helpers::utf8ToLocal()
{
    QFETCH(QByteArray, input);
    QFETCH(int, outSize);
    QFETCH(QByteArray, expected);
    QByteArray out(outSize, '\0');
    out.append(8, '#'); // past outSize: must stay untouched
    const int written = Utf8ToLocal(input.constData(), out.data(), outSize);
    QCOMPARE(written, int(expected.size()));
    QCOMPARE(QByteArray(out.constData()), expected);
    QCOMPARE(out.mid(outSize), QByteArray(8, '#'));
}

void tst_Helpers::timeToFields()
{
    // Built as local time and converted to seconds, so the result is the same in any time zone.
    // The leap day and single-digit values show that the month counts from 1 and the year is given
    // in full, unlike the fields of struct tm.
    const QDateTime local(QDate(2024, 2, 29), QTime(13, 5, 9));
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    TimeToFields(static_cast<time_t>(local.toSecsSinceEpoch()), &year, &month, &day, &hour, &minute, &second);
    QCOMPARE(QList<int>({year, month, day, hour, minute, second}), QList<int>({2024, 2, 29, 13, 5, 9}));
}

// 0 means enough space, -2 too little and -1 that no drive could be found. A folder that doesn't
// exist yet is still judged by its drive, so a recording path can be checked before it is created.
void tst_Helpers::checkDiskFreeSpace_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("limit_mb");
    QTest::addColumn<int>("result");
    const QString existing = QDir::tempPath();
    QTest::newRow("free space above limit") << existing << 0 << 0;
    QTest::newRow("folder not created yet") << existing + "/not/created/yet" << 0 << 0;
    // INT_MAX megabytes are about two million terabytes, more than the drive under test will have
    // free.
    QTest::newRow("free space below limit") << existing << INT_MAX << -2;
    // Zero free against a limit of zero gives -2: the free space has to be greater than the limit,
    // not equal to it.
    QTest::newRow("free space equal to limit") << "/proc" << 0 << -2; // a file system without blocks
    QTest::newRow("relative path has no drive") << "record/today" << 0 << -1;
    QTest::newRow("empty path") << "" << 0 << -1;
}

void tst_Helpers::checkDiskFreeSpace()
{
    QFETCH(QString, path);
    QFETCH(int, limit_mb);
    QFETCH(int, result);
    QCOMPARE(CheckDiskFreeSpace(path, limit_mb), result);
}

// Unlike the converters, this helper overwrites its output even without an answer: the number
// becomes 0 in both cases. The return value tells whether the drive was found, so an unknown mode
// still returns true.
void tst_Helpers::diskSpaceOfUnqueryablePath()
{
    int number = kUnchanged;
    QVERIFY(!GetDiskSpace(&number, QStringLiteral("relative"), 1));
    QCOMPARE(number, 0);
    number = kUnchanged;
    QVERIFY(GetDiskSpace(&number, QDir::tempPath(), 7)); // unknown mode
    QCOMPARE(number, 0);
}

void tst_Helpers::driveOfPath()
{
    const QString root = QStorageInfo(QDir::tempPath()).rootPath();
    // The folders at the end of the path don't exist, yet the drive found is the same as for the
    // existing part. Relative and empty paths give an empty drive, in line with the -1 of
    // CheckDiskFreeSpace.
    QCOMPARE(GetDriveOfPath(QDir::tempPath() + "/not/created/yet"), root);
    QCOMPARE(GetDriveOfPath(QString()), QString());
    QCOMPARE(GetDriveOfPath(QStringLiteral("relative/path")), QString());
}

// The folder keeps its closing slash, so folder and name joined give the path again. Without a
// slash the whole text is the name.
void tst_Helpers::splitFilePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("folder and name") << "/rec/cam/a.avi" << "/rec/cam/" << "a.avi";
    QTest::newRow("name only") << "a.avi" << "" << "a.avi";
    QTest::newRow("trailing slash") << "/rec/" << "/rec/" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void tst_Helpers::splitFilePath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    // Preset to show that both outputs are written for each path, also when the part is empty.
    QString outFolder = "unchanged";
    QString outName = "unchanged";
    SplitFilePath(path, outFolder, outName);
    QCOMPARE(outFolder, folder);
    QCOMPARE(outName, name);
}

// The folder above the program's own is cut off the front and ".." put in its place. A path
// outside that folder gets ".." in front all the same, and the comparison is case-sensitive: an
// upper-case root is not recognised and stays in the result.
void tst_Helpers::parentRelativePath()
{
    QDir parent(QCoreApplication::applicationDirPath());
    QVERIFY(parent.cdUp());
    const QString root = parent.absolutePath();
    QCOMPARE(ToParentRelativePath(root + "/Organization/maps/a.png"), QString("../Organization/maps/a.png"));
    QCOMPARE(ToParentRelativePath("/elsewhere/a.png"), QString("../elsewhere/a.png"));
    QCOMPARE(ToParentRelativePath(root.toUpper() + "/a.png"), ".." + root.toUpper() + "/a.png");
}

// size is the whole buffer including the closing zero, while the returned count leaves the zero
// out: "abcdef" into 4 bytes gives 3 and "abc".
void tst_Helpers::copyToBuffer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("copied");
    QTest::addColumn<QByteArray>("buffer");
    QTest::newRow("fits") << "abc" << 8 << 3 << QByteArray("abc");
    QTest::newRow("exactly fits with its zero") << "abcd" << 5 << 4 << QByteArray("abcd");
    QTest::newRow("cut") << "abcdef" << 4 << 3 << QByteArray("abc");
    QTest::newRow("one byte holds the zero only") << "abc" << 1 << 0 << QByteArray("");
}

void tst_Helpers::copyToBuffer()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(int, copied);
    QFETCH(QByteArray, buffer);
    // Filled with a letter rather than zeros, so reading the buffer back as a C string shows that
    // the helper wrote the closing zero itself.
    QByteArray out(16, 'x');
    QCOMPARE(CopyToBuffer(text, out.data(), size), copied);
    QCOMPARE(QByteArray(out.constData()), buffer);
    // Nothing is written past the buffer.
    QCOMPARE(out.at(size), 'x');
}

void tst_Helpers::localToUtf8()
{
    QCOMPARE(LocalToUtf8("plain"), QString("plain"));
    QCOMPARE(LocalToUtf8("caf\xc3\xa9 \xe4\xb8\xad"), QString::fromUtf8("caf\xc3\xa9 \xe4\xb8\xad"));
    QCOMPARE(LocalToUtf8(""), QString());
    // A null pointer is accepted and gives an empty text, just like an empty one.
    QCOMPARE(LocalToUtf8(nullptr), QString());
    // The reverse of Utf8ToLocal.
    char local[32] = {};
    // The "e" stands in a literal of its own because it is a hex digit and would otherwise join
    // the escape before it.
    Utf8ToLocal("Stra\xc3\x9f" "e", local, sizeof(local));
    QCOMPARE(LocalToUtf8(local), QString::fromUtf8("Stra\xc3\x9f" "e"));
}

void tst_Helpers::debugPrint()
{
    // Has to be announced before the call. Qt Test fails the test if the message doesn't arrive,
    // so this checks the text as well as hiding it.
    QTest::ignoreMessage(QtDebugMsg, "device 7 channel 3: ok");
    QCOMPARE(DebugPrint("device %d channel %d: %s", 7, 3, "ok"), 0);
    // A longer text is cut to 255 bytes.
    const QByteArray longText(400, 'y');
    QTest::ignoreMessage(QtDebugMsg, QByteArray(255, 'y').constData());
    QCOMPARE(DebugPrint("%s", longText.constData()), 0);
}

// Eight offsets from a centre, clockwise on screen from the upper left, with y growing downwards.
// The slanted points lie on the circle: for radius 30 the horizontal part is 20 and the vertical
// part sqrt(900 - 400) = 22.36, cut to 22. For radius 10, cutting 6.67 to 6 first would give a
// vertical part of 8 instead of 7.
void tst_Helpers::directionPoints_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::newRow("30") << 30
                        << QList<QPoint>{{-20, -22}, {0, -30}, {20, -22}, {30, 0},
                                         {20, 22},   {0, 30},  {-20, 22}, {-30, 0}};
    // b = 6.67 and h = 7.45 are cut only at the end.
    QTest::newRow("10") << 10
                        << QList<QPoint>{{-6, -7}, {0, -10}, {6, -7}, {10, 0}, {6, 7}, {0, 10}, {-6, 7}, {-10, 0}};
}

void tst_Helpers::directionPoints()
{
    QFETCH(int, radius);
    QFETCH(QList<QPoint>, points);
    QPoint made[8];
    MakeDirectionPoints(radius, made);
    QCOMPARE(QList<QPoint>(made, made + 8), points);
}

void tst_Helpers::arrows()
{
    QPoint points[8];
    MakeDirectionPoints(30, points);
    // Starts with a point of its own to show that each call replaces the polygon instead of adding
    // to it.
    QPolygon shape{QPoint(1, 1)};
    MakeArrowUp(40, shape, points);
    // Centre first, then three neighbouring offsets moved by 40: (-20, -22) becomes (20, 18). Up
    // uses points 0 to 2, right 2 to 4, down 4 to 6, and left 6, 7 and then 0 again, so
    // neighbouring arrows share an edge.
    QCOMPARE(shape, QPolygon({{40, 40}, {20, 18}, {40, 10}, {60, 18}}));
    MakeArrowRight(40, shape, points);
    QCOMPARE(shape, QPolygon({{40, 40}, {60, 18}, {70, 40}, {60, 62}}));
    MakeArrowDown(40, shape, points);
    QCOMPARE(shape, QPolygon({{40, 40}, {60, 62}, {40, 70}, {20, 62}}));
    MakeArrowLeft(40, shape, points);
    QCOMPARE(shape, QPolygon({{40, 40}, {20, 62}, {10, 40}, {20, 18}}));
}

// A core application is enough, since polygons need no window system. The application object
// itself is needed for applicationDirPath.
QTEST_GUILESS_MAIN(tst_Helpers)
#include "tst_helpers.moc"
