#pragma once

#include <QByteArray>

// The optional sound of a simulated device: a steady 400 Hz tone in G.711 A-law at 8 kHz.
class G711Tone
{
public:
    static constexpr int kSampleRate_hz = 8000;
    static constexpr int kBlock_ms = 40;

    // One block of kBlock_ms; it holds whole periods, so blocks follow each other seamlessly.
    static const QByteArray& Block();
    static unsigned char EncodeALaw(short sample);
};
