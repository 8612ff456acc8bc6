#pragma once

#include <QObject>

class QPixmap;
class QWidget;

// A translucent window's unpainted pixels show the desktop only where a compositor blends them;
// without one (a bare X server, remote sessions) they come out black. A shape mask takes those
// pixels out of the window, so what lies behind shows with or without a compositor.
// GUI thread only.

// Keeps a window's mask a rectangle with rounded corners of the given radius as it is resized.
// It is the window's child and goes with it.
class RoundedWindowMask : public QObject
{
public:
    RoundedWindowMask(QWidget* window, int radius_px);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QWidget* m_window;
    int m_radius_px;
};

// Shapes a window to the wholly opaque part of the picture it draws at its top-left corner; a picture
// without transparency, or none, leaves the whole window.
void ShapeWindowToPicture(QWidget* window, const QPixmap& picture);
