#pragma once

#include "DDNSClientApi.h"

#include <QByteArray>

// What a device login takes from a DDNS answer.
QByteArray DdnsRecordAddress(const DDNS_DEVICE_RECORD& record);
// The port at offset 144, or the single port at offset 132 of a device that registered none of
// the ports at 140, 144 and 148.
int DdnsRecordLoginPort(const DDNS_DEVICE_RECORD& record);
