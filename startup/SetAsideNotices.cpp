#include "SetAsideNotices.h"

#include "CDataCenter.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CRecordFileStore.h"

#include <QDir>

namespace {

// What went wrong, where the file is kept, what the client does now; empty when nothing was kept.
QString SetAsideNotice(const QString& kept, const char* whatKey, const char* nowKey)
{
    if (kept.isEmpty())
        return QString();
    return TranslateKey(QLatin1String(whatKey)) + QLatin1Char('\n') + QDir::toNativeSeparators(kept) +
           QLatin1Char('\n') + TranslateKey(QLatin1String(nowKey));
}

void ShowNotice(QWidget* parent, const QString& text)
{
    if (text.isEmpty())
        return;
    CInformation notice(parent);
    notice.SetText(text);
    notice.exec();
}

} // namespace

QString DeviceFileSetAsideNotice(const CDataCenter& store)
{
    return SetAsideNotice(store.DeviceFileSetAside(), LANG_KEY("Main.The device file could not be read and was set aside:"),
                          store.LoadedDeviceCount() > 0
                              ? LANG_KEY("Main.The devices and groups still readable in it are kept.")
                              : LANG_KEY("Main.No device in it could be read: add the devices again."));
}

// The device file keeps what could be read of it; the two databases start anew.
void ShowSetAsideNotices(QWidget* parent)
{
    CDataCenter* store = CDataCenter::GetInstance();
    ShowNotice(parent, DeviceFileSetAsideNotice(*store));
    ShowNotice(parent, SetAsideNotice(store->LogDatabaseSetAside(),
                                      LANG_KEY("Main.The log database could not be read and was set aside:"),
                                      LANG_KEY("Main.Logs from now on are kept in a new one.")));
    ShowNotice(parent, SetAsideNotice(CRecordFileStore::GetInstance()->IndexSetAside(),
                                      LANG_KEY("Main.The recording index could not be read and was set aside:"),
                                      LANG_KEY("Main.Recordings and pictures from now on are indexed in a new one.")));
}
