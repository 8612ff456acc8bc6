/*
 * Renders numbered test pictures into one reused I420 buffer, luma pixel by pixel and each chroma
 * plane as one flat value. Frame derives all motion from the frame number and keeps no running
 * state, so frames may be asked for in any order and a repeated number gives the same picture.
 */
#include "MovingPattern.h"

#include "I420Picture.h"

#include <cstring>

namespace {
constexpr int STRIPE_PERIOD = 32;
constexpr int STRIPE_SPEED = 3; // pixels a frame
constexpr int SQUARE_SPEED = 5; // pixels a frame
constexpr uchar DARK = 50;
constexpr uchar LIGHT = 150;
constexpr uchar SQUARE = 235;
} // namespace

MovingPattern::MovingPattern(int width, int height, int tint)
    : m_nWidth(width)
    , m_nHeight(height)
    , m_nTint(tint)
    , m_picture(static_cast<int>(I420Picture::FrameSize(width, height)), '\0')
{
}

const QByteArray& MovingPattern::Frame(int frame)
{
    auto* data = reinterpret_cast<uchar*>(m_picture.data());
    const I420Picture picture = I420Picture::FromPacked(data, m_nWidth, m_nHeight);
    auto* luma = const_cast<uchar*>(picture.y);
    const int shift = frame * STRIPE_SPEED;
    const int side = m_nHeight / 4;
    const int travel = m_nWidth - side;
    // Back-and-forth motion from one remainder, which needs a width above a quarter of the height.
    // At 352x288, side is 72 and travel 280; frame 60 gives bounce 300, past 280, so squareX is
    // 560 - 300 = 260, heading left.
    const int bounce = (frame * SQUARE_SPEED) % (2 * travel);
    const int squareX = bounce < travel ? bounce : 2 * travel - bounce;
    const int squareY = (m_nHeight - side) / 2;
    for (int y = 0; y < m_nHeight; ++y) {
        uchar* row = luma + y * m_nWidth;
        const bool inSquareRows = y >= squareY && y < squareY + side;
        for (int x = 0; x < m_nWidth; ++x) {
            if (inSquareRows && x >= squareX && x < squareX + side)
                row[x] = SQUARE;
            else
                row[x] = ((x + y + shift) / (STRIPE_PERIOD / 2)) % 2 ? LIGHT : DARK;
        }
    }
    const int chromaSize = I420Picture::ChromaWidth(m_nWidth) * I420Picture::ChromaHeight(m_nHeight);
    // Blue and red differences around grey, one hue a window.
    std::memset(const_cast<uchar*>(picture.u), 128 + ((m_nTint * 37) % 96) - 48, static_cast<size_t>(chromaSize));
    // For tint 1, u is 128 + 37 - 48 = 117 and v is 139.
    std::memset(const_cast<uchar*>(picture.v), 128 + ((m_nTint * 59) % 96) - 48, static_cast<size_t>(chromaSize));
    return m_picture;
}
