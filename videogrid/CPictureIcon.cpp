/*
 * Builds a plain tool button, passing the parent to Qt.
 */
#include "CPictureIcon.h"

CPictureIcon::CPictureIcon(QWidget* parent)
    : QToolButton(parent)
{
}
