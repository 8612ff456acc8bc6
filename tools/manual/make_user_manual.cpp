// Writes the user manual as a PDF into each file named on the command line.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

namespace {

// Both members point at string literals, which live as long as the program, so nothing here is
// owned or freed. The text is plain UTF-8, not markup: WriteManual escapes it.
struct Section
{
    const char* title;
    const char* text;
};

// The manual follows this order, and a new entry needs no other change. Adjacent literals join
// into one text, so each piece that continues ends with its own space, and only the comma parts a
// title from its text.
const Section kSections[] = {
    {"Logging in",
     "Start Welo and log in with a local account. The first start asks for the administrator's password. "
     "Rights given to an account decide which pages and channels it may use."},
    {"Devices",
     "Open the Devices page from the new-tab page. Add a device by address, port, user and password, or "
     "search the local network and add the devices found. Devices log in by themselves and reconnect when "
     "their link breaks."},
    {"Live view",
     "Drag a channel from the organisation tree onto a window, or double-click it. The grid shows 1 to 64 "
     "windows a page; the tool bar changes the split, pages, full screen, recording, snapshots and sound. "
     "Saved views reopen a set of windows at once."},
    {"PTZ",
     "Select a window showing a PTZ camera and use the direction pad, zoom, focus and iris. Presets store "
     "positions; tours visit presets in turn."},
    {"Playback and download",
     "Search the recordings of a channel by day and type, play up to nine at once on the time line, and "
     "download a file or a time span."},
    {"Alarms",
     "Alarms from devices open the linked video, sound a tone and are listed on the Event page. The floating "
     "counter shows how many are not yet handled; double-click it to open the Event page. Alarm linkage is "
     "set on the Event CFG page, and cameras on the e-map blink while their alarm lasts."},
    {"Tours, schemes and record plan",
     "Tours switch the live view between channels on a schedule. The record plan chooses the channels and "
     "the week during which the backup program records them."},
    {"Users, logs and settings",
     "The administrator adds accounts and their rights on the Users page. The Log page searches operation "
     "and alarm logs and exports them. The settings image in the title bar opens the system settings, where "
     "they can also be backed up and restored."},
    {"Locking and leaving",
     "The user menu locks the client until the password is entered again, switches the user, shows this "
     "manual and the about box. Closing the window asks before it ends recordings and the backup program."},
};

// Joins the sections into one HTML string, lets a text document lay it out, and prints that to the
// PDF. The inner block ends the writer's life before the size is read.
bool WriteManual(const QString& path)
{
    // The result can go unchecked: without the folder no file appears, and QFileInfo gives a
    // missing file size 0, which returns false below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QPdfWriter writer(path);
        writer.setTitle(QStringLiteral("Welo user manual"));
        writer.setCreator(QStringLiteral("Welo"));
        // Page size and margins come before the printing, because the document is broken into
        // pages to fit them.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        QString html = QStringLiteral("<h1>Welo user manual</h1>");
        // Passing both strings to a single arg call fills the places in one pass, so a "%2" inside
        // a title would stay as written. Escaping turns "&" into "&amp;" and keeps "<" from
        // opening a tag.
        for (const Section& section : kSections)
            html += QStringLiteral("<h2>%1</h2><p>%2</p>")
                        .arg(QString::fromUtf8(section.title).toHtmlEscaped(),
                             QString::fromUtf8(section.text).toHtmlEscaped());
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    // The writer closes the file when it goes; a folder it could not write leaves nothing.
    return QFileInfo(path).size() > 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts and text layout need a QGuiApplication alive, though no window is opened.
    QGuiApplication app(argc, argv);
    // Exit status 2 means wrong usage, 1 a manual that could not be written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_user_manual <file.pdf>...\n");
        return 2;
    }
    // The first failure ends the run; manuals already written stay in place, and later names are
    // not tried.
    for (int i = 1; i < argc; ++i) {
        if (!WriteManual(QString::fromLocal8Bit(argv[i]))) {
            std::fprintf(stderr, "make_user_manual: cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
