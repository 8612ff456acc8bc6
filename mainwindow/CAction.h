#pragma once

#include <QAction>

// An entry of the tab-list menu that remembers it was triggered, so the window can tell which
// of its overflow tabs was chosen.
class CAction : public QAction
{
    Q_OBJECT
public:
    CAction(const QString& text, QObject* parent);
    bool IsTriggered() const { return m_bTriggered; }

public slots:
    void SetTriggeredSlot();

private:
    bool m_bTriggered = false;
};
