#pragma once

// The playback records that queued signals carry by value.

#include "PlaybackRecords.h"

#include <QMetaType>

Q_DECLARE_METATYPE(VG_Record_Result_Info)
Q_DECLARE_METATYPE(Series_Play_Info_t)
