#pragma once

#include <QIODevice>

// The write-only device into which the microphone capture writes its PCM blocks: each block goes
// straight to the sink callback, nothing is stored, and nothing can be read back.
class QMyIODevice : public QIODevice
{
    Q_OBJECT
public:
    using SinkCallback = void (*)(QMyIODevice* device, const char* data, int length, void* user);

    explicit QMyIODevice(QObject* parent = nullptr);

    // (nullptr, nullptr) disconnects the sink. Not guarded: the capture clears it only after
    // its audio input has stopped writing.
    void SetCallback(SinkCallback callback, void* user);

    bool open(OpenMode mode) override;
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    // Always reports the whole block as written, so the audio input never retries or stalls.
    qint64 writeData(const char* data, qint64 size) override;

private:
    SinkCallback m_pCallback = nullptr;
    void* m_pUser = nullptr;
};
