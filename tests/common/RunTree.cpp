/*
 * Finds the run tree from the environment or from the program's own place, and reports a wrong
 * place without stopping the caller.
 */
#include "RunTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <mutex>

QString RunTree::DistFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("WELO_DIST_DIR");
    // An empty variable counts as unset. For a program in /build/tools, cleanPath turns
    // /build/tools/../dist into /build/dist.
    const QString dist = fromEnvironment.isEmpty()
                             ? QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../dist"))
                             : fromEnvironment;
    static std::once_flag reported;
    if (!QFileInfo(dist + QStringLiteral("/bin")).isDir()) {
        std::call_once(reported, [&] {
            std::fprintf(stderr, "no run tree at %s (%s); build the project or set WELO_DIST_DIR\n", qPrintable(dist),
                         fromEnvironment.isEmpty() ? "beside this program" : "from WELO_DIST_DIR");
        });
    }
    return dist;
}

QString RunTree::BinFolder()
{
    return DistFolder() + QStringLiteral("/bin");
}
