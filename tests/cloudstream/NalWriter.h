#pragma once

#include <cstdint>
#include <vector>

// Writes the bits of a test parameter set and wraps them into a NAL unit with emulation
// prevention, as an encoder would.
class NalWriter
{
public:
    void Bits(uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            Bit(static_cast<int>((value >> i) & 1));
    }
    void Bit(int bit)
    {
        if (m_bits % 8 == 0)
            m_rbsp.push_back(0);
        if (bit)
            m_rbsp.back() |= static_cast<uint8_t>(0x80 >> (m_bits % 8));
        ++m_bits;
    }
    void Ue(uint64_t value)
    {
        const uint64_t code = value + 1;
        int length = 0;
        while ((code >> length) > 1)
            ++length;
        Bits(0, length);
        Bits(code, length + 1);
    }
    void Se(int64_t value) { Ue(value > 0 ? static_cast<uint64_t>(2 * value - 1) : static_cast<uint64_t>(-2 * value)); }
    // rbsp_trailing_bits, then the header bytes and the payload with 03 inserted after 00 00.
    std::vector<uint8_t> Nal(const std::vector<uint8_t>& header)
    {
        Bit(1);
        while (m_bits % 8 != 0)
            Bit(0);
        std::vector<uint8_t> nal = header;
        int zeros = 0;
        for (uint8_t byte : m_rbsp) {
            if (zeros >= 2 && byte <= 3) {
                nal.push_back(3);
                zeros = 0;
            }
            nal.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return nal;
    }

private:
    std::vector<uint8_t> m_rbsp;
    int m_bits = 0;
};

struct H264SpsSpec
{
    int profileIdc = 66;
    int levelIdc = 40;
    int mbWidth = 120;
    int mapUnits = 68;
    bool frameMbsOnly = true;
    int cropBottom = 0; // in crop units; 0 writes no cropping window
    int maxNumRefFrames = 1;
    int pocType = 2;
};

// A baseline-profile SPS NAL unit (header 0x67 included).
inline std::vector<uint8_t> MakeH264Sps(const H264SpsSpec& spec)
{
    NalWriter w;
    w.Bits(static_cast<uint64_t>(spec.profileIdc), 8);
    w.Bits(0, 8); // constraint flags
    w.Bits(static_cast<uint64_t>(spec.levelIdc), 8);
    w.Ue(0); // seq_parameter_set_id
    w.Ue(0); // log2_max_frame_num_minus4
    w.Ue(static_cast<uint64_t>(spec.pocType));
    if (spec.pocType == 0)
        w.Ue(0); // log2_max_pic_order_cnt_lsb_minus4
    w.Ue(static_cast<uint64_t>(spec.maxNumRefFrames));
    w.Bit(0); // gaps
    w.Ue(static_cast<uint64_t>(spec.mbWidth - 1));
    w.Ue(static_cast<uint64_t>(spec.mapUnits - 1));
    w.Bit(spec.frameMbsOnly ? 1 : 0);
    if (!spec.frameMbsOnly)
        w.Bit(0);
    w.Bit(1); // direct_8x8_inference_flag
    w.Bit(spec.cropBottom > 0 ? 1 : 0);
    if (spec.cropBottom > 0) {
        w.Ue(0);
        w.Ue(0);
        w.Ue(0);
        w.Ue(static_cast<uint64_t>(spec.cropBottom));
    }
    w.Bit(0); // vui_parameters_present_flag
    return w.Nal({0x67});
}

struct H265SpsSpec
{
    int width = 1920;
    int height = 1088;
    int windowBottom = 0; // 0 writes no conformance window
};

// A Main-profile SPS NAL unit (two-byte header 42 01 included), up to the conformance window
// and the fields a decoder needs after it.
inline std::vector<uint8_t> MakeH265Sps(const H265SpsSpec& spec)
{
    NalWriter w;
    w.Bits(0, 4); // sps_video_parameter_set_id
    w.Bits(0, 3); // sps_max_sub_layers_minus1
    w.Bit(1);     // temporal_id_nesting
    w.Bits(0, 2); // profile space
    w.Bit(0);     // tier
    w.Bits(1, 5); // Main
    w.Bits(0x60000000, 32);
    w.Bits(0x900000000000ull, 48);
    w.Bits(120, 8); // level 4
    w.Ue(0);        // sps_seq_parameter_set_id
    w.Ue(1);        // chroma_format_idc 4:2:0
    w.Ue(static_cast<uint64_t>(spec.width));
    w.Ue(static_cast<uint64_t>(spec.height));
    w.Bit(spec.windowBottom > 0 ? 1 : 0);
    if (spec.windowBottom > 0) {
        w.Ue(0);
        w.Ue(0);
        w.Ue(0);
        w.Ue(static_cast<uint64_t>(spec.windowBottom));
    }
    w.Ue(0); // bit depths
    w.Ue(0);
    w.Ue(4); // log2_max_pic_order_cnt_lsb_minus4
    return w.Nal({0x42, 0x01});
}
