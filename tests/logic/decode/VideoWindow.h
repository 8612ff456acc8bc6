#pragma once

#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>

class QPainter;

// A video window as the client's grids have them: told the picture size by its decode channel,
// and known by a handle-registry key as the client's window records know their windows.
class VideoWindow : public QWidget
{
    Q_OBJECT
public:
    VideoWindow();
    ~VideoWindow() override;
    int32_t Key() const { return m_key; }

signals:
    void sig_VideoResize(int width, int height);

private:
    const int32_t m_key;
};

// Counts the pictures drawn into each of a few windows through their drawing callback, which
// the renderer calls once for every picture it draws; the user value is the window's slot.
namespace DrawCounter {

constexpr int kSlots = 16;

void OnDraw(QPainter* painter, long slot);
int Drawn(int slot);
void Reset();

} // namespace DrawCounter
