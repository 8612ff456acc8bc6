/*
 * Walks the store's factories until a call returns non-zero, building one row for each; a non-zero
 * first call gives an empty list.
 */
#include "OfferedSdkFactories.h"

#include "CDataCenter.h"

QStringList OfferedSdkFactories()
{
    QStringList rows;
    SDKFACINFO factory;
    CDataCenter* store = CDataCenter::GetInstance();
    for (int found = store->GetFirstSdkFactory(&factory); found == 0; found = store->GetNextSdkFactory(&factory))
        rows << QStringLiteral("%1:%2").arg(factory.fac).arg(QString::fromUtf8(factory.Info));
    return rows;
}
