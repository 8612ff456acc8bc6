/*
 * Constructs a module with no router, so its SendMsg without a target returns -1.
 */
#include "CAlarmMdl.h"

CAlarmMdl::CAlarmMdl()
    : CProcessBase(nullptr, false)
{
}
