/*
 * Keeps notices of configuration repairs from one start to the next, in a JSON array on disk with
 * a list in memory as fallback. Keep merges the file, the fallback list and the new repair and
 * rewrites the whole file; All reads the same two sources in the same order. Forget empties both
 * and belongs after the notices have been shown. Both Keep and All cut the result to the newest
 * kMostKept entries.
 */
#include "UntoldConfigRepairs.h"

#include "FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace {

// Starts that each found Config.ini damaged and none of which a user logged into: only the last
// ones are told, so that the file stays small however often that happens.
constexpr int kMostKept = 16;

QJsonArray Texts(const QStringList& texts)
{
    return QJsonArray::fromStringList(texts);
}

QStringList Texts(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& text : value.toArray())
        texts << text.toString();
    return texts;
}

QJsonObject ToJson(const ConfigRepair& repair)
{
    return QJsonObject{{QStringLiteral("keptAs"), repair.keptAs},
                       {QStringLiteral("settingsKept"), repair.settingsKept},
                       {QStringLiteral("settingsReset"), Texts(repair.settingsReset)},
                       {QStringLiteral("unnamedLinesLeftOut"), repair.unnamedLinesLeftOut},
                       {QStringLiteral("cutOff"), repair.cutOff},
                       {QStringLiteral("settingsMaybeLost"), Texts(repair.settingsMaybeLost)},
                       {QStringLiteral("cipherKeyRecovered"), repair.cipherKeyRecovered},
                       {QStringLiteral("unknownSkin"), repair.unknownSkin}};
}

// Must use the same names as ToJson. A name absent from the object reads as Qt's default: false, 0
// or an empty text.
ConfigRepair FromJson(const QJsonObject& object)
{
    ConfigRepair repair;
    repair.keptAs = object.value(QStringLiteral("keptAs")).toString();
    repair.settingsKept = object.value(QStringLiteral("settingsKept")).toBool();
    repair.settingsReset = Texts(object.value(QStringLiteral("settingsReset")));
    repair.unnamedLinesLeftOut = object.value(QStringLiteral("unnamedLinesLeftOut")).toInt();
    repair.cutOff = object.value(QStringLiteral("cutOff")).toBool();
    repair.settingsMaybeLost = Texts(object.value(QStringLiteral("settingsMaybeLost")));
    repair.cipherKeyRecovered = object.value(QStringLiteral("cipherKeyRecovered")).toBool();
    repair.unknownSkin = object.value(QStringLiteral("unknownSkin")).toString();
    return repair;
}

} // namespace

UntoldConfigRepairs::UntoldConfigRepairs(const QString& orgFolder)
    : m_path(orgFolder + QStringLiteral("/ConfigRepairs.json"))
{
}

bool UntoldConfigRepairs::Keep(const ConfigRepair& repair)
{
    if (!repair.HasNotice())
        return true;
    QJsonArray kept;
    for (const ConfigRepair& earlier : FromFile())
        kept.append(ToJson(earlier));
    // Repairs that an earlier call could not write get another chance here, placed before the new
    // one to keep the order oldest first.
    for (const ConfigRepair& earlier : std::as_const(m_notInFile))
        kept.append(ToJson(earlier));
    kept.append(ToJson(repair));
    // The oldest stand at the front: with 16 already in the file, a new repair makes 17 and the
    // first is dropped.
    while (kept.size() > kMostKept)
        kept.removeFirst();
    const FileReplaceError error = ReplaceFileContents(m_path, QJsonDocument(kept).toJson());
    if (error.isEmpty()) {
        // The file now holds these too; left in the list, they would be returned twice by All.
        m_notInFile.clear();
        return true;
    }
    // Only the new repair is added, since the earlier ones of this run are still in the list.
    m_notInFile << repair;
    qWarning("%s cannot be written (%s): what was done to Config.ini is told only in this run", qPrintable(m_path),
             qPrintable(error));
    return false;
}

QList<ConfigRepair> UntoldConfigRepairs::All() const
{
    QList<ConfigRepair> repairs = FromFile();
    repairs << m_notInFile;
    // The limit applies to both sources together: 15 from the file and 3 from memory make 18, so
    // the two oldest from the file are left out.
    while (repairs.size() > kMostKept)
        repairs.removeFirst();
    return repairs;
}

QList<ConfigRepair> UntoldConfigRepairs::FromFile() const
{
    QFile file(m_path);
    // A missing file is the normal state with nothing to tell, so it returns before the warning
    // below.
    if (!file.exists())
        return {};
    QJsonParseError error;
    // A file that does not open gives an empty document, which is no array and so takes the same
    // path as text that does not parse.
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    if (!document.isArray()) {
        qWarning("%s cannot be read; what it held of Config.ini's repairs is not told", qPrintable(m_path));
        return {};
    }
    QList<ConfigRepair> repairs;
    for (const QJsonValue& value : document.array()) {
        const ConfigRepair repair = FromJson(value.toObject());
        // An entry that is not an object reads as a repair with default values, so the same test
        // that Keep applies decides whether it counts.
        if (repair.HasNotice())
            repairs << repair;
    }
    return repairs;
}

void UntoldConfigRepairs::Forget()
{
    m_notInFile.clear();
    // Something else in the file's place (a folder) holds no notices to tell again.
    if (QFileInfo(m_path).isFile() && !QFile::remove(m_path))
        qWarning("%s cannot be removed: its notices will be told again", qPrintable(m_path));
}
