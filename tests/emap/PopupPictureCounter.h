#pragma once

#include "CViewDialog.h"

#include <QEvent>
#include <QImage>
#include <QObject>

// Counts the paints of an e-map video pop-up that show a picture it had not painted before: the
// pictures the operator sees. GUI thread.
class PopupPictureCounter : public QObject
{
public:
    explicit PopupPictureCounter(CViewDialog* popup)
        : m_popup(popup)
    {
        popup->installEventFilter(this);
    }

    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The pop-up paints the picture it holds; a new one has a key of its own.
        if (watched == m_popup && event->type() == QEvent::Paint) {
            const QImage image = m_popup->image();
            if (!image.isNull() && image.cacheKey() != m_lastKey) {
                m_lastKey = image.cacheKey();
                ++m_count;
            }
        }
        return false;
    }

private:
    CViewDialog* m_popup;
    qint64 m_lastKey = 0;
    int m_count = 0;
};
