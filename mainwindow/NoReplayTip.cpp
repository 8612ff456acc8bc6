#include "NoReplayTip.h"

#include "CInitLanguage.h"
#include "NotifyMessages.h"

QString NoReplayTipText(int refusal, const QString& channelTitle, int replayMinutes)
{
    switch (refusal) {
    case REPLAY_SEARCH_FAILED:
        return TranslateKey(QStringLiteral("Main.Replay: search failed")).arg(channelTitle);
    case REPLAY_SEARCH_BUSY:
        return TranslateKey(QStringLiteral("Main.Replay: search busy")).arg(channelTitle);
    case REPLAY_NOT_STARTED:
        return TranslateKey(QStringLiteral("Main.Replay: not started")).arg(channelTitle).arg(replayMinutes);
    default:
        return TranslateKey(QStringLiteral("Main.Replay: no recording")).arg(channelTitle).arg(replayMinutes);
    }
}
