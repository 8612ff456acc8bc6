#include "XmlStreamPrinter.h"

#include "FileReplace.h"

#include <QIODevice>

#include <cstdarg>
#include <cstdio>

XmlStreamPrinter::XmlStreamPrinter(QIODevice& device)
    : m_device(device)
{
    m_chunk.reserve(kChunk_bytes);
}

bool XmlStreamPrinter::Finish()
{
    WriteChunk();
    return !m_bFailed;
}

void XmlStreamPrinter::Write(const char* data, size_t size)
{
    m_chunk.append(data, static_cast<qsizetype>(size));
    if (m_chunk.size() >= kChunk_bytes)
        WriteChunk();
}

void XmlStreamPrinter::Putc(char ch)
{
    Write(&ch, 1);
}

void XmlStreamPrinter::Print(const char* format, ...)
{
    // The printer formats only short pieces (a declaration, numbers, indentation).
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (length < 0)
        m_bFailed = true;
    else
        Write(text, qMin(size_t(length), sizeof(text) - 1));
}

void XmlStreamPrinter::WriteChunk()
{
    // After a short write nothing more is written: the file is cut and will not be kept.
    if (!m_bFailed && !m_chunk.isEmpty() && !WriteWhole(m_device, m_chunk.constData(), m_chunk.size()))
        m_bFailed = true;
    m_chunk.resize(0);
}
