/*
 * Cross-casts a parent widget to the grid interface; null stays null.
 */
#include "CGridHost.h"

#include <QWidget>

CGridHost* CGridHost::Of(QWidget* parent)
{
    return dynamic_cast<CGridHost*>(parent);
}
