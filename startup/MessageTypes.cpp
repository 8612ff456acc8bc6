/*
 * Registers the records with Qt by name, because a queued connection finds its argument types by
 * name at run time.
 */
#include "MessageTypes.h"

#include "InnerMsg.h"
#include "PlaybackRecordTypes.h"
#include "SdkRecords.h"

#include <QByteArray>
#include <QMetaType>

namespace {
template <class T>
void RegisterWithReference(const char* name)
{
    qRegisterMetaType<T>(name);
    // The temporary array lives until the call ends, so its pointer stays valid.
    qRegisterMetaType<T>(QByteArray(name).append('&').constData());
}
} // namespace

void RegisterMessageTypes()
{
    RegisterWithReference<Inner_Msg_t>("Inner_Msg_t");
    RegisterWithReference<VG_Record_Result_Info>("VG_Record_Result_Info");
    RegisterWithReference<LOGININFO>("LOGININFO");
    RegisterWithReference<VG_NET_CONFIGURE>("VG_NET_CONFIGURE");
    RegisterWithReference<VG_CONFIG_NET_COMMON>("VG_CONFIG_NET_COMMON");
}
