/*
 * Reads the login address and port from a DDNS record; the address length is bounded by its field,
 * so no terminating zero is needed.
 */
#include "DdnsDeviceRecord.h"

QByteArray DdnsRecordAddress(const DDNS_DEVICE_RECORD& record)
{
    return QByteArray(record.szDevIp, static_cast<qsizetype>(qstrnlen(record.szDevIp, sizeof(record.szDevIp))));
}

int DdnsRecordLoginPort(const DDNS_DEVICE_RECORD& record)
{
    if (record.nHttpPort == 0 && record.nDataPort == 0 && record.nMobilePort == 0)
        return record.nPort;
    return record.nDataPort;
}
