/*
 * Supplies CloudAccountDialog with the texts, dialog size and message codes it needs to register
 * an account.
 */
#include "CRegistered.h"

#include "InnerMsg.h"

CRegistered::CRegistered(QWidget* parent)
    : CloudAccountDialog(parent, {"CRegistered", "Device.User Registered", "Device.password:", "Device.Regisered",
                                  QSize(293, 126), MSG_CLOUD_REGISTER, MSG_CLOUD_REG_CHECK})
{
}
