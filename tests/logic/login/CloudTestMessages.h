#pragma once

#include "CDataCenter.h"
#include "InnerMsg.h"

#include <QStringList>

// What the cloud-account tests send and look at: notifications as the cloud panels send them,
// and the store and user-interface queue the module fills.

Inner_Msg_t CloudNotify(int msgId, const char* text1 = "", const char* text2 = "", const char* text3 = "");
// The devices of an organisation as "name@address", in id order.
QStringList DevicesOf(CDataCenter* store, int orgId);
// The stored device of that address; a zero record when there is none.
DEVICEINFO StoredDevice(CDataCenter* store, const char* address);
// The parent organisation's id; -1 for an unknown organisation.
int ParentOf(CDataCenter* store, int orgId);
// The operation-log texts the module put straight into the user-interface queue (emptying it).
QStringList OperationLogs();
