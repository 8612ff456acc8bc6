// FLV tag parsing of a stream unit: relay video and audio tags and P2P frames become whole
// frames (Annex B video, A-law or PCM audio) for the player or the caller's stream callback.
// Every read is checked against the body's length; a short or inconsistent body drops the tag.
#include "CStreamUnit.h"

#include "AnnexBPayload.h"
#include "AacSpecificConfig.h"
#include "CAacDecoder.h"
#include "CStreamMdl.h"
#include "CorvAes.h"
#include "FlvSoundFormat.h"
#include "PullLogTag.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <librtmp/rtmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int kTagHeaderBytes = 5;
// FLV's video codec ids of H.264 and (as cameras send it) H.265.
constexpr int kFlvCodecAvc = 7;
constexpr int kFlvCodecHevc = 12;
// Video tags dropped as unplayable are told at most this often.
constexpr uint64_t kVideoDropReport_ms = 1000;
constexpr int kMinKeyFrameBytes = 100;
constexpr uint8_t kAvcKeyFrame = 0x17;
constexpr uint8_t kHevcKeyFrame = 0x1C;
constexpr int kH264NalIdr = 5;
constexpr int kH265NalIrapFirst = 16; // BLA, IDR and CRA pictures and the reserved IRAP types
constexpr int kH265NalIrapLast = 23;
constexpr int kSamplingFrequencies[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                          22050, 16000, 12000, 11025, 8000,  7350};
constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

int Read16(const uint8_t* p)
{
    return p[0] << 8 | p[1];
}

uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// The signed 24-bit composition time of a video tag: presentation minus decode time.
int32_t ReadSigned24(const uint8_t* p)
{
    const int32_t value = p[0] << 16 | p[1] << 8 | p[2];
    return value & 0x800000 ? value - 0x1000000 : value;
}

// Whether a NAL unit (first byte its header) starts an IDR (H.264) or IRAP (H.265) picture.
bool IsRandomAccessPicture(const uint8_t* nal, int codec)
{
    if (codec == 0)
        return (nal[0] & 0x1F) == kH264NalIdr;
    const int type = (nal[0] >> 1) & 0x3F;
    return type >= kH265NalIrapFirst && type <= kH265NalIrapLast;
}

// Reads one parameter set of the given kind at offset: a 2-byte length (1..127) and the bytes.
// Advances offset; false when out of range or past the record's end.
bool ReadParamSet(const uint8_t* record, int len, int& offset, uint8_t* out, int& outLen, int port,
                  const char* rangeMessage)
{
    outLen = 0;
    if (offset + 2 > len)
        return false;
    const int size = Read16(record + offset);
    if (size < 1 || size >= CStreamUnit::kParamSetBytes) {
        SdkLog(3, kPullLogTag, rangeMessage, port, size, CStreamUnit::kParamSetBytes);
        return false;
    }
    offset += 2;
    if (offset + size > len)
        return false;
    memcpy(out, record + offset, size);
    outLen = size;
    offset += size;
    return true;
}

} // namespace

int CStreamUnit::DecryptPayload(uint8_t* buffer, uint32_t len)
{
    const uint32_t rounded = (len + 15) / 16 * 16;
    CorvAesCbcDecrypt(m_key, m_iv, buffer, rounded);
    return 0;
}

int CStreamUnit::DecryptCopy(const uint8_t* data, int len, bool keepPadding, uint8_t** plain)
{
    if (len <= 0)
        return -1;
    if (static_cast<size_t>(len) + 16 > m_decryptBuffer.size())
        m_decryptBuffer.resize(static_cast<size_t>(len) * 3 / 2 + 16);
    memcpy(m_decryptBuffer.data(), data, len);
    memset(m_decryptBuffer.data() + len, 0, 16);
    DecryptPayload(m_decryptBuffer.data(), static_cast<uint32_t>(len));
    *plain = m_decryptBuffer.data();
    if (keepPadding)
        return len;
    // A wrong key or a damaged payload shows as unsound padding: drop it rather than cut it.
    const int padding = CorvPkcs7PaddingBytes(m_decryptBuffer.data(), len);
    return padding < 0 ? -1 : len - padding;
}

int CStreamUnit::ParseAvcConfig(const uint8_t* record, int len)
{
    m_nVideoCodec = 0;
    m_nVpsLen = 0;
    int offset = 6;
    if (!ReadParamSet(record, len, offset, m_sps, m_nSpsLen, m_nPort,
                      "port=%d, H264 sps length=%d is out of range (0, %d]"))
        return -1;
    if (offset >= len || record[offset] != 1) {
        SdkLog(3, kPullLogTag, "port=%d, H264 invalid pps.", m_nPort);
        m_nPpsLen = 0;
        return -1;
    }
    ++offset;
    if (!ReadParamSet(record, len, offset, m_pps, m_nPpsLen, m_nPort,
                      "port=%d, H264 pps length=%d is out of range (0, %d]"))
        return -1;
    return 0;
}

int CStreamUnit::ParseHevcConfig(const uint8_t* record, int len)
{
    m_nVideoCodec = 1;
    int offset = 26;
    if (!ReadParamSet(record, len, offset, m_vps, m_nVpsLen, m_nPort,
                      "port=%d, H265 vps length=%d is out of range (0, %d]"))
        return -1;
    offset += 3;
    if (!ReadParamSet(record, len, offset, m_sps, m_nSpsLen, m_nPort,
                      "port=%d, H265 sps length=%d is out of range (0, %d]"))
        return -1;
    offset += 3;
    if (!ReadParamSet(record, len, offset, m_pps, m_nPpsLen, m_nPort,
                      "port=%d, H265 pps length=%d is out of range (0, %d]"))
        return -1;
    return 0;
}

void CStreamUnit::WriteStartCode(int& written)
{
    memcpy(m_frameBuffer.data() + written, kStartCode, sizeof(kStartCode));
    written += sizeof(kStartCode);
}

int CStreamUnit::OnVideoTag(const uint8_t* body, int len, Corv_Play_Frame& frame)
{
    if (!body || len < kTagHeaderBytes)
        return -1;
    m_bVideoCame = true;
    const int codecId = body[0] & 0x0F;
    if (codecId != kFlvCodecAvc && codecId != kFlvCodecHevc) {
        char why[64] = {};
        std::snprintf(why, sizeof(why), "its video codec (FLV codec id %d) is not played", codecId);
        DropVideoTag(why);
        return -1;
    }
    const bool avcKey = body[0] == kAvcKeyFrame;
    const bool hevcKey = body[0] == kHevcKeyFrame;
    if ((avcKey || hevcKey) && body[1] == 0) {
        const uint8_t* record = body + kTagHeaderBytes;
        int recordLen = len - kTagHeaderBytes;
        uint8_t* plain = nullptr;
        if (m_bEncrypted) {
            recordLen = DecryptCopy(record, recordLen, true, &plain);
            record = plain;
        }
        const int result = avcKey ? ParseAvcConfig(record, recordLen) : ParseHevcConfig(record, recordLen);
        if (result == 0) {
            m_bInBandParamSets = false;
            SdkLog(1, kPullLogTag, "port=%d, %s recv sps, dts=%llu time=%llu", m_nPort, avcKey ? "H264" : "H265",
                   static_cast<unsigned long long>(frame.timeStamp), LogTime_ms());
        }
        return result;
    }
    const bool key = (avcKey || hevcKey) && body[1] == 1;
    // Without parameter sets from the sequence header, a key frame may carry its own.
    const bool paramSetsMissing = m_nSpsLen == 0 || m_nPpsLen == 0;
    if (paramSetsMissing && !key) {
        SdkLog(1, kPullLogTag, "port=%d, spsLen=%d or ppsLen=%d is 0.", m_nPort, m_nSpsLen, m_nPpsLen);
        return -1;
    }
    if (static_cast<size_t>(len) + 384 > m_frameBuffer.size())
        m_frameBuffer.assign(static_cast<size_t>(len) * 3 / 2 + 384, 0);

    // B-frames: the tag's time is the decode time; the picture is shown later by the offset.
    const uint64_t decodeTime = frame.timeStamp;
    const int32_t compositionOffset = ReadSigned24(body + 2);
    if (compositionOffset > 0 && compositionOffset <= INT16_MAX) {
        frame.timeStamp = decodeTime + static_cast<uint64_t>(compositionOffset);
        frame.compositionOffset_ms = static_cast<int16_t>(compositionOffset);
    } else if (compositionOffset != 0) {
        SdkLog(3, kPullLogTag, "port=%d, composition time %d ms out of range, taken as 0", m_nPort, compositionOffset);
    }
    const uint8_t* payload = body + kTagHeaderBytes;
    int remaining = len - kTagHeaderBytes;
    if (m_bEncrypted && key) {
        uint8_t* plain = nullptr;
        remaining = DecryptCopy(payload, remaining, false, &plain);
        if (remaining < 0) {
            SdkLog(3, kPullLogTag, "port=%d, key frame does not decrypt, dropped", m_nPort);
            return -1;
        }
        payload = plain;
    }
    // A key frame carrying its own parameter sets goes as it is.
    bool annexB = false;
    bool ownParamSets = false;
    if (paramSetsMissing || m_bInBandParamSets) {
        annexB = IsAnnexBPayload(payload, remaining);
        if (key) {
            if (paramSetsMissing)
                m_nVideoCodec = hevcKey ? 1 : 0;
            ownParamSets = TakeInBandParamSets(payload, remaining, annexB);
        }
        if (!ownParamSets && paramSetsMissing) {
            SdkLog(1, kPullLogTag, "port=%d, spsLen=%d or ppsLen=%d is 0.", m_nPort, m_nSpsLen, m_nPpsLen);
            // Frames before the first key frame are no loss; a key frame that cannot be decoded is.
            if (key)
                DropVideoTag("key frames without parameter sets, and no decoder configuration record that holds "
                             "them whole");
            return -1;
        }
    }
    int written = 0;
    if (key)
        frame.keyFrame = 1;
    if (key && !ownParamSets) {
        if (m_nVpsLen != 0) {
            WriteStartCode(written);
            memcpy(m_frameBuffer.data() + written, m_vps, m_nVpsLen);
            written += m_nVpsLen;
        }
        WriteStartCode(written);
        memcpy(m_frameBuffer.data() + written, m_sps, m_nSpsLen);
        written += m_nSpsLen;
        WriteStartCode(written);
        memcpy(m_frameBuffer.data() + written, m_pps, m_nPpsLen);
        written += m_nPpsLen;
    }
    int nalUnits = 0;
    bool randomAccess = false;
    const uint8_t* unit = nullptr;
    int unitLen = 0;
    for (int offset = 0; annexB && NextAnnexBNalUnit(payload, remaining, offset, unit, unitLen);) {
        const long room = static_cast<long>(m_frameBuffer.size()) - written - 4;
        if (unitLen > room) {
            SdkLog(4, kPullLogTag, "port=%d, nal len is too big, nal len=[%d], rest buf len=[%ld]", m_nPort, unitLen,
                   room);
            return -1;
        }
        WriteStartCode(written);
        memcpy(m_frameBuffer.data() + written, unit, unitLen);
        if (IsRandomAccessPicture(unit, m_nVideoCodec))
            randomAccess = true;
        written += unitLen;
        ++nalUnits;
    }
    while (!annexB && remaining > 4) {
        const uint32_t nalLen = Read32(payload);
        const long room = static_cast<long>(m_frameBuffer.size()) - written - 4;
        if (nalLen > static_cast<uint32_t>(room) || nalLen > static_cast<uint32_t>(remaining - 4)) {
            SdkLog(4, kPullLogTag, "port=%d, nal len is too big, nal len=[%u], rest buf len=[%ld]", m_nPort, nalLen,
                   room);
            DropVideoTag("NAL unit lengths run past the tag");
            return -1;
        }
        WriteStartCode(written);
        memcpy(m_frameBuffer.data() + written, payload + 4, nalLen);
        if (nalLen > 0 && IsRandomAccessPicture(payload + 4, m_nVideoCodec))
            randomAccess = true;
        written += static_cast<int>(nalLen);
        payload += 4 + nalLen;
        remaining -= static_cast<int>(4 + nalLen);
        ++nalUnits;
    }
    // An end-of-sequence tag, or any frame without a NAL unit, carries nothing to show.
    if (nalUnits == 0)
        return -1;
    // A flat or dark picture makes a small key frame; a small one without its picture is not one.
    if (key && len < kMinKeyFrameBytes && !randomAccess) {
        SdkLog(1, kPullLogTag, "port=%d, key frame of %d bytes dropped", m_nPort, len);
        return -1;
    }
    // Where a recording goes on after a seek, resume or reopen.
    const RecordingReposition::Step step = m_reposition.OnVideo(decodeTime, key);
    // An ask for another position is the receive loop's to send.
    if (step == RecordingReposition::Step::Skip || step == RecordingReposition::Step::AskAgain) {
        SdkLog(1, kPullLogTag, "port=%d, video dts=%llu skipped", m_nPort, static_cast<unsigned long long>(decodeTime));
        return -1;
    }
    const int frameNumber = ++m_nVideoFrames;
    if (key)
        SdkLog(2, kPullLogTag,
               "port=%d, video rtmp packet, I Frame, video frame num=%d, bodyLen=%d, dts=%llu, time=%llu", m_nPort,
               frameNumber, len, static_cast<unsigned long long>(decodeTime), LogTime_ms());
    else
        SdkLog(1, kPullLogTag, "port=%d, video rtmp packet, video frame num=%d, bodyLen=%d, dts=%llu, time=%llu",
               m_nPort, frameNumber, len, static_cast<unsigned long long>(decodeTime), LogTime_ms());

    frame.encType = m_nVideoCodec;
    frame.data = m_frameBuffer.data();
    frame.size = written;
    if (step == RecordingReposition::Step::Hold || step == RecordingReposition::Step::HoldAnew) {
        Keep(frame, step == RecordingReposition::Step::HoldAnew);
        return 0;
    }
    if (step == RecordingReposition::Step::Flush)
        FlushKept();
    HandOnVideo(frame);
    if (CallbackMode())
        return 0;
    if (!m_bFirstVideoReported) {
        m_bFirstVideoReported = true;
        RaiseEvent(CORV_EVENT_FIRST_VIDEO_FRAME);
        SdkLog(2, kPullLogTag, "port=%d, recv first video frame", m_nPort);
    }
    return 0;
}

void CStreamUnit::HandOnVideo(const Corv_Play_Frame& frame)
{
    if (m_bP2pFirstIFrame)
        return;
    m_bVideoHandedOn = true;
    if (CallbackMode()) {
        CallStreamCallBack(frame, m_nVideoCodec);
        return;
    }
    if (m_nRealtime != 1)
        HandToPlayer(frame);
    else
        Corv_Play_InputFrame(m_nPlayerHandle, &frame, 0); // live: the player drops what it cannot take
    if (m_pDumpFile && m_pRegistry->DumpEnabled())
        fwrite(frame.data, 1, frame.size, m_pDumpFile);
    if (m_nRealtime != 1)
        FlowControl("port=%d, pause 1");
}

void CStreamUnit::Keep(const Corv_Play_Frame& frame, bool anew)
{
    if (anew)
        DropKept();
    m_kept.emplace_back(frame);
    m_nKeptBytes += m_kept.back().bytes.size();
    if (m_nKeptBytes > kHeldLimitBytes)
        FlushKept();
}

void CStreamUnit::DropKept()
{
    m_kept.clear();
    m_nKeptBytes = 0;
}

void CStreamUnit::FlushKept()
{
    std::vector<HeldFrame> kept;
    kept.swap(m_kept);
    m_nKeptBytes = 0;
    for (const HeldFrame& held : kept) {
        const Corv_Play_Frame frame = held.Frame();
        if (frame.isVideo)
            HandOnVideo(frame);
        else
            HandOnAudio(frame);
    }
}

void CStreamUnit::CallStreamCallBack(const Corv_Play_Frame& frame, int codec)
{
    Corv_Stream_StreamCallBack callback = nullptr;
    void* user = nullptr;
    if (!m_pRegistry->GetStreamCallBack(&callback, &user))
        return;
    Corv_Stream_FrameInfo info = {};
    info.isAudio = frame.isVideo ? 0 : 1;
    info.codec = codec;
    info.keyFrame = frame.keyFrame;
    info.data = frame.data;
    info.len = frame.size;
    info.timestamp = static_cast<uint32_t>(frame.timeStamp);
    if (!frame.isVideo) {
        info.bitsPerSample = frame.bitsPerSample;
        info.samplesPerSec = frame.samplesPerSec;
        info.channels = frame.channels;
    }
    m_pCallbacks->Pass([&] { callback(m_nPort, &info, user); });
}

void CStreamUnit::HandToPlayer(const Corv_Play_Frame& frame)
{
    if (m_held.empty() && InputToPlayer(frame))
        return;
    m_held.emplace_back(frame);
    m_nHeldBytes += m_held.back().bytes.size();
    if (frame.isVideo)
        ++m_nHeldVideoFrames;
    // A waiting seek is this thread's to send: the frames held are forgotten then.
    while (m_nHeldBytes > kHeldLimitBytes && !m_bStop && !SeekWaiting() && !OfferHeldFrames())
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleep_ms));
}

void CStreamUnit::ForgetHeldFrames()
{
    m_held.clear();
    m_nHeldBytes = 0;
    m_nHeldVideoFrames = 0;
}

bool CStreamUnit::OfferHeldFrames()
{
    while (!m_held.empty()) {
        const HeldFrame& held = m_held.front();
        const Corv_Play_Frame frame = held.Frame();
        if (!InputToPlayer(frame))
            return false;
        m_nHeldBytes -= held.bytes.size();
        if (frame.isVideo)
            --m_nHeldVideoFrames;
        m_held.pop_front();
    }
    return true;
}

void CStreamUnit::HandOnAudio(const Corv_Play_Frame& frame)
{
    if (CallbackMode())
        CallStreamCallBack(frame, frame.encType == CORV_ENC_ALAW ? 1 : 0);
    else
        HandToPlayer(frame);
}

void CStreamUnit::PassSound(Corv_Play_Frame& frame, RecordingReposition::Step step)
{
    m_nBitsPerSample = frame.bitsPerSample;
    m_nSamplesPerSec = frame.samplesPerSec;
    m_nChannels = frame.channels;
    if (step == RecordingReposition::Step::Hold)
        Keep(frame, false);
    else
        HandOnAudio(frame);
}

bool CStreamUnit::DecodeAac(const uint8_t* data, int len, int sampleRate, int channels, std::vector<uint8_t>& pcm,
                            Corv_Play_Frame& frame)
{
    std::lock_guard<std::mutex> guard(m_decoderLock);
    if (!m_pAacDecoder) {
        auto decoder = std::make_unique<CAacDecoder>(kPullLogTag);
        if (!decoder->Init(sampleRate, channels))
            return false;
        m_pAacDecoder = std::move(decoder);
    }
    int pcmBytes = 0;
    if (m_pAacDecoder->Decode(data, len, pcm, &pcmBytes) != 1 || pcmBytes <= 0)
        return false;
    frame.data = pcm.data();
    frame.size = pcmBytes;
    frame.encType = CORV_ENC_PCM;
    frame.bitsPerSample = 16;
    frame.samplesPerSec = m_pAacDecoder->OutputRate();
    frame.channels = m_pAacDecoder->OutputChannels();
    return true;
}

bool CStreamUnit::TakeAacSetUp(const uint8_t* config, int configBytes)
{
    const AacSpecificConfig setUp = ReadAacSpecificConfig(config, configBytes);
    if (setUp.bytes.empty()) {
        {
            std::lock_guard<std::mutex> guard(m_decoderLock);
            m_pAacDecoder.reset();
        }
        m_aacConfig.clear();
        m_aacSetUp = AacSetUp::Refused;
        TellSoundNotPlayed("AAC, " + setUp.why);
        return false;
    }
    // The same set-up again keeps the decoder, and with it the sound's continuity; another (a
    // publisher started again after its settings changed) is not decoded as the last one. Made
    // here, a set-up FFmpeg refuses is told before its frames come.
    if (setUp.bytes == m_aacConfig && m_aacSetUp != AacSetUp::None)
        return m_aacSetUp == AacSetUp::Playable;
    m_aacConfig = setUp.bytes;
    m_nAacFramesUndecoded = 0;
    m_bAacSetUpDecoded = false;
    auto decoder = std::make_unique<CAacDecoder>(kPullLogTag);
    const bool opened = decoder->InitWithConfig(setUp.bytes);
    {
        std::lock_guard<std::mutex> guard(m_decoderLock);
        m_pAacDecoder = opened ? std::move(decoder) : nullptr;
    }
    m_aacSetUp = opened ? AacSetUp::Playable : AacSetUp::Refused;
    if (!opened)
        TellSoundNotPlayed("AAC of object type " + std::to_string(setUp.objectType) +
                           ": FFmpeg's decoder refuses its set-up");
    if (setUp.rate > 0)
        m_nAacRate = setUp.rate;
    if (setUp.channels > 0)
        m_nAacChannels = setUp.channels;
    return opened;
}

bool CStreamUnit::IsDeviceAlawHeader(const uint8_t* body, int len)
{
    // "72 00 B0 00": the flags, marker 0 (a header), the rate's index in the high nibble, 0.
    return len == 4 && body[1] == 0 && (body[2] & 0x0F) == 0 && body[3] == 0;
}

int CStreamUnit::OnPlainAlawTag(const uint8_t* body, int len, Corv_Play_Frame& frame)
{
    const RecordingReposition::Step step = m_reposition.OnAudio(frame.timeStamp);
    if (step == RecordingReposition::Step::Skip)
        return -1;
    frame.data = const_cast<uint8_t*>(body + 1);
    frame.size = len - 1;
    frame.encType = CORV_ENC_ALAW;
    // G.711 in FLV is 8 kHz; the flags say the channels. The tag's own format: the stream's AAC
    // set-up, A-law or not between its frames, stays as it is.
    frame.bitsPerSample = 16;
    frame.samplesPerSec = kFlvAlawRate;
    frame.channels = (body[0] & 0x01) + 1;
    PassSound(frame, step);
    return 0;
}

void CStreamUnit::DropVideoTag(const char* why)
{
    m_strVideoDropWhy = why;
    ++m_nVideoTagsDroppedUntold;
    const uint64_t now = SdkGetTickMs();
    if (m_nVideoDropsTold_ms != 0 && now < m_nVideoDropsTold_ms + kVideoDropReport_ms)
        return;
    m_nVideoDropsTold_ms = now;
    char text[192] = {};
    const int len = snprintf(text, sizeof(text), "%d video tags dropped: %s", m_nVideoTagsDroppedUntold, why);
    m_nVideoTagsDroppedUntold = 0;
    SdkLog(3, kPullLogTag, "port=%d, %s", m_nPort, text);
    RaiseEvent(CORV_EVENT_DECODE_ERRORS, text, std::min<int>(len, sizeof(text) - 1));
}

void CStreamUnit::TellSoundNotPlayed(const std::string& what)
{
    // The caller would hear silence and not know why: told once.
    if (m_bSoundNotPlayedTold)
        return;
    m_bSoundNotPlayedTold = true;
    const std::string text = "the stream's sound (" + what + ") is not played";
    SdkLog(3, kPullLogTag, "port=%d, %s", m_nPort, text.c_str());
    RaiseEvent(CORV_EVENT_DECODE_ERRORS, text.c_str(), static_cast<int>(text.size()));
}

void CStreamUnit::DropSound()
{
    // A recording that misses the stream's sound is not whole.
    if (m_bRecording)
        m_bRecordingSoundLost = true;
}

int CStreamUnit::OnAudioTag(const uint8_t* body, int len, Corv_Play_Frame& frame)
{
    if (!body || len <= 0)
        return -1;
    if (m_bEncrypted) {
        uint8_t* plain = nullptr;
        len = DecryptCopy(body, len, false, &plain);
        if (len < 0) {
            SdkLog(3, kPullLogTag, "port=%d, audio does not decrypt, dropped", m_nPort);
            return -1;
        }
        body = plain;
    }
    if (len < 2)
        return -1;
    const int soundFormat = body[0] >> 4;
    frame.isVideo = 0;
    if (soundFormat == kFlvSoundFormatAlaw) {
        // The first A-law tag tells the framing: the devices' relay starts with its header tag
        // and frames every tag behind a marker byte; FLV as encoders and servers write it carries
        // the samples right behind the flags. Never a sample's value.
        if (m_alawFraming == AlawFraming::Unknown)
            m_alawFraming = m_bEncrypted || IsDeviceAlawHeader(body, len) ? AlawFraming::Device : AlawFraming::Plain;
        if (m_alawFraming == AlawFraming::Plain)
            return OnPlainAlawTag(body, len, frame);
        if (body[1] == 0) {
            if (len < 3)
                return -1;
            const int index = body[2] >> 4;
            // Outside the table the previous rate stays in force.
            if (index < 13)
                m_alawFormat.rate = kSamplingFrequencies[index];
            m_alawFormat.bits = (body[0] & 0x02) ? 16 : 8;
            m_alawFormat.channels = (body[0] & 0x01) + 1;
            frame.data = nullptr;
            frame.size = 0;
            frame.encType = CORV_ENC_ALAW;
            frame.bitsPerSample = m_nBitsPerSample = m_alawFormat.bits;
            frame.samplesPerSec = m_nSamplesPerSec = m_alawFormat.rate;
            frame.channels = m_nChannels = m_alawFormat.channels;
            // The format reaches the player's registry even without a player of this unit.
            Corv_Play_InputFrame(m_nPlayerHandle, &frame, 0);
            return 0;
        }
        const RecordingReposition::Step step = m_reposition.OnAudio(frame.timeStamp);
        if (step == RecordingReposition::Step::Skip)
            return -1;
        frame.data = const_cast<uint8_t*>(body + 2);
        frame.size = len - 2;
        frame.encType = CORV_ENC_ALAW;
        frame.bitsPerSample = m_alawFormat.bits;
        frame.samplesPerSec = m_alawFormat.rate;
        frame.channels = m_alawFormat.channels;
        PassSound(frame, step);
        return 0;
    }
    if (soundFormat != kFlvSoundFormatAac) {
        TellSoundNotPlayed("FLV sound format " + std::to_string(soundFormat) + ", " + FlvSoundFormatName(soundFormat));
        DropSound();
        return -1;
    }
    if (m_bP2pFirstIFrame) {
        SdkLog(3, kPullLogTag, "rtmp recv aac frame, but p2p is ok");
        return -1;
    }
    if (body[1] == 0) {
        if (!TakeAacSetUp(body + 2, len - 2))
            return -1;
        frame.data = nullptr;
        frame.size = 0;
        frame.encType = CORV_ENC_PCM;
        frame.bitsPerSample = m_nBitsPerSample = 16;
        frame.samplesPerSec = m_nSamplesPerSec = m_nAacRate;
        frame.channels = m_nChannels = m_nAacChannels;
        Corv_Play_InputFrame(m_nPlayerHandle, &frame, 0);
        return 0;
    }
    if (body[1] != 1)
        return -1;
    if (m_aacSetUp == AacSetUp::Refused) {
        DropSound();
        return -1;
    }
    // Sound skipped is not decoded.
    const RecordingReposition::Step step = m_reposition.OnAudio(frame.timeStamp);
    if (step == RecordingReposition::Step::Skip)
        return -1;
    // Without a set-up (none came), at the rate and channels last known.
    const bool decoded = DecodeAac(body + 2, len - 2, m_nAacRate, m_nAacChannels, m_pcmBuffer, frame);
    if (!decoded) {
        DropUndecodedAac();
        return -1;
    }
    m_bAacSetUpDecoded = true;
    if (m_pRtmp && (m_pRtmp->m_read.flags & RTMP_READ_SEEKING))
        return -1;
    PassSound(frame, step);
    SdkLog(1, kPullLogTag, "frame.encType=%d, dts=%llu, frame.size=%d", frame.encType,
           static_cast<unsigned long long>(frame.timeStamp), frame.size);
    return 0;
}

void CStreamUnit::DropUndecodedAac()
{
    // A set-up the decoder took whose frames none decode is not played either: told once, and
    // its frames no longer tried. A frame damaged in a sound that plays is no such thing.
    if (m_aacSetUp != AacSetUp::Playable || m_bAacSetUpDecoded || ++m_nAacFramesUndecoded < kAacFramesUndecodedTold)
        return;
    DropSound();
    m_aacSetUp = AacSetUp::Refused;
    TellSoundNotPlayed("AAC: none of its first " + std::to_string(m_nAacFramesUndecoded) + " frames decodes");
}

void CStreamUnit::OnP2pFrame(int type, const PeerConnFrame* record)
{
    if (!record || !record->data || record->length <= 0)
        return;
    Corv_Play_Frame frame = {};
    frame.keyFrame = record->frameType == 0 ? 1 : 0;
    frame.timeStamp = record->timeStamp;
    int codec = 0;
    if (type == PEERCONN_TYPE_AUDIO || record->kind == 1) {
        m_nBitsPerSample = record->bitsPerSample;
        m_nSamplesPerSec = record->samplesPerSec;
        m_nChannels = record->channels;
        SdkLog(1, kPullLogTag, "p2p audio frame, len=%d, time=%llu, %d-%d-%d", record->length,
               static_cast<unsigned long long>(record->timeStamp), record->bitsPerSample, record->samplesPerSec,
               record->channels);
        if (record->codec == 4) {
            if (!DecodeAac(record->data, record->length, record->samplesPerSec, record->channels, m_p2pPcmBuffer,
                           frame))
                return;
            codec = 0;
        } else {
            frame.data = record->data;
            frame.size = record->length;
            frame.encType = CORV_ENC_ALAW;
            codec = 1;
            frame.bitsPerSample = record->bitsPerSample;
            frame.samplesPerSec = record->samplesPerSec;
            frame.channels = record->channels;
        }
    } else {
        frame.isVideo = 1;
        frame.encType = record->codec == 0 ? CORV_ENC_H264 : CORV_ENC_H265;
        codec = frame.encType;
        frame.data = record->data;
        frame.size = record->length;
        const int frameNumber = m_nVideoFrames++;
        SdkLog(1, kPullLogTag, "p2p video frame, enctype=%d, video frame num=%d, time=%llu", frame.encType,
               frameNumber, static_cast<unsigned long long>(record->timeStamp));
        if (frame.keyFrame) {
            if (!m_bP2pFirstIFrame.exchange(true)) {
                SdkLog(2, kPullLogTag, "p2p recv first I Frame");
                RaiseEvent(CORV_EVENT_P2P_FIRST_I_FRAME);
            }
            SdkLog(1, kPullLogTag, "p2p video frame, I Frame, video frame num=%d, time=%llu", frameNumber,
                   static_cast<unsigned long long>(record->timeStamp));
        }
    }
    if (CallbackMode()) {
        CallStreamCallBack(frame, codec);
        return;
    }
    Corv_Play_InputFrame(m_nPlayerHandle, &frame, 0);
    FlowControl("port=%d, pause");
}
