/*
 * Turns numeric results into translated texts. GetResultErrorText uses the message id to choose a
 * table and to decide whether result or code is looked up in it. TextOfCode then scans that table
 * and translates the key it finds, or a fallback key. The tables hold keys and not finished texts,
 * so translation happens at each call.
 */
#include "ErrorTexts.h"

#include "CInitLanguage.h"
#include "InnerMsg.h"

namespace {

struct CodeText
{
    int code;
    const char* key;
};

const char* const kUnknownError = LANG_KEY("toolFuction.Unknown error!");

// A number has a meaning only within its table: -7 is a removed device here, but a device that
// can't be found in kSdkTexts.
const CodeText kCaptureTexts[] = {
    {-8, LANG_KEY("toolFuction.Capture error:No power!")},
    {-7, LANG_KEY("toolFuction.Capture error:The device is removed!")},
    {-6, LANG_KEY("toolFuction.Capture error:Login device failed!")},
    {-2, LANG_KEY("toolFuction.Capture error:Disk full!")},
};
// Capture has its own fallback, so that an unlisted code still reads as a capture error.
const char* const kCaptureUnknown = LANG_KEY("toolFuction.Capture error:Unknown error!");

const CodeText kPlaybackStartTexts[] = {
    {-10, LANG_KEY("toolFuction.The channel is opened!")},
    {-9, LANG_KEY("toolFuction.Open file failed!")},
    {-8, LANG_KEY("toolFuction.No power!")},
    {-7, LANG_KEY("toolFuction.The device is removed!")},
};

const CodeText kLiveEndTexts[] = {
    {-1, LANG_KEY("toolFuction.Rtsp error!")},
};

// Here 0 has a text of its own; in the other tables it is unlisted and gets the fallback.
const CodeText kSdkTexts[] = {
    {0, LANG_KEY("toolFuction.Success!")},
    {-1, LANG_KEY("toolFuction.Unknown error!")},
    {-3, LANG_KEY("toolFuction.The device is not online!")},
    {-5, LANG_KEY("toolFuction.Network time out")},
    {-7, LANG_KEY("toolFuction.Can't find the device!")},
    {-11, LANG_KEY("toolFuction.Error Happens When Open Channel")},
    {-12, LANG_KEY("toolFuction.Connect Camera Failed!")},
    {-13, LANG_KEY("toolFuction.The digi channel has not connected!")},
    {-14, LANG_KEY("toolFuction.Camera Is Opened")},
};

// N is deduced from the array, so a table can grow without a count to maintain.
template <size_t N>
QString TextOfCode(const CodeText (&table)[N], int code, const char* otherwise)
{
    for (const CodeText& entry : table) {
        if (entry.code == code)
            return TranslateKey(QLatin1String(entry.key));
    }
    return TranslateKey(QLatin1String(otherwise));
}

} // namespace

QString GetSdkErrorText(int code)
{
    return TextOfCode(kSdkTexts, code, kUnknownError);
}

QString GetResultErrorText(int msgId, int result, int code)
{
    switch (msgId) {
    case MSG_NOTIFY_RECORD_FILE:
        return TextOfCode(kCaptureTexts, result, kCaptureUnknown);
    case MSG_PLAYBACK_START:
        return TextOfCode(kPlaybackStartTexts, result, kUnknownError);
    case MSG_NOTIFY_PLAYBACK_EVENT:
        // Neither result nor code is looked at: playback events share one text.
        return TranslateKey(QStringLiteral("toolFuction.Playback or download error!"));
    case MSG_NOTIFY_REALPLAY_RESULT:
        return GetSdkErrorText(code);
    case MSG_NOTIFY_REALPLAY_CLOSED:
        return TextOfCode(kLiveEndTexts, code, kUnknownError);
    default:
        return QString();
    }
}
