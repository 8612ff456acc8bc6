#include "AudioServerStreams.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr int kListWait_ms = 2000;

} // namespace

QStringList AudioServerStreams::OfThisProcess()
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QStringList streams;
    for (const QString& kind : {QStringLiteral("source-output"), QStringLiteral("sink-input")}) {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), kind + QLatin1Char('s')});
        if (!pactl.waitForFinished(kListWait_ms))
            continue;
        // One block per stream: its "#index" heading, then its properties.
        const QString listing = QString::fromUtf8(pactl.readAllStandardOutput());
        const QRegularExpression heading(QStringLiteral("#(\\d+)\\s*$"), QRegularExpression::MultilineOption);
        for (const QString& block : listing.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch index = heading.match(block);
            if (index.hasMatch() && block.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
                streams << kind + QStringLiteral(" #") + index.captured(1);
        }
    }
    return streams;
}
