/*
 * Latches a flag when the action is triggered; nothing here clears it.
 */
#include "CAction.h"

CAction::CAction(const QString& text, QObject* parent)
    : QAction(text, parent)
{
    connect(this, &QAction::triggered, this, &CAction::SetTriggeredSlot);
}

void CAction::SetTriggeredSlot()
{
    m_bTriggered = true;
}
