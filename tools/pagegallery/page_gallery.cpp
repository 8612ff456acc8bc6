// page_gallery <folder> [name ...]: draws every registered page and dialog (or only those named)
// in both skins on a copy of the demo organisation and saves <folder>/<skin>/<name>.png, printing
// each path; the pages of a 1024-pixel window again as <name>_1600.png, grown to a 1600 x 1000
// window. Runs offscreen or under Xvfb. Each skin runs in a process of its own, since the
// program's singletons are made once per process.
// On each page it reports the texts drawn cut and the style sheets' pictures that do not exist,
// and once the pictures the code names that a skin lacks; it ends with the counts ("clipped
// texts: N", "missing pictures: N") and fails when either is not 0. Each page is drawn again under
// <folder>/<skin>/counter/ with the floating alarm counter where the main window would place it,
// and a page where that place covers a control is reported ("counter over controls: N").
// Last, the wheel is turned over each setting the operator has not clicked, and a setting that
// changes is reported ("settings the wheel changes: N").
#include "ClippedTextCheck.h"
#include "CounterPlaceCheck.h"
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"
#include "SkinPictureCheck.h"
#include "WheelSettingCheck.h"

#include "FatherTabWidget.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QTextStream>
#include <QWidget>

#include <algorithm>

namespace {

const QString kSkinOption = QStringLiteral("--skin");

const QString kClippedCount = QStringLiteral("clipped texts: ");
// The window sizes every text must show whole at: the pages of a 1024 x 768 window are drawn at
// their own size and again grown by what a 1600 x 1000 window adds.
const QSize kSmallWindow(1024, 768);
const QSize kLargeWindow(1600, 1000);
const QString kMissingCount = QStringLiteral("missing pictures: ");
const QString kCounterCount = QStringLiteral("counter over controls: ");
const QString kWheelCount = QStringLiteral("settings the wheel changes: ");
// Narrower windows are dialogs and pop-ups, which the counter does not float over.
constexpr int kNarrowestPage_px = 640;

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

// Prints each finding under its heading and answers how many there were.
int Report(const QString& heading, const QStringList& findings)
{
    for (const QString& finding : findings)
        QTextStream(stdout) << heading << ": " << finding << Qt::endl;
    return static_cast<int>(findings.size());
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
    int clipped = 0;
    int missing = 0;
    int counterOver = 0;
    int wheeled = 0;
    const QString counterFolder = folder + QStringLiteral("/counter");
    QDir().mkpath(counterFolder);
    const QString skinFolder = resources + QLatin1Char('/') + host.SkinName();
    // The counter's place on a shown page, drawn and checked.
    const auto checkCounter = [&](QWidget* widget, const QString& name) {
        if (qobject_cast<QDialog*>(widget) || widget->width() < kNarrowestPage_px)
            return;
        const QString finding = CounterPlaceCheck::DrawAndCheck(
            widget, skinFolder, counterFolder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!finding.isEmpty())
            counterOver += Report(QStringLiteral("counter %1/%2").arg(host.SkinName(), name), {finding});
    };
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
        const QString page = host.SkinName() + QLatin1Char('/') + entry.name;
        clipped += Report(QStringLiteral("clipped %1").arg(page), ClippedTextCheck::Find(widget));
        missing += Report(QStringLiteral("missing picture %1").arg(page), SkinPictureCheck::FindMissingOnPage(widget));
        checkCounter(widget, entry.name);
        // A page drawn at the smallest window is drawn again at the largest usual one.
        if (entry.size.width() >= kSmallWindow.width()) {
            widget->resize(entry.size.width() + kLargeWindow.width() - kSmallWindow.width(),
                           entry.size.height() + kLargeWindow.height() - kSmallWindow.height());
            const QString large = QStringLiteral("%1_%2").arg(entry.name).arg(kLargeWindow.width());
            if (!Save(widget, folder + QLatin1Char('/') + large + QStringLiteral(".png")))
                ++failures;
            clipped += Report(QStringLiteral("clipped %1/%2").arg(host.SkinName(), large), ClippedTextCheck::Find(widget));
            checkCounter(widget, large);
        }
        // Last: it may change what the page shows.
        wheeled += Report(QStringLiteral("wheel %1").arg(page), WheelSettingCheck::Find(widget));
        widget->hide();
        if (widget != host.MainWindow())
            delete widget;
    }
    QTextStream(stdout) << host.SkinName() << ' ' << kClippedCount << clipped << Qt::endl;
    QTextStream(stdout) << host.SkinName() << ' ' << kMissingCount << missing << Qt::endl;
    QTextStream(stdout) << host.SkinName() << ' ' << kCounterCount << counterOver << Qt::endl;
    QTextStream(stdout) << host.SkinName() << ' ' << kWheelCount << wheeled << Qt::endl;
    return failures == 0 && clipped == 0 && missing == 0 && wheeled == 0 ? 0 : 1;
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

    const QString resources = qEnvironmentVariable("WELO_RESOURCES_DIR", QStringLiteral(WELO_RESOURCES_DIR));
    const int missingInSkins =
        Report(QStringLiteral("missing picture"), SkinPictureCheck::FindMissing(QStringLiteral(WELO_SOURCE_DIR), resources));
    QTextStream(stdout) << kMissingCount << missingInSkins << Qt::endl;
    int result = missingInSkins == 0 ? 0 : 1;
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
