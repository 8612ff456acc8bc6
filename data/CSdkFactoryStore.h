#pragma once

#include "PerThreadCursor.h"
#include "StoreRecords.h"

#include <QMap>
#include <QMutex>

// The network SDK factories named in the SDK description file, in id order. Filled by the SDK
// manager at start-up and read by the device pages afterwards.
class CSdkFactoryStore
{
public:
    // Stores the entry, replacing one with the same id.
    void SetSdkFactory(int fac, SDKFACINFO info);
    int GetSdkFactory(int fac, SDKFACINFO* info) const;
    // Walk in id order, per calling thread: 0 and a copy, -1 at the end.
    int GetFirstSdkFactory(SDKFACINFO* info);
    int GetNextSdkFactory(SDKFACINFO* info);

private:
    mutable QMutex m_factoryMutex;
    QMap<int, SDKFACINFO> m_factories;
    PerThreadCursor<int> m_cursor;
};
