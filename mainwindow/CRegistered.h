#pragma once

#include "CloudAccountDialog.h"

// Creates a Danale cloud account: code request 208, registration 209.
class CRegistered : public CloudAccountDialog
{
    Q_OBJECT
public:
    explicit CRegistered(QWidget* parent = nullptr);
};
