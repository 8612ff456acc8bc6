// The grid library's dialog base takes its skin from the grid's own skin settings.
#include "CMosaiqSkin.h"
#include "TitleDialogSkin.h"

QString TitleDialogQssFolder()
{
    return CMosaiqSkin::GetInstance()->m_strQssPath;
}

QString TitleDialogSkinFolder()
{
    return CMosaiqSkin::GetInstance()->m_strSkinPath;
}
