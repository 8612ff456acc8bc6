#pragma once

#include <QByteArray>

// A moving test picture in the play SDK's packed I420 layout: diagonal stripes that slide with
// time and a bright square crossing the picture, tinted per window so neighbours differ.
class MovingPattern
{
public:
    MovingPattern(int width, int height, int tint);

    // The picture of frame number `frame`; the returned bytes stay valid until the next call.
    const QByteArray& Frame(int frame);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    const int m_nWidth;
    const int m_nHeight;
    const int m_nTint;
    QByteArray m_picture;
};
