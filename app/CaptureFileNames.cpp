/*
 * Builds the names of snapshots and recordings and finds a path that is not taken yet. Device
 * names and translated tags are cleaned one by one, before the fixed brackets and underscores are
 * joined on. The folder and the extension are used as given, so they must come from the caller in
 * usable form. FreeFilePath is the one step that looks at the disk.
 */
#include "CaptureFileNames.h"

#include "CInitLanguage.h"
#include "CodeConversions.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

bool IsUnsafeCharacter(QChar character)
{
    static const QString reserved = QStringLiteral("/\\<>:\"|?*");
    return character.unicode() < 0x20 || character.unicode() == 0x7f || reserved.contains(character);
}

// Alarm types (as grouped by ConvertRecordType) and their tags.
const char* const kAlarmTags[] = {
    LANG_KEY("Alarm.AlarmSensor"),
    LANG_KEY("Alarm.Motion"),
    LANG_KEY("Alarm.Shelter"),
    LANG_KEY("Alarm.Lost"),
};

QString CaptureTag(int captureKind)
{
    if (captureKind == kUserCaptureKind)
        return QStringLiteral("[RealCapture]");
    // ConvertRecordType leaves the group alone for a kind it does not know, so this 0 gives such a
    // picture the first tag. Kind 12 gives group 1, "Alarm.Motion".
    int group = 0;
    ConvertRecordType(captureKind, &group);
    return QStringLiteral("[%1]").arg(SafeFileNamePart(TranslateKey(QString::fromLatin1(kAlarmTags[group]))));
}

} // namespace

QString SafeFileNamePart(const QString& text)
{
    QString safe = text;
    for (QChar& character : safe) {
        if (IsUnsafeCharacter(character))
            character = QLatin1Char('_');
    }
    // Runs after the single characters are replaced: "../a" is ".._a" by now and ends as "___a". A
    // lone dot stays.
    return safe.replace(QStringLiteral(".."), QStringLiteral("__"));
}

QString FileTimeStamp(qint64 time_s)
{
    return QDateTime::fromSecsSinceEpoch(time_s).toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

QString SnapshotFileName(int captureKind, const QString& deviceText, int channel, qint64 time_s, bool jpeg)
{
    // One arg call fills all five places in a single pass, so a "%1" inside a device name is not
    // taken for a placeholder.
    return QStringLiteral("%1[%2_%3]%4%5")
        .arg(CaptureTag(captureKind), SafeFileNamePart(deviceText), QString::number(channel + 1), FileTimeStamp(time_s),
             jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
}

QString RecordFileName(int fac, const QString& deviceName, int channel, qint64 time_s, const QString& extension)
{
    return QString::asprintf("%02d_", fac) + SafeFileNamePart(deviceName) + QLatin1Char('_') +
           QString::number(channel + 1) + QLatin1Char('_') + FileTimeStamp(time_s) + extension;
}

// Creates nothing, so the same path comes back until a file is written there.
QString FreeFilePath(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path))
        return path;
    // Splits at the last dot: "a.b.jpg" becomes "a.b_2.jpg". Without a dot the number goes at the
    // end.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int number = 2;; ++number) {
        const QString numbered =
            folder + QLatin1Char('/') + stem + QLatin1Char('_') + QString::number(number) + extension;
        if (!QFileInfo::exists(numbered))
            return numbered;
    }
}
