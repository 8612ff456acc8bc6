/*
 * Hands fixed texts, a size and two request messages to the shared CloudAccountDialog.
 */
#include "CForget.h"

#include "InnerMsg.h"

CForget::CForget(QWidget* parent)
    : CloudAccountDialog(parent, {"CForget", "Device.Forget Password", "Device.new password:", "Device.OK",
                                  QSize(304, 128), MSG_CLOUD_FORGET_PWD, MSG_CLOUD_FORGET_PWD_CHECK})
{
}
