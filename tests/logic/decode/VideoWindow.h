#pragma once

#include <QWidget>

#include <array>
#include <atomic>

class QPainter;

// A video window as the client's grids have them: told the picture size by its decode channel.
class VideoWindow : public QWidget
{
    Q_OBJECT
signals:
    void sig_VideoResize(int width, int height);
};

// Counts the pictures drawn into each of a few windows through their drawing callback, which
// the renderer calls once for every picture it draws; the user value is the window's slot.
namespace DrawCounter {

constexpr int kSlots = 16;

void OnDraw(QPainter* painter, long slot);
int Drawn(int slot);
void Reset();

} // namespace DrawCounter
