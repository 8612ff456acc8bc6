#include "AudioServerStreams.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace {

constexpr int kListWait_ms = 2000;
constexpr int kAnswerWait_ms = 30000;
constexpr int kRetryPause_ms = 50;

} // namespace

QStringList AudioServerStreams::OfThisProcess()
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QStringList streams;
    for (const QString& kind : {QStringLiteral("source-output"), QStringLiteral("sink-input")}) {
        // A busy server refuses pactl while five other connections wait to be taken: it is asked
        // again until it answers, so that a refusal never reads as no streams.
        QString listing;
        for (QDeadlineTimer deadline(kAnswerWait_ms); !deadline.hasExpired(); QThread::msleep(kRetryPause_ms)) {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), kind + QLatin1Char('s')});
            if (pactl.waitForFinished(kListWait_ms) && pactl.exitStatus() == QProcess::NormalExit &&
                pactl.exitCode() == 0) {
                listing = QString::fromUtf8(pactl.readAllStandardOutput());
                break;
            }
        }
        // One block per stream: its "#index" heading, then its properties.
        const QRegularExpression heading(QStringLiteral("#(\\d+)\\s*$"), QRegularExpression::MultilineOption);
        for (const QString& block : listing.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch index = heading.match(block);
            if (index.hasMatch() && block.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
                streams << kind + QStringLiteral(" #") + index.captured(1);
        }
    }
    return streams;
}
