#pragma once

#include <QByteArray>

#include <tinyxml2.h>

class QIODevice;

// Prints a document straight into a device in chunks of a fixed size, instead of the whole
// text in memory first: a large document's text grown by doubling costs more in copies and
// fresh pages than its printing. Any thread, one printer per thread.
class XmlStreamPrinter : public tinyxml2::XMLPrinter
{
public:
    explicit XmlStreamPrinter(QIODevice& device);

    // Writes what is still held; false when any write to the device fell short.
    bool Finish();

protected:
    void Write(const char* data, size_t size) override;
    void Putc(char ch) override;
    void Print(const char* format, ...) override;

private:
    static constexpr int kChunk_bytes = 64 * 1024;

    void WriteChunk();

    QIODevice& m_device;
    QByteArray m_chunk;
    bool m_bFailed = false;
};
