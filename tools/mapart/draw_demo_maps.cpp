// draw_demo_maps <maps folder>: writes the demo organisation's floor plans, the pictures its
// map.info names. Drawn here, never copied from anywhere.

#include "FloorPlan.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Must exist before FloorPlan runs, since drawing the title needs Qt's fonts.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_demo_maps <maps folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists, so the tool can be run again over its
    // own output.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "draw_demo_maps: cannot create %s\n", argv[1]);
        return 1;
    }
    const struct
    {
        const char* file;
        int roomWidth_px;
        const char* title;
    } plans[] = {{"ground_floor.png", 240, "Ground floor"}, {"first_floor.png", 188, "First floor"}};
    for (const auto& plan : plans) {
        const QString path = folder.filePath(QString::fromLatin1(plan.file));
        // save picks the PNG format from the file name's suffix. The first failure returns at
        // once, leaving a plan saved before it in the folder.
        if (!FloorPlan(QSize(980, 700), plan.roomWidth_px, QString::fromLatin1(plan.title)).save(path)) {
            std::fprintf(stderr, "draw_demo_maps: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
