/*
 * Moves text between UTF-8 bytes, Qt strings and fixed buffers. Utf8ToLocal decodes each sequence
 * to a code with the help of SequenceLength and writes it out through Encode, whose output is
 * again UTF-8. The functions that fill a buffer cut what does not fit and return the number of
 * bytes of text they wrote.
 */
#include "LocalText.h"

#include <QtGlobal>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The sequence length announced by a lead byte and the payload bits it carries; 0 when the byte
// cannot lead.
int SequenceLength(unsigned char lead, unsigned* bits)
{
    if (lead < 0x80) {
        *bits = lead;
        return 1;
    }
    // 0x80 to 0xBF are continuation bytes, which appear only inside a sequence.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0) {
        *bits = lead & 0x1F;
        return 2;
    }
    if (lead < 0xF0) {
        *bits = lead & 0x0F;
        return 3;
    }
    if (lead < 0xF8) {
        *bits = lead & 0x07;
        return 4;
    }
    // The five- and six-byte forms are measured as well, so such a sequence is consumed whole and
    // not byte by byte.
    if (lead < 0xFC) {
        *bits = lead & 0x03;
        return 5;
    }
    if (lead < 0xFE) {
        *bits = lead & 0x01;
        return 6;
    }
    return 0;
}

// UTF-8 bytes of a 16-bit code; a lone surrogate has no form in the code page.
int Encode(uint16_t code, char* bytes)
{
    if (code < 0x80) {
        bytes[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (code >> 6));
        bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
        bytes[0] = '?';
        return 1;
    }
    bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
}

} // namespace

int Utf8ToLocal(const char* utf8, char* out, int outSize)
{
    if (!utf8 || !out || outSize <= 1)
        return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    int written = 0;
    while (*in) {
        unsigned bits = 0;
        const int length = SequenceLength(*in, &bits);
        if (length == 0) {
            // Skipping a single byte lets decoding resume at the next byte that can lead.
            ++in;
            continue;
        }
        int taken = 1;
        // The test for zero keeps a cut sequence from being read past the end of the text.
        while (taken < length && in[taken] != 0) {
            // Each continuation byte adds six bits: C3 A9 starts with 0x03 and becomes (0x03 << 6)
            // | 0x29 = 0xE9.
            bits = (bits << 6) | (in[taken] & 0x3F);
            ++taken;
        }
        if (taken < length)
            break; // the text ends inside the sequence
        in += length;

        char bytes[3] = {};
        const int count = Encode(static_cast<uint16_t>(bits), bytes);
        // A character is written whole or not at all, and the last byte of out is never used.
        if (written + count > outSize - 1)
            break;
        for (int i = 0; i < count; ++i)
            out[written++] = bytes[i];
    }
    return written;
}

QString LocalToUtf8(const char* local)
{
    return local ? QString::fromLocal8Bit(local) : QString();
}

int CopyToBuffer(const QString& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const QByteArray ascii = text.toLatin1();
    // One byte is kept for the terminating zero, so a size of 1 yields an empty string.
    const int length = static_cast<int>(qMin<qsizetype>(ascii.size(), size - 1));
    std::memcpy(buffer, ascii.constData(), static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

int DebugPrint(const char* format, ...)
{
    char text[256] = {};
    va_list arguments;
    va_start(arguments, format);
    // Bounded by the buffer: a text longer than 255 bytes is cut there.
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // Passed as an argument, so that a percent sign in the finished text is not taken as a format
    // again.
    qDebug("%s", text);
    return 0;
}
