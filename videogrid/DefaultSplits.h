#pragma once

#include "Split_Info_t.h"

// The built-in normal split `index` (0 to 9: 1, 4, 6, 8, 9, 16, 25, 36, 49 and 64 windows),
// used when SplitInfo.xml cannot be read; the custom splits start as copies of them.
Split_Info_t DefaultNormalSplit(int index);
