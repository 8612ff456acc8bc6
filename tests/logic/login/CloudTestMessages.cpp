/*
 * Builds the notifications a cloud test sends, and turns the store's records and the queued
 * user-interface messages into plain values a test can compare. The helpers keep no state of their
 * own: they read the store they are given or the global context, so that must be set up first.
 */
#include "CloudTestMessages.h"

#include "CGlobalContext.h"
#include "DeviceRef.h"
#include "FixedText.h"

namespace {
constexpr int kOperationLog = 10;
} // namespace

Inner_Msg_t CloudNotify(int msgId, const char* text1, const char* text2, const char* text3)
{
    Inner_Msg_t notify{};
    notify.nMsgId = msgId;
    notify.nMsgType = INNER_MSG_NOTIFY;
    CopyFixedText(notify.szText1, text1);
    CopyFixedText(notify.szText2, text2);
    CopyFixedText(notify.szText3, text3);
    return notify;
}

QStringList DevicesOf(CDataCenter* store, int orgId)
{
    QStringList names;
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice())) {
        if (device->OrgID == orgId)
            names << QString::fromUtf8(FixedText(device->DevName) + "@" + FixedText(device->Adress));
    }
    return names;
}

DEVICEINFO StoredDevice(CDataCenter* store, const char* address)
{
    const DeviceRef device(store->GetDevice(store->GetDeviceIdByAddress(QString::fromUtf8(address))));
    return device ? DEVICEINFO(*device) : DEVICEINFO();
}

int ParentOf(CDataCenter* store, int orgId)
{
    ORGINFO org;
    // GetOrg returns 0 on success, so a parent id of 0 stays distinct from the -1 for failure.
    return store->GetOrg(orgId, &org) == 0 ? org.OrgID : -1;
}

QStringList OperationLogs()
{
    QStringList texts;
    Inner_Msg_t message{};
    // Messages that don't match are popped and dropped too.
    while (CGlobalContext::GetInstance()->PopGuiMsg(message) == 0) {
        if (message.nMsgId == MSG_NOTIFY_LOG && message.nParam[1] == kOperationLog)
            texts << QString::fromUtf8(FixedText(message.szText1));
    }
    return texts;
}
