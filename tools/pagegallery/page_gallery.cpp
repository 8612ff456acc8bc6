// page_gallery <folder> [name ...]: draws every registered page and dialog (or only those named)
// in both skins on a copy of the demo organisation and saves <folder>/<skin>/<name>.png, printing
// each path. Runs offscreen or under Xvfb. Each skin runs in a process of its own, since the
// program's singletons are made once per process.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "FatherTabWidget.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTextStream>
#include <QWidget>

#include <algorithm>

namespace {

const QString kSkinOption = QStringLiteral("--skin");

bool Save(QWidget* widget, const QString& path)
{
    widget->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    if (!widget->grab().save(path)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << Qt::endl;
    return true;
}

std::vector<PageGalleryEntry> Selected(const QStringList& names)
{
    std::vector<PageGalleryEntry> entries = PageGalleryRegistry::Entries();
    if (!names.isEmpty()) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&names](const PageGalleryEntry& entry) { return !names.contains(entry.name); }),
                      entries.end());
    }
    return entries;
}

int RunSkin(int style, const QString& output, const QStringList& names)
{
    const std::vector<PageGalleryEntry> entries = Selected(names);
    const bool withSimulator =
        std::any_of(entries.begin(), entries.end(), [](const PageGalleryEntry& entry) { return entry.needsSimulator; });
    const QString resources = qEnvironmentVariable("WELO_RESOURCES_DIR", QStringLiteral(WELO_RESOURCES_DIR));
    PageGalleryHost host(resources, style);
    if (!host.Start(withSimulator))
        return 1;
    const QString folder = output + QLatin1Char('/') + host.SkinName();
    QDir().mkpath(folder);
    int failures = 0;
    for (const PageGalleryEntry& entry : entries) {
        QWidget* widget = entry.make(host);
        if (!widget) {
            QTextStream(stderr) << entry.name << ": nothing was built\n";
            ++failures;
            continue;
        }
        if (!entry.size.isEmpty())
            widget->resize(entry.size);
        if (!Save(widget, folder + QLatin1Char('/') + entry.name + QStringLiteral(".png")))
            ++failures;
        widget->hide();
        if (widget != host.MainWindow())
            delete widget;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display (a terminal session, CI) draw offscreen rather than fail to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int style = 0;
    const int skinAt = static_cast<int>(arguments.indexOf(kSkinOption));
    if (skinAt >= 0 && skinAt + 1 < arguments.size()) {
        style = arguments.at(skinAt + 1).toInt();
        arguments.remove(skinAt, 2);
    }
    const QString output = arguments.isEmpty() ? QStringLiteral("page_gallery") : arguments.takeFirst();
    if (style != 0)
        return RunSkin(style, output, arguments);

    int result = 0;
    for (int skin : {1, 2}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  QStringList{output, kSkinOption, QString::number(skin)} + arguments);
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            result = 1;
    }
    return result;
}
