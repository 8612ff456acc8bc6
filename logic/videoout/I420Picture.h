#pragma once

#include <QtGlobal>

// A decoded picture as the play SDK hands it out: planar YUV 4:2:0 packed without padding, the
// luma plane of width x height bytes, then U, then V, each chroma plane of
// ceil(width / 2) x ceil(height / 2) bytes. For even sizes this is width x height x 3 / 2 bytes.
struct I420Picture
{
    const uchar* y = nullptr;
    const uchar* u = nullptr;
    const uchar* v = nullptr;
    int width = 0;
    int height = 0;

    static int ChromaWidth(int width) { return (width + 1) / 2; }
    static int ChromaHeight(int height) { return (height + 1) / 2; }

    // Bytes of a whole picture; -1 for sizes that are not positive or do not fit an int.
    static qint64 FrameSize(int width, int height)
    {
        if (width <= 0 || height <= 0)
            return -1;
        const qint64 size = qint64(width) * height + 2 * qint64(ChromaWidth(width)) * ChromaHeight(height);
        return size > 0x7fffffff ? -1 : size;
    }

    // The three planes of a packed picture starting at data.
    static I420Picture FromPacked(const uchar* data, int width, int height)
    {
        I420Picture picture;
        picture.width = width;
        picture.height = height;
        picture.y = data;
        picture.u = data + qint64(width) * height;
        picture.v = picture.u + qint64(ChromaWidth(width)) * ChromaHeight(height);
        return picture;
    }

    bool IsValid() const { return y && u && v && width > 0 && height > 0; }
};
