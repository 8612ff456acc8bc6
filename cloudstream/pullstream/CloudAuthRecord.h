#pragma once

#include "CorvaneGetUrl.h"

class CStreamMdl;

// The record every cloud call sends: the registry's key, secret, base URL and IoT token (renewed
// first when too old), everything else zero. The caller's thread.
CorvAuthRecord CloudAuthRecord(CStreamMdl& registry);
