/*
 * Turns the reason an instant replay was refused into one translated sentence. The reason picks
 * the text, the channel title fills its first place, and the two reasons that concern a searched
 * time span also get the minutes.
 */
#include "NoReplayTip.h"

#include "CInitLanguage.h"
#include "NotifyMessages.h"

namespace {

// "5 minutes"; one minute as the system settings name it, "1 minute".
QString SpanText(int minutes)
{
    if (minutes == 1)
        return TranslateKey(QStringLiteral("Main.1Minutes"));
    return TranslateKey(QStringLiteral("Main.Replay: span")).arg(minutes);
}

} // namespace

QString NoReplayTipText(int refusal, const QString& channelTitle, int replayMinutes)
{
    switch (refusal) {
    case REPLAY_SEARCH_FAILED:
        return TranslateKey(QStringLiteral("Main.Replay: search failed")).arg(channelTitle);
    case REPLAY_SEARCH_BUSY:
        return TranslateKey(QStringLiteral("Main.Replay: search busy")).arg(channelTitle);
    case REPLAY_NOT_STARTED:
        // Both values go in with one arg() call, so a title such as "Cam%2" is not itself taken
        // for a place to fill.
        return TranslateKey(QStringLiteral("Main.Replay: not started")).arg(channelTitle, SpanText(replayMinutes));
    case REPLAY_CHANNEL_SHOWN_ELSEWHERE:
        return TranslateKey(QStringLiteral("Main.Replay: shown elsewhere")).arg(channelTitle);
    case REPLAY_CHANNEL_RECORDING:
        return TranslateKey(QStringLiteral("Main.Replay: recording")).arg(channelTitle);
    // An unknown reason also reads as no recording.
    default:
        return TranslateKey(QStringLiteral("Main.Replay: no recording")).arg(channelTitle, SpanText(replayMinutes));
    }
}
