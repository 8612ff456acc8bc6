#include "SetAsideNotices.h"

#include "CInformation.h"
#include "CInitLanguage.h"

#include <QDir>

namespace {

void AddNotice(QStringList& notices, const QString& kept, const char* whatKey, const char* nowKey)
{
    if (!kept.isEmpty())
        notices << TranslateKey(QLatin1String(whatKey)) + QLatin1Char('\n') + QDir::toNativeSeparators(kept)
                       + QLatin1Char('\n') + TranslateKey(QLatin1String(nowKey));
}

} // namespace

QStringList SetAsideNoticeTexts(const SetAsideFiles& files)
{
    QStringList notices;
    AddNotice(notices, files.config, LANG_KEY("Main.The settings file could not be read whole and was set aside:"),
              LANG_KEY("Main.The settings still readable in it are kept; the others are back to their defaults."));
    // The device file keeps what could be read of it; the two databases start anew.
    AddNotice(notices, files.deviceFile, LANG_KEY("Main.The device file could not be read and was set aside:"),
              LANG_KEY("Main.The devices and groups still readable in it are kept."));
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
