/*
 * Maps a device's raw numbers to what its table row shows: the table it belongs to, the status
 * text with its picture half, and the type label. Texts are returned as language keys, not
 * translated. The status takes two steps: the connection state picks a text and a half, then the
 * login handle may overrule both, by different rules for the device table and the cloud tables.
 */
#include "DeviceRowStatus.h"

#include "CInitLanguage.h"
#include "DEVICEINFO.h"
#include "LoginConnState.h"

#include <iterator>

namespace {

// The status text of each connection state (LoginConnState).
const char* const kStateKeys[] = {
    LANG_KEY("Device.Offline"),
    LANG_KEY("Device.Offline(Network errors)"),
    LANG_KEY("Device.Offline(Can not find network host)"),
    LANG_KEY("Device.Offline(Wrong password)"),
    LANG_KEY("Device.Offine(The user does not exist)"),
    LANG_KEY("Device.Offine(Time Out)"),
    LANG_KEY("Device.Offine(In Used)"),
    LANG_KEY("Device.Offine(Locked)"),
    LANG_KEY("Device.Offine(In BlackList)"),
    LANG_KEY("Device.Offine(System busy)"),
    LANG_KEY("Device.Offine(Unknow Error)"),
    LANG_KEY("Device.Online"),
    LANG_KEY("Device.Online(Not logged in)"),
    LANG_KEY("Device.Offline(Invalid channel count)"),
};
// Checks the count alone: the texts must also stand in the order of the state numbers, because the
// state is used as the index.
static_assert(std::size(kStateKeys) == kConnCountsOutOfRange + 1);

} // namespace

DeviceTableKind TableKindOf(int bIp)
{
    if (bIp == kAddressDanaleCloud)
        return DeviceTableKind::Danale;
    if (bIp == kAddressAliCloud)
        return DeviceTableKind::Ali;
    return DeviceTableKind::Local;
}

RowStatus DeviceRowStatus(DeviceTableKind table, int connState, int loginHandle)
{
    // The cloud tables do not know state 12.
    const bool known = connState >= 0 && connState < static_cast<int>(std::size(kStateKeys)) &&
                       (table == DeviceTableKind::Local || connState != kConnCloudOnline);
    RowStatus status;
    if (!known) {
        status.textKey = kStateKeys[kConnLoggedOut];
    } else {
        status.textKey = kStateKeys[connState];
        status.pictureHalf = connState == kConnLoggedIn || connState == kConnCloudOnline ? 0 : 1;
    }
    // With state 3 the device table shows the wrong-password text without a login and online with
    // one. A cloud row is only corrected towards offline: state 11 without a login becomes logged
    // out, while state 3 keeps its text even with a login.
    if (table == DeviceTableKind::Local) {
        if (loginHandle != 0)
            status = {kStateKeys[kConnLoggedIn], 0};
    } else if (loginHandle == 0 && status.pictureHalf == 0) {
        status = {kStateKeys[kConnLoggedOut], 1};
    }
    return status;
}

const char* DeviceTypeKey(int devType)
{
    switch (devType) {
    case 2:
        return LANG_KEY("Device.IPC");
    case 3:
        return LANG_KEY("Device.Pelmar8");
    case 4:
        return LANG_KEY("Device.NVR");
    case 5:
        return LANG_KEY("Device.HVR");
    default:
        return LANG_KEY("Device.DVR");
    }
}
