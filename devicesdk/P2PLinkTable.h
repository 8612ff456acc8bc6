#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>

// What the adapter remembers of a device it reached through P2P.
struct P2PLinkRecord
{
    char szDeviceId[64] = {};
    int nLoginHandle = 0;
    int nLocalPort = 0;
    int nLinkState = -24; // 0-2: a port mapping is in force
    int nKind = 0;        // connection kind 3, 5 or 6
    int nValue1 = 0;
    int nValue2 = -1;
    int nValue3 = -1;
};

// P2P-linked devices by identifier. Every look-up copies a record out and every change copies
// it back in, under the table's own mutex.
class P2PLinkTable
{
public:
    // The device's record, or a fresh one when it has none.
    P2PLinkRecord Get(const QByteArray& device_id) const;
    void Put(const QByteArray& device_id, const P2PLinkRecord& record);
    // The first record with that login handle.
    bool FindByLogin(int login, QByteArray* device_id, P2PLinkRecord* record) const;

private:
    mutable QMutex m_mutex;
    QMap<QByteArray, P2PLinkRecord> m_records;
};
