/*
 * Registers Inner_Msg_t with Qt under its plain name and with '&', so queued connections find the
 * type for either parameter spelling.
 */
#include "MessageTypes.h"

#include "InnerMsg.h"

#include <QByteArray>
#include <QMetaType>

namespace {
template <class T>
void RegisterWithReference(const char* name)
{
    qRegisterMetaType<T>(name);
    qRegisterMetaType<T>(QByteArray(name).append('&').constData());
}
} // namespace

void RegisterMessageTypes()
{
    RegisterWithReference<Inner_Msg_t>("Inner_Msg_t");
}
