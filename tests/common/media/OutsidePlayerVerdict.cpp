/*
 * Judges a media file by running two programs on it in turn. Run starts each one, waits for its
 * end and hands back its exit code and output; Of turns ffprobe's key=value lines into the fields,
 * then has ffmpeg decode the file. Either program fails the file by a nonzero code or by printed
 * errors, and the error texts of both are kept together.
 */
#include "OutsidePlayerVerdict.h"

#include <QProcess>
#include <QStringList>

namespace {

// Applies to the start and to the run separately, so one program can take up to 240 s before it is
// given up.
constexpr int kRun_ms = 120000;

// Runs the program to its end; its exit code, -1 when it could not run or did not end in time.
int Run(const QString& program, const QStringList& arguments, QByteArray* out, QByteArray* err)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kRun_ms) || !process.waitForFinished(kRun_ms)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        process.waitForFinished();
        *err += program.toUtf8() + " did not run to its end\n";
        return -1;
    }
    *out = process.readAllStandardOutput();
    *err += process.readAllStandardError();
    // After a crash the exit code means nothing, so it is reported as -1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

OutsidePlayerVerdict OutsidePlayerVerdict::Of(const QString& path)
{
    OutsidePlayerVerdict verdict;
    QByteArray out;
    QByteArray probeErrors;
    const int probeCode = Run(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                               QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                               QStringLiteral("format=format_name,duration:stream=codec_name,width,height"),
                               QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path},
                              &out, &probeErrors);
    verdict.probed = probeCode == 0 && probeErrors.trimmed().isEmpty();
    for (const QByteArray& line : out.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
        bool number = false;
        if (key == "format_name")
            verdict.format = value;
        else if (key == "codec_name" && verdict.codec.isEmpty())
            verdict.codec = value;
        else if (key == "width")
            verdict.width = value.toInt();
        else if (key == "height")
            verdict.height = value.toInt();
        else if (key == "duration" && (value.toDouble(&number), number))
            verdict.duration_s = value.toDouble();
    }
    QByteArray ignored;
    QByteArray decodeErrors;
    const int decodeCode = Run(QStringLiteral("ffmpeg"),
                               {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                                QStringLiteral("-")},
                               &ignored, &decodeErrors);
    verdict.decoded = decodeCode == 0 && decodeErrors.trimmed().isEmpty();
    verdict.errors = QString::fromUtf8(probeErrors + decodeErrors).trimmed();
    return verdict;
}
