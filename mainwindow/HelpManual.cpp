#include "HelpManual.h"

#include "CInitLanguage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int kQueryWait_ms = 3000;

// The desktop's opener takes a file even when no program is set for its kind, and then fails
// where the user never sees it: ask the desktop's type table first, where there is one.
bool NoPdfViewerRegistered()
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return false;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    if (!process.waitForFinished(kQueryWait_ms))
        return false;
    return process.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

QString OpenHelpManual(const QString& manualPath)
{
    const QString shown = QDir::toNativeSeparators(manualPath);
    if (!QFileInfo(manualPath).isFile())
        return TranslateKey(QStringLiteral("Main.The help manual is missing: %1")).arg(shown);
    if (NoPdfViewerRegistered() || !QDesktopServices::openUrl(QUrl::fromLocalFile(manualPath)))
        return TranslateKey(QStringLiteral("Main.No program to show PDF files is installed. The help manual is %1"))
            .arg(shown);
    return QString();
}
