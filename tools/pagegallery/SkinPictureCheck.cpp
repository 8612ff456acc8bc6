#include "SkinPictureCheck.h"

#include "CGlobalContext.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

namespace {

// The folders holding the client's own code; the SDKs, stand-ins and tools draw no skin picture.
const char* const kProgramFolders[] = {"alarm",    "app",      "data",    "devices", "liveview", "logic", "mainwindow",
                                       "playback", "startup",  "system",  "videogrid", "widgets"};
const QString kSharedPictures = QStringLiteral("Resources");

// Every file below a folder, as paths relative to it beginning with '/'.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    return files;
}

// A named picture as a pattern over skin-relative paths: %1-style arguments stand for any text
// within one folder; a name without a folder may lie in any folder.
QRegularExpression PatternOf(const QString& name)
{
    QString pattern = QRegularExpression::escape(name);
    // escape() puts a backslash before '%'.
    pattern.replace(QRegularExpression(QStringLiteral("\\\\?%\\d")), QStringLiteral("[^/]*"));
    if (!name.startsWith(QLatin1Char('/')))
        pattern.prepend(QStringLiteral("(.*/)?/?"));
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'), QRegularExpression::CaseInsensitiveOption);
}

bool AnyMatches(const QStringList& files, const QRegularExpression& pattern)
{
    for (const QString& file : files)
        if (pattern.match(file).hasMatch())
            return true;
    return false;
}

// Picture names written as literals in the program's code. The skins hold PNG pictures only (a
// JPEG or BMP name is a snapshot the client writes), and a name's file part starts with a letter
// or digit (".png" alone is a suffix test, "_check.png" the end of a name built in code).
QSet<QString> NamesInSources(const QString& sourceFolder)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\s]*/)?[A-Za-z0-9%][^\"\\s/]*[.]png)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    QSet<QString> names;
    for (const char* folder : kProgramFolders) {
        QDirIterator it(sourceFolder + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = literal.globalMatch(text); match.hasNext();)
                names.insert(match.next().captured(1));
        }
    }
    return names;
}

// url(.*?/Folder/picture.png) in a skin's sheets: ".*?" stands for the skin folder.
QSet<QString> NamesInSkinSheets(const QString& skinFolder)
{
    static const QRegularExpression url(QStringLiteral("url\\(\\s*[\"']?\\.\\*\\?(/[^)\"']+)[\"']?\\s*\\)"));
    QSet<QString> names;
    QDirIterator it(skinFolder + QStringLiteral("/Qss"), {QStringLiteral("*.qss")}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = url.globalMatch(text); match.hasNext();)
            names.insert(match.next().captured(1));
    }
    return names;
}

} // namespace

QStringList SkinPictureCheck::FindMissing(const QString& sourceFolder, const QString& resourcesFolder)
{
    const QStringList shared = FilesBelow(resourcesFolder + QLatin1Char('/') + kSharedPictures);
    const QSet<QString> codeNames = NamesInSources(sourceFolder);
    QStringList missing;
    for (int style : {1, 2}) {
        const QString skin = SkinFolderName(style);
        const QString skinFolder = resourcesFolder + QLatin1Char('/') + skin;
        const QStringList files = FilesBelow(skinFolder);
        QSet<QString> names = codeNames;
        names.unite(NamesInSkinSheets(skinFolder));
        QStringList sorted(names.begin(), names.end());
        sorted.sort();
        for (const QString& name : sorted) {
            const QRegularExpression pattern = PatternOf(name);
            if (!AnyMatches(files, pattern) && !AnyMatches(shared, pattern))
                missing << QStringLiteral("%1: %2").arg(skin, name);
        }
    }
    return missing;
}

QStringList SkinPictureCheck::FindMissingOnPage(const QWidget* page)
{
    static const QRegularExpression url(QStringLiteral("url\\(\\s*[\"']?([^)\"']+)[\"']?\\s*\\)"));
    QStringList sheets{qApp->styleSheet()};
    QList<const QWidget*> widgets{page};
    for (const QWidget* child : page->findChildren<const QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets)
        sheets << widget->styleSheet();
    QSet<QString> missing;
    for (const QString& sheet : sheets) {
        for (auto match = url.globalMatch(sheet); match.hasNext();) {
            const QString path = match.next().captured(1);
            // Qt's own resources (":/...") are compiled in.
            if (!path.startsWith(QLatin1Char(':')) && !QFileInfo::exists(path))
                missing.insert(path);
        }
    }
    QStringList sorted(missing.begin(), missing.end());
    sorted.sort();
    return sorted;
}
