#pragma once

#include <QtGlobal>

// Which of the device page's tables a row stands in: the device table (every address kind but
// the two cloud kinds), the Danale table (kind 9) or the Ali Cloud table (kind 16).
enum class DeviceTableKind { Local, Danale, Ali };

DeviceTableKind TableKindOf(int bIp);

// What a row shows in its status column: a text key and the half of the state picture
// (0 online, 1 offline).
struct RowStatus
{
    const char* textKey = nullptr;
    int pictureHalf = 1;
};

// The status of a device from its connection state and login handle. In the device table a
// login handle means online whatever the state says; the cloud tables do not know state 12 and
// show a state-11 device without a login as offline.
RowStatus DeviceRowStatus(DeviceTableKind table, int connState, int loginHandle);

// The type label key of a DevType: DVR for any type without a label of its own.
const char* DeviceTypeKey(int devType);
