#include "ConfigFileRepair.h"

#include "CIniFile.h"
#include "ConfigDefaults.h"
#include "SetAsideName.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtDebug>

namespace {

bool IsSoundLine(const QByteArray& raw)
{
    const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
    for (const char c : line) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return false;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(line);
    if (utf8.hasError())
        return false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return true;
    if (trimmed.startsWith(QLatin1Char('[')))
        return trimmed.endsWith(QLatin1Char(']')) && trimmed.size() > 2;
    return trimmed.indexOf(QLatin1Char('=')) > 0;
}

// The sound lines; damaged ones are left out. Keys that follow a damaged section line are left
// out up to the next section, since their group is not known. `keys` counts the settings kept.
QByteArray SoundPart(const QByteArray& content, bool& damaged, int& keys)
{
    damaged = false;
    keys = 0;
    bool groupKnown = true;
    QByteArray sound;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const bool last = i == lines.size() - 1;
        // What follows the last newline is a line only when it holds something.
        if (last && line.isEmpty())
            break;
        const bool section = line.trimmed().startsWith('[');
        // Every line is written with its newline: a last line without one was cut off, maybe
        // inside its value, which would then be taken short (3 days of logs instead of 30).
        if (last || !IsSoundLine(line)) {
            damaged = true;
            if (section)
                groupKnown = false;
            continue;
        }
        if (section)
            groupKnown = true;
        if (!groupKnown)
            continue;
        sound += line + '\n';
        const QByteArray trimmed = line.trimmed();
        if (!section && !trimmed.isEmpty() && !trimmed.startsWith(';') && !trimmed.startsWith('#'))
            ++keys;
    }
    return sound;
}

// Writes the file only when it lacked some default, so a complete file is left as it is.
void AddDefaultsWhereMissing(const QString& path)
{
    CIniFile settings(path);
    if (AddMissingConfigDefaults(settings) && !settings.Sync())
        qWarning("The defaults of settings missing from %s cannot be written", qPrintable(path));
}

} // namespace

ConfigRepair RepairConfigFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        // The folder kept, its settings file deleted: every setting is missing, so all take their
        // defaults. Nothing is made where the folder itself is missing.
        if (QFileInfo(QFileInfo(path).absolutePath()).isDir())
            AddDefaultsWhereMissing(path);
        return {};
    }
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    file.close();
    bool damaged = false;
    int keys = 0;
    const QByteArray sound = SoundPart(content, damaged, keys);
    if (!damaged && !sound.trimmed().isEmpty()) {
        // Sections or keys deleted by hand take their defaults too.
        AddDefaultsWhereMissing(path);
        return {};
    }

    const QString keptAs = SetAsideName(path, QStringLiteral(".corrupt-"));
    if (!QFile::rename(path, keptAs)) {
        qWarning("%s is damaged and cannot be renamed to %s", qPrintable(path), qPrintable(keptAs));
        return {};
    }
    QFile repaired(path);
    if (!repaired.open(QIODevice::WriteOnly) || repaired.write(sound) != sound.size()) {
        qWarning("%s is damaged and cannot be written again", qPrintable(path));
        return {keptAs, false};
    }
    repaired.close();
    AddDefaultsWhereMissing(path);
    if (keys > 0)
        qWarning("%s is damaged; kept as %s, the %d settings it still held are in use", qPrintable(path),
                 qPrintable(keptAs), keys);
    else
        qWarning("%s is damaged; kept as %s, no setting in it could be read", qPrintable(path), qPrintable(keptAs));
    return {keptAs, keys > 0};
}
