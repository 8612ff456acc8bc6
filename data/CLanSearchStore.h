#pragma once

#include "DEVICEINFO.h"
#include "LockedValue.h"
#include "PerThreadCursor.h"
#include "SdkRecords.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <utility>

// What the LAN searches found, grouped by the SDK factory that found each device, in arrival
// order. Written by one search worker per network SDK, read by the device-search dialog; every
// operation holds the search mutex.
class CLanSearchStore
{
public:
    void ClearSearchResults();
    // Files a result under its factory id, dropping or replacing one with the same IP text by
    // the factory's rule.
    void AddSearchResults(SEARCHDEVINFO result);
    // Walk of one factory's group, per calling thread: 0 and a copy, -1 at the end or when the
    // group is absent or empty.
    int GetFirstSearchResult(SEARCHDEVINFO* result, int fac);
    int GetNextSearchResult(SEARCHDEVINFO* result, int fac);
    // Fills a new device from the first result whose IP text is the record's address.
    int FillDeviceFromSearch(DEVICEINFO* device) const;
    // Copies the first result with the record's IP text over the record.
    int GetSearchResultByIp(SEARCHDEVINFO* result) const;
    // After a device's network settings changed: the result's IP text, port and address bytes.
    int UpdateSearchResultIp(const char* oldIp, VG_NET_CONFIGURE config);
    int UpdateSearchResultNet(const char* ip, const VG_CONFIG_NET_COMMON* config);

    // The local address the next search is made from; empty for any.
    LockedValue<QString> searchLocalIp;

private:
    // The first result with that IP text, groups in factory order; null when none.
    SEARCHDEVINFO* FindByIp(const QByteArray& ip, int* fac = nullptr);
    const SEARCHDEVINFO* FindByIp(const QByteArray& ip, int* fac = nullptr) const;

    mutable QMutex m_searchMutex;
    QMap<int, QList<SEARCHDEVINFO>> m_results;
    PerThreadCursor<std::pair<int, int>> m_cursor; // factory id, position in its group
};
