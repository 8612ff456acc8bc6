// Backup-program disk figures with 100,000 recordings kept (16 channels over 20 days) beside an
// operator's files: the reading of the record folder at start, a disk check with room to spare
// and one that deletes the two oldest recordings, at 1,000 and at 100,000 recordings kept (the
// check must not cost more with more kept), a check short of space while every recording kept
// is also linked elsewhere (so that deleting frees nothing), the memory each recording kept
// takes, and the program's control-port replies while it reads the folder at start and while it
// checks the disk every second.
//
//   bench_vaultixdisk [recordings]

#include "BenchGoal.h"
#include "BenchMemory.h"
#include "BenchTiming.h"
#include "VaultixDiskGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Measures the disk rules twice over: directly, by driving a VaultixDiskGuard in this process with
// an invented amount of free space, and from outside, by running the real program on a record
// folder and timing its control port. MakeRecordFolder prepares a small and a large folder, and
// MeasureGuard changes both by deleting and adding recordings. MeasureProgram then runs once on a
// folder name that does not exist, for a baseline, and once on the large folder. The goals at the
// end compare these figures.
constexpr int kDefaultRecordings = 100000;
constexpr int kDays = 20;
constexpr int kChannels = 16;
// 1 MiB, the length each made recording reports; the arithmetic of the deleting checks depends on
// all of them being equal.
constexpr qint64 kRecording_bytes = qint64(1) << 20;
constexpr qint64 kLimit_mib = 1024;
constexpr int kChecks = 200;
constexpr double kCheckGoal_us = 5000;
constexpr double kReplyGoal_ms = 100;
constexpr double kPerRecordingGoal_bytes = 400;
constexpr int kSteadyReplies_s = 8;

// A file of that size (its blocks unwritten) last written at that time.
bool MakeFile(const QString& path, qint64 bytes, qint64 modified_s)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // The access time and the modification time, both set to the same second.
    const timespec times[2] = {{modified_s, 0}, {modified_s, 0}};
    // The length is set without writing data. The times must come second, because changing the
    // length itself updates the modification time.
    const bool made = ::ftruncate(fd, bytes) == 0 && ::futimens(fd, times) == 0;
    ::close(fd);
    return made;
}

// Recordings named as the program names them, spread over the days and channels, oldest first
// from 2026-01-01; each day also holds an operator's export.
bool MakeRecordFolder(const QString& folder, int recordings)
{
    const QDateTime first(QDate(2026, 1, 1), QTime(0, 0));
    // Rounded up, so that the loops have places enough: 100,000 recordings need 313 a day and
    // channel, 1,000 need 4.
    const int perDayAndChannel = (recordings + kDays * kChannels - 1) / (kDays * kChannels);
    // The recordings of a channel follow each other without gaps: 313 a day gives 276 seconds
    // each, 4 a day gives 21,600.
    const int length_s = 86400 / perDayAndChannel;
    int made = 0;
    // The count can run out before the days do: 1,000 recordings at 64 a day end in the sixteenth
    // day, and later days get no folder.
    for (int day = 0; day < kDays && made < recordings; ++day) {
        const QDateTime dayStart = first.addDays(day);
        const QString dayName = dayStart.toString(QStringLiteral("yyyyMMdd"));
        const QString dayFolder = folder + QLatin1Char('/') + dayName;
        // The export is an empty file without the name pattern of a recording. If it or any other
        // file fails, the whole folder counts as not made.
        if (!QDir().mkpath(dayFolder) ||
            !MakeFile(dayFolder + QStringLiteral("/operator export.mp4"), 0, dayStart.toSecsSinceEpoch()))
            return false;
        for (int file = 0; file < perDayAndChannel && made < recordings; ++file) {
            // The channel loop is the inner one, so all channels get a start time before the next
            // one begins, which keeps the order oldest first.
            for (int channel = 1; channel <= kChannels && made < recordings; ++channel, ++made) {
                const QDateTime start = dayStart.addSecs(qint64(file) * length_s);
                const QString name = QStringLiteral("00_Bench DVR_%1_%2.mp4")
                                         .arg(channel)
                                         .arg(start.toString(QStringLiteral("yyyyMMdd_hhmmss")));
                // The name carries the start of the recording and the modification time its end.
                if (!MakeFile(dayFolder + QLatin1Char('/') + name, kRecording_bytes,
                              start.toSecsSinceEpoch() + length_s))
                    return false;
            }
        }
    }
    return true;
}

// Figures of one folder, in the unit each name ends with. The checks and add_us are medians of
// kChecks samples; read_ms and firstLinkedCheck_ms are single measurements, because what they time
// happens once.
struct GuardFigures
{
    double read_ms = 0;
    double roomyCheck_ms = 0;
    double deletingCheck_ms = 0;
    double add_us = 0;
    double firstLinkedCheck_ms = 0;
    double linkedCheck_ms = 0;
    double perRecording_bytes = 0;
};

// The disk rules on a disk that has room until the bench takes it: each deleting check is two
// of the oldest recordings short of the limit, as a disk that filled since the last check.
GuardFigures MeasureGuard(const QString& folder)
{
    GuardFigures figures;
    // 100 MiB above the limit, so the first series of checks has nothing to delete.
    qint64 free_bytes = (kLimit_mib + 100) << 20;
    qint64 keptAtStart_bytes = 0;
    // The guard needs the space function when it is constructed, yet the function needs the guard.
    // The pointer closes that circle, so the function must not be called before guardSeen is set
    // below.
    VaultixDiskGuard* guardSeen = nullptr;
    const auto space = [&](const QString&) {
        // What deleting gave back counts at once, as on a real disk.
        return VaultixDiskGuard::Space{free_bytes + keptAtStart_bytes - guardSeen->RecordingBytes(), qint64(4) << 40};
    };
    VaultixDiskGuard guard(folder, kLimit_mib, space);
    guardSeen = &guard;

    // As the program does: the folder watched for recordings put there behind its back, then read.
    guard.WatchFolder();
    // Taken after the watch is set up and before the reading, so that the difference holds the
    // recordings and not the watch.
    const qint64 before_bytes = AnonymousResidentBytes();
    // Stays false, so the reading runs to its end.
    const std::atomic<bool> stop{false};
    BenchClock::time_point start = BenchClock::now();
    VaultixDiskGuard::Recordings recordings = VaultixDiskGuard::ReadRecordings(folder, stop);
    figures.read_ms = MillisecondsSince(start);
    guard.SetRecordings(std::move(recordings));
    // Must be set before the first check. Left at zero, the space function would subtract all
    // bytes kept from the free space, and even the checks with room would look short.
    keptAtStart_bytes = guard.RecordingBytes();
    // Divides by the recordings found, so the folder must hold at least one.
    figures.perRecording_bytes = double(AnonymousResidentBytes() - before_bytes) / guard.RecordingCount();

    // Noon on the day after the last of the twenty days, so every recording made lies in the past.
    const QDateTime now(QDate(2026, 1, 21), QTime(12, 0));
    std::vector<double> roomy;
    QStringList journal;
    for (int check = 0; check < kChecks; ++check) {
        start = BenchClock::now();
        guard.Check(now, 0, true, {}, &journal);
        roomy.push_back(MillisecondsSince(start));
    }
    figures.roomyCheck_ms = Median(roomy);

    std::vector<double> deleting;
    for (int check = 0; check < kChecks; ++check) {
        // The bracket cancels what earlier deletions gave back, so each check sees the limit less
        // 2 MiB plus 1 byte. One deletion leaves it 1 MiB less 1 byte short, and the second brings
        // it 1 byte above the limit: exactly two go in each check.
        free_bytes = (kLimit_mib << 20) - 2 * kRecording_bytes + 1 - (keptAtStart_bytes - guard.RecordingBytes());
        start = BenchClock::now();
        guard.Check(now, 0, true, {}, &journal);
        deleting.push_back(MillisecondsSince(start));
    }
    figures.deletingCheck_ms = Median(deleting);
    // 200 checks of two make 400 deletions. Any other count means that the deleting figure did not
    // time what its label says, so it is printed.
    if (journal.filter(QStringLiteral("deleted ")).size() != 2 * kChecks)
        std::printf("the deleting checks deleted %lld recordings, not %d\n",
                    qint64(journal.filter(QStringLiteral("deleted ")).size()), 2 * kChecks);

    // A file finished joins the others.
    const QString day = folder + QStringLiteral("/20260121");
    QDir().mkpath(day);
    std::vector<double> adds;
    for (int file = 0; file < kChecks; ++file) {
        // The file number becomes the seconds of the start time, so the names differ: file 0 ends
        // in 000000 and file 199 in 000319.
        const QString path = day + QStringLiteral("/00_Bench DVR_1_20260121_%1.mp4")
                                       .arg(QTime(0, 0).addSecs(file).toString(QStringLiteral("hhmmss")));
        MakeFile(path, kRecording_bytes, now.toSecsSinceEpoch() + file);
        // Only the joining is timed; making the file on disk comes before it.
        start = BenchClock::now();
        guard.AddRecording(path);
        adds.push_back(MillisecondsSince(start) * 1000);
    }
    figures.add_us = Median(adds);

    // Every recording kept also linked in an archive folder: deleting any frees nothing, and the
    // disk is short of two. The first check finds that out file by file, the next ones know it.
    const QString archive = folder + QStringLiteral("/archive");
    // Placed inside the record folder, because hard links work only within one file system.
    QDir().mkpath(archive);
    // The pattern matches the day folders alone, so the new archive folder is not walked while
    // links are being added to it.
    QDirIterator days(folder, {QStringLiteral("2026*")}, QDir::Dirs);
    int linked = 0;
    while (days.hasNext()) {
        const QString day = days.next();
        QDirIterator files(day, {QStringLiteral("*.mp4")}, QDir::Files);
        while (files.hasNext()) {
            const QString file = files.next();
            // link() returns 0 on success, so each success adds one. The day goes in front of the
            // name because every day has an "operator export.mp4", which would otherwise collide
            // in the archive.
            linked +=
                ::link(
                    QFile::encodeName(file).constData(),
                    QFile::encodeName(archive + QLatin1Char('/') + days.fileName() + files.fileName()).constData()) ==
                0;
        }
    }
    // Exactly 2 MiB under the limit, after cancelling the change in bytes kept since the start,
    // which now includes the added files.
    free_bytes = (kLimit_mib << 20) - 2 * kRecording_bytes - (keptAtStart_bytes - guard.RecordingBytes());
    // Emptied so that the test for deletions below sees only the checks on linked recordings.
    journal.clear();
    start = BenchClock::now();
    guard.Check(now, 0, true, {}, &journal);
    figures.firstLinkedCheck_ms = MillisecondsSince(start);
    std::vector<double> linkedChecks;
    for (int check = 0; check < kChecks; ++check) {
        start = BenchClock::now();
        guard.Check(now, 0, true, {}, &journal);
        linkedChecks.push_back(MillisecondsSince(start));
    }
    figures.linkedCheck_ms = Median(linkedChecks);
    // The exports are linked as well, so the number of links may exceed the recordings kept; only
    // fewer links than recordings is a reason to warn.
    if (!journal.filter(QStringLiteral("deleted ")).isEmpty() || linked < guard.RecordingCount())
        std::printf("linked %d of %d recordings, and %lld were deleted while every one was linked\n", linked,
                    guard.RecordingCount(), qint64(journal.filter(QStringLiteral("deleted ")).size()));
    // Takes the second names away again, because main passes the large folder on to the program
    // afterwards.
    QDir(archive).removeRecursively();
    return figures;
}

void PrintGuard(const char* label, int recordings, const GuardFigures& figures)
{
    std::printf("%s (%d recordings): read at start %.0f ms, check with room %.1f us, check deleting two %.1f us, "
                "a finished file joins in %.1f us, %.0f bytes a recording kept; every one linked elsewhere too: first "
                "check %.1f ms, the next %.1f us\n",
                label, recordings, figures.read_ms, figures.roomyCheck_ms * 1000, figures.deletingCheck_ms * 1000,
                figures.add_us, figures.perRecording_bytes, figures.firstLinkedCheck_ms, figures.linkedCheck_ms * 1000);
}

// Port 0 makes the system pick an unused one. The probe closes on return, which frees the port for
// the program to listen on.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The time one control line takes from connecting to its answer; -1 when none came.
double StatusReply_ms(quint16 port)
{
    // Each call opens a connection of its own, so the figure includes connecting. A wait of more
    // than 5 seconds at any step gives -1.
    const BenchClock::time_point start = BenchClock::now();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return -1;
    socket.write("qprocess::status\n");
    // An answer may arrive in pieces, so the wait repeats until a whole line is there.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(5000))
            return -1;
    return MillisecondsSince(start);
}

// Reads another process's private memory from its RssAnon line, which is in kB: "RssAnon: 5120 kB"
// gives 5120 x 1024 = 5,242,880 bytes. The result is 0 if the process has gone or has no such
// line.
qint64 ProcessAnonymousResident(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// What one run of the program gave. ran stays false when setting up or starting fails, and also
// when the program never reported the recordings it kept, so the other figures count only when it
// is true.
struct ProgramFigures
{
    bool ran = false;
    double read_ms = 0;
    std::vector<double> whileReading_ms;
    std::vector<double> steady_ms;
    qint64 resident_bytes = 0;
};

// The program in a run tree of its own whose record folder is the one given; an empty plan,
// the disk checked every second.
ProgramFigures MeasureProgram(const QString& records)
{
    ProgramFigures figures;
    QTemporaryDir tree;
    // The program gets a copy in a bin folder beside an Organization folder, so its settings come
    // from this tree and not from an installed one.
    QDir(tree.path()).mkpath(QStringLiteral("bin"));
    QDir(tree.path()).mkpath(QStringLiteral("Organization"));
    QFile config(tree.filePath(QStringLiteral("Organization/Config.ini")));
    QFile plan(tree.filePath(QStringLiteral("Organization/backup.xml")));
    if (!QFile::copy(QStringLiteral(VAULTIX3_PROGRAM), tree.filePath(QStringLiteral("bin/Vaultix3"))) ||
        !config.open(QIODevice::WriteOnly) || !plan.open(QIODevice::WriteOnly))
        return figures;
    config.write("[Storage]\nBackupRecordPath=" + records.toUtf8() + "\nMiniLimitSpace=1\n");
    // Closing writes the buffered text out, which has to happen before the program starts and
    // reads it.
    config.close();
    plan.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<BackupManager><Maininfo Name="" PacketTime="15" Cover="1" Reservetime="0" Linkpackettime="1"/></BackupManager>
)");
    plan.close();

    const quint16 port = FreePort();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VAULTIX3_PORT"), QString::number(port));
    environment.insert(QStringLiteral("VAULTIX3_DISK_CHECK_S"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    // Both output streams end up in one buffer, so the searches for "listening" and " kept (" work
    // whichever stream carries the text.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(tree.filePath(QStringLiteral("bin/Vaultix3")),
                  {QStringLiteral("bench"), QStringLiteral("TimeRecord")});
    if (!program.waitForStarted())
        return figures;
    const BenchClock::time_point started = BenchClock::now();
    QByteArray output;
    // No event loop runs here, so the zero wait is what lets QProcess collect output that has
    // arrived; it does not block.
    const auto readOutput = [&] {
        program.waitForReadyRead(0);
        output += program.readAll();
    };
    // Holds back the first request until the program says it is listening. The wait ends early if
    // the program exits and gives up after 30 seconds.
    while (!output.contains("listening") && program.state() == QProcess::Running &&
           MillisecondsSince(started) < 30000) {
        program.waitForReadyRead(10);
        output += program.readAll();
    }
    // Replies while the folder is read, then while the disk is checked every second.
    while (!output.contains(" kept (") && MillisecondsSince(started) < 60000) {
        // A request without an answer returns -1 and is left out of the samples.
        const double reply_ms = StatusReply_ms(port);
        if (reply_ms >= 0)
            figures.whileReading_ms.push_back(reply_ms);
        // Looks for the " kept (" message that ends the loop, so the end of the reading is noticed
        // up to one request and one pause late.
        readOutput();
        QThread::msleep(5);
    }
    // Counted from the start of the process, so it covers the program's own start-up as well as
    // the reading.
    figures.read_ms = MillisecondsSince(started);
    const BenchClock::time_point steady = BenchClock::now();
    // Eight seconds with a check every second, so several checks fall among the requests.
    while (MillisecondsSince(steady) < kSteadyReplies_s * 1000) {
        const double reply_ms = StatusReply_ms(port);
        if (reply_ms >= 0)
            figures.steady_ms.push_back(reply_ms);
        readOutput();
        QThread::msleep(20);
    }
    // Has to be read while the program still runs, since its /proc entry goes when it ends.
    figures.resident_bytes = ProcessAnonymousResident(program.processId());
    // The program is asked to end through its control port and killed only if it is still running
    // 10 seconds later. Waiting again after the kill makes sure that the process has ended before
    // its folder is removed.
    QTcpSocket quit;
    quit.connectToHost(QHostAddress::LocalHost, port);
    if (quit.waitForConnected(5000)) {
        quit.write("qprocess::quite\n");
        quit.waitForBytesWritten(5000);
    }
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    // Collects what was written up to the end, before the output is searched for the lines worth
    // printing.
    readOutput();
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("recordings ") || line.startsWith("disk ") || line.startsWith("cannot "))
            std::printf("  program: %s\n", line.constData());
    figures.ran = output.contains(" kept (");
    return figures;
}

void PrintReplies(const char* when, const std::vector<double>& replies_ms)
{
    const Spread spread = SpreadOf(replies_ms);
    std::printf("control-port replies %s: %zu, median %.2f ms, max %.2f ms\n", when, spread.count, spread.median,
                spread.max);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least 1,000, since the deleting checks alone remove 400. An argument that is not a number
    // converts to 0 and so gives 1,000 too.
    const int recordings = argc > 1 ? std::max(1000, QByteArray(argv[1]).toInt()) : kDefaultRecordings;
    QTemporaryDir small;
    QTemporaryDir large;
    BenchClock::time_point start = BenchClock::now();
    if (!MakeRecordFolder(small.path(), 1000) || !MakeRecordFolder(large.path(), recordings)) {
        std::printf("the record folders could not be made\n");
        return 1;
    }
    std::printf("made %d and 1,000 recordings in %.1f s\n", recordings, MillisecondsSince(start) / 1000);

    const GuardFigures few = MeasureGuard(small.path());
    PrintGuard("few kept", 1000, few);
    const GuardFigures many = MeasureGuard(large.path());
    PrintGuard("many kept", recordings, many);

    // Nothing creates "none", so this run shows what the program takes without any recordings.
    const ProgramFigures empty = MeasureProgram(QDir(small.path()).filePath(QStringLiteral("none")));
    const ProgramFigures program = MeasureProgram(large.path());
    if (!program.ran || !empty.ran) {
        std::printf("the program did not run\n");
        return 1;
    }
    std::printf("the program read the folder %.0f ms after its start\n", program.read_ms);
    PrintReplies("while it read the folder", program.whileReading_ms);
    PrintReplies("while it checked the disk every second", program.steady_ms);
    // Subtracting the run without recordings removes the program's fixed memory: 30,000,000 bytes
    // more over 100,000 recordings would be 300 bytes each.
    const double programPerRecording_bytes =
        double(program.resident_bytes - empty.resident_bytes) / std::max(1, recordings);
    std::printf("the program's own memory: %lld kB with an empty folder, %lld kB with %d recordings kept\n",
                empty.resident_bytes / 1024, program.resident_bytes / 1024, recordings);

    PrintGoalBelow("vaultix_check_room_100k", many.roomyCheck_ms * 1000, "us", kCheckGoal_us);
    PrintGoalBelow("vaultix_check_deleting_100k", many.deletingCheck_ms * 1000, "us", kCheckGoal_us);
    PrintGoalBelow("vaultix_check_all_linked_100k", many.linkedCheck_ms * 1000, "us", kCheckGoal_us);
    // The ratio shows whether the cost grows with the number kept: 0.05 ms against 0.02 ms gives
    // 2.5. The floor of 0.001 ms keeps a very quick small check from dividing by almost nothing.
    PrintGoalBelow("vaultix_check_100k_over_1k", many.deletingCheck_ms / std::max(1e-3, few.deletingCheck_ms), "x", 3);
    // The goal is on the slowest reply of all, so both phases are put together.
    std::vector<double> allReplies = program.whileReading_ms;
    allReplies.insert(allReplies.end(), program.steady_ms.begin(), program.steady_ms.end());
    PrintGoalBelow("vaultix_port_reply_max_100k", SpreadOf(allReplies).max, "ms", kReplyGoal_ms);
    PrintGoalBelow("vaultix_memory_per_recording_kept", programPerRecording_bytes, "bytes", kPerRecordingGoal_bytes);
    return 0;
}
