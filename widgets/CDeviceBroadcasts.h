#pragma once

#include <QObject>

// The main window's broadcasts about devices and organisations that the device trees follow.
// The main window emits them through the one process-wide instance; whoever needs to follow
// the changes connects to it.
class CDeviceBroadcasts : public QObject
{
    Q_OBJECT
public:
    static CDeviceBroadcasts* GetInstance();
    static void ReleaseInstance();

signals:
    // Emitted once the store holds the new device.
    void sig_AddDevice(long lDevID);
    void sig_LoginDevice(long ID);
    void sig_LogoutDevice(long ID, long lOrgID);
    // Emitted before the store removes the record.
    void sig_DelDevice(long lDevID, long lorgID);
    void sig_UpdateDevice(long lDevID);
    // Emitted before the store records the move, so it still names the old organisation.
    void sig_DropDevice(long lDevID, long lOrgID);
    void sig_AddGroupOrg(long lOrgID);
    void sig_DelGroupOrg(long lOrgID);
    void sig_EditGroupOrg(long lOrgID);
    void sig_DropGroup(long nchileId, long nfatherId);

private:
    CDeviceBroadcasts() = default;
};
