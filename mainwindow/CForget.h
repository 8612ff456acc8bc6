#pragma once

#include "CloudAccountDialog.h"

// Gives a Danale cloud account a new password: code request 210, recovery 211.
class CForget : public CloudAccountDialog
{
    Q_OBJECT
public:
    explicit CForget(QWidget* parent = nullptr);
};
