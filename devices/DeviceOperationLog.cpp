/*
 * Builds the translated prefix for a device operation's log text and queues a finished text as a
 * message for the GUI.
 */
#include "DeviceOperationLog.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "DEVICEINFO.h"
#include "FixedText.h"
#include "NotifyMessages.h"

#include <QDateTime>

namespace {

enum AddressPrefix { PREFIX_IP = 0, PREFIX_SERIAL = 1, PREFIX_CLOUD = 2 };

// Rows follow the values of DeviceOperation and columns those of AddressPrefix, so neither order
// can change alone: Edit with kind 2 reads [1][1], the edit text for a serial.
const char* const kPrefixKeys[3][3] = {
    {LANG_KEY("Device.Add device,Ip:"), LANG_KEY("Device.Add device,Serial:"), LANG_KEY("Device.Add device,CloudID:")},
    {LANG_KEY("Device.Edit device,Ip:"), LANG_KEY("Device.Edit device,Serial:"),
     LANG_KEY("Device.Edit device,CloudID:")},
    {LANG_KEY("Device.Del device,Ip:"), LANG_KEY("Device.Del device,Serial:"), LANG_KEY("Device.Del device,CloudID:")},
};

} // namespace

QString DeviceLogPrefix(DeviceOperation operation, int bIp)
{
    AddressPrefix prefix = PREFIX_CLOUD;
    if (bIp <= kAddressHostName)
        prefix = PREFIX_IP;
    else if (bIp == kAddressDdns)
        prefix = PREFIX_SERIAL;
    return TranslateKey(QLatin1String(kPrefixKeys[static_cast<int>(operation)][prefix]));
}

void PushDeviceLog(CGlobalContext* context, const QString& text)
{
    // Value-initialised, so that fields not set below go out as zero.
    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_LOG;
    message.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(OperationLogMsg{kOperationLogKind, static_cast<int32_t>(QDateTime::currentSecsSinceEpoch())}, message);
    CopyFixedText(message.szText1, text.toUtf8().constData());
    context->PushGuiMsg(message);
}
