#include "SetAsideNotices.h"

#include "CDataCenter.h"
#include "CInformation.h"
#include "CInitLanguage.h"

#include <QDir>

namespace {

// What went wrong, where the file is kept, what the client does now; nothing when nothing was kept.
void AddNotice(QStringList& notices, const QString& kept, const char* whatKey, const char* nowKey)
{
    if (!kept.isEmpty())
        notices << TranslateKey(QLatin1String(whatKey)) + QLatin1Char('\n') + QDir::toNativeSeparators(kept)
                       + QLatin1Char('\n') + TranslateKey(QLatin1String(nowKey));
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
    AddNotice(notices, files.config, LANG_KEY("Main.The settings file could not be read whole and was set aside:"),
              files.settingsKept
                  ? LANG_KEY("Main.The settings still readable in it are kept; the others are back to their defaults.")
                  : LANG_KEY("Main.No setting in it could be read: all are back to their defaults."));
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
