#include "SetAsideNotices.h"

#include "CDataCenter.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "SettingNames.h"

#include <QDir>

namespace {

// What went wrong, where the file is kept (a paragraph of its own, so that a long path that
// wraps is not read into the sentences), what the client does now; nothing when nothing was kept.
void AddNotice(QStringList& notices, const QString& kept, const char* whatKey, const QString& now)
{
    if (!kept.isEmpty())
        notices << TranslateKey(QLatin1String(whatKey)) + QStringLiteral("\n\n") + QDir::toNativeSeparators(kept) +
                       QStringLiteral("\n\n") + now;
}

void AddNotice(QStringList& notices, const QString& kept, const char* whatKey, const char* nowKey)
{
    AddNotice(notices, kept, whatKey, TranslateKey(QLatin1String(nowKey)));
}

// The sentence that leads a list of settings, then each part of the list on a line of its own.
QString ListedSettings(const QString& lead, const SettingsInWords& settings)
{
    QString listed = lead;
    for (const QString& part : settings.parts)
        listed += QStringLiteral("\n\u2022 ") + part;
    return listed + QLatin1Char('\n');
}

// What became of the settings of a Config.ini read in part. "Every setting was kept" only when
// nothing that could not be read may have held one.
QString SettingsOutcome(const ConfigRepair& repair)
{
    if (!repair.settingsKept)
        return TranslateKey(QStringLiteral("Main.No setting in it could be read: all are back to their defaults."));
    const bool allKept = repair.settingsReset.isEmpty() && repair.settingsMaybeLost.isEmpty() &&
                         repair.unnamedLinesLeftOut == 0 && !repair.cutOff;
    if (allKept && !repair.cipherKeyRecovered)
        return TranslateKey(QStringLiteral("Main.Every setting in it could be read and is kept."));
    QStringList sentences;
    sentences << TranslateKey(allKept ? QStringLiteral("Main.Every setting in it could be read and is kept.")
                                      : QStringLiteral("Main.The settings still readable in it are kept."));
    const SettingsInWords reset = NameSettings(repair.settingsReset);
    const SettingsInWords maybeLost = NameSettings(repair.settingsMaybeLost);
    if (!reset.parts.isEmpty())
        sentences << ListedSettings(
            TranslateKey(QStringLiteral("Main.These could not be read and are back to their defaults:")), reset);
    if (repair.cutOff)
        sentences << TranslateKey(QStringLiteral("Main.It ends inside a line: whatever followed that line is lost."));
    if (repair.unnamedLinesLeftOut > 0)
        sentences << TranslateKey(QStringLiteral("Main.Damaged lines that named no setting were left out: %1."))
                         .arg(repair.unnamedLinesLeftOut);
    if (!maybeLost.parts.isEmpty())
        sentences << ListedSettings(TranslateKey(QStringLiteral("Main.What could not be read may have held these:")),
                                    maybeLost);
    if (reset.onPages || maybeLost.onPages)
        sentences << TranslateKey(QStringLiteral("Main.Check them in the system settings."));
    if (reset.inFileOnly || maybeLost.inFileOnly)
        sentences << TranslateKey(QStringLiteral("Main.Those in Config.ini only are set in the file itself."));
    if (repair.cipherKeyRecovered)
        sentences << TranslateKey(QStringLiteral("Main.The key of the stored passwords was read from it and is kept."));
    // A list ends its line: the sentence after it starts a line of its own.
    QString outcome;
    for (const QString& sentence : sentences) {
        if (!outcome.isEmpty() && !outcome.endsWith(QLatin1Char('\n')))
            outcome += QLatin1Char(' ');
        outcome += sentence;
    }
    return outcome.trimmed();
}

} // namespace

SetAsideFiles DeviceStoreSetAside(const CDataCenter& store)
{
    SetAsideFiles files;
    files.deviceFile = store.DeviceFileSetAside();
    files.devicesKept = store.LoadedDeviceCount() > 0;
    files.logDatabase = store.LogDatabaseSetAside();
    return files;
}

QStringList SetAsideNoticeTexts(const SetAsideFiles& files)
{
    QStringList notices;
    for (const ConfigRepair& config : files.configs) {
        AddNotice(notices, config.keptAs, LANG_KEY("Main.The settings file could not be read whole and was set aside:"),
                  SettingsOutcome(config));
        if (!config.unknownSkin.isEmpty())
            notices << TranslateKey(QStringLiteral("Main.Config.ini named a skin the client does not have: %1"))
                           .arg(config.unknownSkin);
    }
    // The device file keeps what could be read of it; the two databases start anew.
    AddNotice(notices, files.deviceFile, LANG_KEY("Main.The device file could not be read and was set aside:"),
              files.devicesKept ? LANG_KEY("Main.The devices and groups still readable in it are kept.")
                                : LANG_KEY("Main.No device in it could be read: add the devices again."));
    AddNotice(notices, files.logDatabase, LANG_KEY("Main.The log database could not be read and was set aside:"),
              LANG_KEY("Main.Logs from now on are kept in a new one."));
    AddNotice(notices, files.recordIndex, LANG_KEY("Main.The recording index could not be read and was set aside:"),
              LANG_KEY("Main.Recordings and pictures from now on are indexed in a new one."));
    return notices;
}

void ShowSetAsideNotices(QWidget* parent, const SetAsideFiles& files)
{
    for (const QString& text : SetAsideNoticeTexts(files)) {
        CInformation notice(parent);
        notice.SetText(text);
        notice.exec();
    }
}
