/*
 * Supplies the dialog base's skin paths from the application context.
 */
#include "TitleDialogSkin.h"

#include "CGlobalContext.h"

QString TitleDialogQssFolder()
{
    return CGlobalContext::GetInstance()->m_strQssPath;
}

QString TitleDialogSkinFolder()
{
    return CGlobalContext::GetInstance()->m_strSkinPath;
}
