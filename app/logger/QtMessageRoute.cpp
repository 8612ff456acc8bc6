#include "QtMessageRoute.h"

#include "CLogManager.h"
#include "LogLevel.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

int LevelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_FINE;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    default:
        return LOG_SEVERE;
    }
}

void Route(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QByteArray message = text.toUtf8();
    CLogManager::GetInstance()->Log(LevelOf(type), context.file, context.line, message.constData());
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.constData());
        CLogManager::ReleaseInstance();
    }
}

} // namespace

void InstallQtMessageRoute()
{
    // Registered before any later static is made, so it runs after their destructors' traces.
    std::atexit(CLogManager::ReleaseInstance);
    // The log is made now rather than with the first message, so an operator who started the
    // program where it cannot keep one hears of it at once.
    const CLogManager* logger = CLogManager::GetInstance();
    if (!logger->OpenFailure().empty())
        std::fprintf(stderr, "No log is kept: cannot write %s\n", logger->OpenFailure().c_str());
    qInstallMessageHandler(Route);
}

void SetDebugLinesWanted(bool wanted)
{
    QLoggingCategory::setFilterRules(wanted ? QString() : QStringLiteral("*.debug=false"));
}
