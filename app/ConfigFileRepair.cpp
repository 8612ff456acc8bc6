#include "ConfigFileRepair.h"

#include "CConfigSettings.h"
#include "CIniFile.h"
#include "ConfigDefaults.h"
#include "PasswordCipher.h"
#include "SetAsideName.h"
#include "SiteKeyLines.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QtDebug>

#include <cctype>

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

const QString kSecurity = QStringLiteral("Security");
const QString kCipherKey = QStringLiteral("CipherKey");

// What a read of the damaged file keeps and what it leaves out.
struct SortedLines
{
    QByteArray sound;
    bool damaged = false;
    // The settings kept.
    int keys = 0;
    QStringList namesLeftOut;
    int unnamedLeftOut = 0;
    // The values of whole CipherKey lines whose section is not known.
    QStringList cipherKeys;
    // What the unread lines may have held: the sections read whole up to the cut or damage, in
    // lower case.
    QSet<QString> sectionsSeen;
    QSet<QString> sectionsWithUnreadLines;
    bool unreadLineOfUnknownSection = false;
    // For each damaged section line that may have run into the lines after it (it does not end
    // with its "]"), the keys that follow it: the sections they belong to may have lost a line
    // there.
    QList<QStringList> keysAfterRunOnSectionLines;
    // The keys ("Group/Key") read after a damaged line of their section: where that line was
    // another section's line, they are that section's keys, and its other lines may be lost.
    QStringList keysAfterDamagedLine;
    bool cutOff = false;
    QString cutSection;
};

// The key a setting line names, when the text before its "=" is a plain name; empty otherwise.
QString KeyName(const QByteArray& line)
{
    const int equals = line.indexOf('=');
    if (equals <= 0)
        return QString();
    const QByteArray name = line.left(equals).trimmed();
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != ' ' && c != '-')
            return QString();
    }
    return QString::fromLatin1(name);
}

// The sound lines; damaged ones are left out. Keys that follow a damaged section line are left
// out up to the next section, since their group is not known.
SortedLines SortLines(const QByteArray& content)
{
    SortedLines sorted;
    bool groupKnown = true;
    QString group;
    // A line of the current section that named nothing could not be read: a key line that follows
    // may be one whose own section line was lost among those bytes.
    bool damageInSection = false;
    bool afterRunOnSectionLine = false;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const bool last = i == lines.size() - 1;
        // What follows the last newline is a line only when it holds something.
        if (last && line.isEmpty())
            break;
        const QByteArray trimmed = line.trimmed();
        const bool section = trimmed.startsWith('[');
        const QString name = section ? QString() : KeyName(line);
        const QString namedAs = groupKnown && !group.isEmpty() ? group + QLatin1Char('/') + name : name;
        // Every line is written with its newline: a last line without one was cut off, maybe
        // inside its value, which would then be taken short (3 days of logs instead of 30).
        if (last || !IsSoundLine(line)) {
            sorted.damaged = true;
            if (last) {
                sorted.cutOff = true;
                sorted.cutSection = groupKnown ? group.toLower() : QString();
            }
            if (section) {
                groupKnown = false;
                afterRunOnSectionLine = !trimmed.endsWith(']') && !last;
                if (afterRunOnSectionLine)
                    sorted.keysAfterRunOnSectionLines.append(QStringList());
            } else if (name.isEmpty()) {
                damageInSection = true;
                ++sorted.unnamedLeftOut;
                if (groupKnown)
                    sorted.sectionsWithUnreadLines << group.toLower();
                else
                    sorted.unreadLineOfUnknownSection = true;
            } else {
                sorted.namesLeftOut << namedAs;
            }
            continue;
        }
        if (section) {
            groupKnown = true;
            damageInSection = false;
            afterRunOnSectionLine = false;
            group = QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2)).trimmed();
            sorted.sectionsSeen << group.toLower();
        }
        const bool setting = !section && !trimmed.isEmpty() && !trimmed.startsWith(';') && !trimmed.startsWith('#');
        // A whole key line whose section is not known: under a damaged section line, before any
        // section, or after damaged lines of another section, where the Security line may have
        // stood and no longer reads as a section line. The password key is found nowhere else,
        // so such a line is the site's key and is not kept under a section it is not of.
        const bool cipherKey = setting && name.compare(kCipherKey, Qt::CaseInsensitive) == 0;
        const bool keyOfLostSection = cipherKey && groupKnown && damageInSection &&
                                      group.compare(kSecurity, Qt::CaseInsensitive) != 0;
        if (cipherKey && (!groupKnown || group.isEmpty() || keyOfLostSection)) {
            const QString value = QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
            if (IsCipherKeyHex(value))
                sorted.cipherKeys << value;
        }
        if (!groupKnown || keyOfLostSection) {
            if (setting)
                sorted.namesLeftOut << name;
            if (setting && afterRunOnSectionLine)
                sorted.keysAfterRunOnSectionLines.last() << name;
            continue;
        }
        sorted.sound += line + '\n';
        if (setting)
            ++sorted.keys;
        if (setting && damageInSection)
            sorted.keysAfterDamagedLine << group + QLatin1Char('/') + name;
    }
    sorted.cipherKeys.removeDuplicates();
    return sorted;
}

// Writes the file only when it lacked some default, so a complete file is left as it is. The
// defaults written go to `added`. Nor is a file written that holds several differing password
// keys: the settings reader would write back the one it took and drop the others, which may be
// the one the passwords open with; the login's choice of key adds the defaults then.
void AddDefaultsWhereMissing(const QString& path, QStringList* added = nullptr)
{
    if (SiteKeyLines(path).size() > 1)
        return;
    CIniFile settings(path);
    if (AddMissingConfigDefaults(settings, added) && !settings.Sync())
        qWarning("The defaults of settings missing from %s cannot be written", qPrintable(path));
}

// Writes the first skin where the file names one the client does not have; the skin named, or
// empty when it named one of the two.
QString ReplaceUnknownSkin(const QString& path)
{
    if (SiteKeyLines(path).size() > 1)
        return QString();
    const QString group = QStringLiteral("style");
    CIniFile settings(path);
    const int skin = settings.Value(group, group).toInt();
    if (skin == 1 || skin == 2)
        return QString();
    const QString named = settings.Text(group, group);
    settings.SetValue(group, group, QStringLiteral("1"));
    if (!settings.Sync()) {
        qWarning("%s names the skin \"%s\", which the client does not have, and the first skin cannot be "
                 "written in its place",
                 qPrintable(path), qPrintable(named));
        return QString();
    }
    qWarning("%s named the skin \"%s\", which the client does not have; the first skin is in use and written there",
             qPrintable(path), qPrintable(named));
    return named;
}

// The settings the notice may name as maybe lost: the context's, and those read elsewhere. The
// password key is left to the login, which tells when the stored passwords do not open.
QStringList KnownSettings()
{
    return ConfigSettingNames() + QStringList{QStringLiteral("style/style"), QStringLiteral("Video/Renderer"),
                                              QStringLiteral("Logs/DebugLines")};
}

// The known settings the repaired file lacks that what could not be read may have held.
QStringList SettingsMaybeLost(const QString& path, const SortedLines& sorted, const QStringList& named)
{
    const CIniFile repaired(path);
    const QStringList known = KnownSettings();
    QSet<QString> sectionsWithUnreadLines = sorted.sectionsWithUnreadLines;
    bool unreadLineOfUnknownSection = sorted.unreadLineOfUnknownSection;
    // A section line that ran into the next lines stood over the section of the keys after it;
    // without a key of the client's after it, its section is not known.
    for (const QStringList& keys : sorted.keysAfterRunOnSectionLines) {
        bool sectionFound = false;
        for (const QString& setting : known) {
            if (keys.contains(setting.section(QLatin1Char('/'), 1), Qt::CaseInsensitive)) {
                sectionsWithUnreadLines << setting.section(QLatin1Char('/'), 0, 0).toLower();
                sectionFound = true;
            }
        }
        unreadLineOfUnknownSection = unreadLineOfUnknownSection || !sectionFound;
    }
    // A key of another section's after a damaged line: that line was the other section's line.
    for (const QString& read : sorted.keysAfterDamagedLine) {
        if (known.contains(read, Qt::CaseInsensitive))
            continue;
        for (const QString& setting : known) {
            if (setting.section(QLatin1Char('/'), 1).compare(read.section(QLatin1Char('/'), 1), Qt::CaseInsensitive) == 0)
                sectionsWithUnreadLines << setting.section(QLatin1Char('/'), 0, 0).toLower();
        }
    }
    QStringList maybe;
    for (const QString& setting : known) {
        const QString group = setting.section(QLatin1Char('/'), 0, 0);
        const QString key = setting.section(QLatin1Char('/'), 1);
        const QString section = group.toLower();
        const bool unread = unreadLineOfUnknownSection || sectionsWithUnreadLines.contains(section) ||
                            (sorted.cutOff && (section == sorted.cutSection || !sorted.sectionsSeen.contains(section)));
        if (unread && !repaired.Contains(group, key) && !named.contains(setting, Qt::CaseInsensitive))
            maybe << setting;
    }
    return maybe;
}

// A key read without its section ("Port") as the client's setting of that name ("Device/Port")
// when it has just one; as it is otherwise.
QString KnownSettingOfKey(const QString& name)
{
    if (name.contains(QLatin1Char('/')))
        return name;
    QString found;
    for (const QString& setting : KnownSettings()) {
        if (setting.section(QLatin1Char('/'), 1).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found.isEmpty())
            return name;
        found = setting;
    }
    return found.isEmpty() ? name : found;
}

// Puts back the one password key found under a damaged section line; several differing ones
// name no key for sure, and a key the repaired file holds stays.
bool PutBackCipherKey(const QString& path, const QStringList& found)
{
    if (found.size() != 1)
        return false;
    CIniFile settings(path);
    if (!settings.Text(kSecurity, kCipherKey).isEmpty())
        return false;
    settings.SetValue(kSecurity, kCipherKey, found.constFirst());
    if (!settings.Sync()) {
        qWarning("The password key read from the damaged %s cannot be written back", qPrintable(path));
        return false;
    }
    return true;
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
    SortedLines sorted = SortLines(content);
    const QByteArray& sound = sorted.sound;
    if (!sorted.damaged && !sound.trimmed().isEmpty()) {
        // Sections or keys deleted by hand take their defaults too.
        AddDefaultsWhereMissing(path);
        ConfigRepair handEdited;
        handEdited.unknownSkin = ReplaceUnknownSkin(path);
        return handEdited;
    }

    const QString keptAs = SetAsideName(path, QStringLiteral(".corrupt-"));
    if (!QFile::rename(path, keptAs)) {
        qWarning("%s is damaged and cannot be renamed to %s", qPrintable(path), qPrintable(keptAs));
        return {};
    }
    QFile repaired(path);
    if (!repaired.open(QIODevice::WriteOnly) || repaired.write(sound) != sound.size()) {
        qWarning("%s is damaged and cannot be written again", qPrintable(path));
        ConfigRepair unwritten;
        unwritten.keptAs = keptAs;
        return unwritten;
    }
    repaired.close();
    ConfigRepair repair;
    repair.keptAs = keptAs;
    repair.unnamedLinesLeftOut = sorted.unnamedLeftOut;
    repair.cipherKeyRecovered = PutBackCipherKey(path, sorted.cipherKeys);
    if (repair.cipherKeyRecovered) {
        ++sorted.keys;
        sorted.namesLeftOut.removeIf(
            [](const QString& name) { return name.compare(kCipherKey, Qt::CaseInsensitive) == 0; });
    }
    repair.settingsKept = sorted.keys > 0;
    for (QString& name : sorted.namesLeftOut)
        name = KnownSettingOfKey(name);
    QStringList defaulted;
    AddDefaultsWhereMissing(path, &defaulted);
    repair.settingsReset = sorted.namesLeftOut + defaulted;
    repair.settingsReset.removeDuplicates();
    repair.cutOff = sorted.cutOff;
    repair.settingsMaybeLost = SettingsMaybeLost(path, sorted, repair.settingsReset);
    repair.unknownSkin = ReplaceUnknownSkin(path);
    if (sorted.keys > 0)
        qWarning("%s is damaged; kept as %s, the %d settings it still held are in use; back to their defaults: %s; "
                 "maybe lost: %s",
                 qPrintable(path), qPrintable(keptAs), sorted.keys, qPrintable(repair.settingsReset.join(u", ")),
                 qPrintable(repair.settingsMaybeLost.join(u", ")));
    else
        qWarning("%s is damaged; kept as %s, no setting in it could be read", qPrintable(path), qPrintable(keptAs));
    return repair;
}
