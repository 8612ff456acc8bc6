#pragma once

#include "CTitleDialog.h"

// The about box: the program icon and the About group of Config.ini, one row per value that the
// installation filled. Values are shown as stored; only captions and title are translated.
// GUI thread.
class CAboutDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent);
};
