#pragma once

#include "ParamSetTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwrContext;

// One recording into a file whose container follows from the name's extension (normally MP4):
// the video as it arrives (length-prefixed H.264/H.265 samples behind their decoder
// configuration record) and the audio as AAC encoded from PCM (the graph decodes AAC frames to
// PCM of the track's format too). Used only under the decode graph's MP4 lock; the graph maps
// input time stamps to output times.
class Mp4Writer
{
public:
    // AAC frames hold this many samples per channel; PCM is encoded in chunks of it.
    static constexpr int kAacFrameSamples = 1024;
    // The PCM buffer holds at least this much, and at least a chunk of every channel.
    static constexpr int kPcmBufferBytes = 8192;

    // Null (with the reason printed) when the container is unknown or the file cannot be opened.
    static std::unique_ptr<Mp4Writer> Create(const char* path);
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // At the first key frame: the streams from its parameter sets (prefix: the bytes the table
    // points into) and the stream's audio format, then the container header. 0 or an error. Made
    // once: a writer whose header failed has failed for good (see failure()). kNoConfigRecord,
    // nothing tried, for sets that make no configuration record: a later key frame's may.
    static constexpr int kNoConfigRecord = 1;
    int fmtOut_write_header(const uint8_t* prefix, int length, const ParamSetTable& table, int codec, int width,
                            int height, int audioRate, int audioChannels);
    // A recording of sound alone (no video came): its sound track alone, at the first sound. 0 or
    // an error; made once, as fmtOut_write_header.
    int WriteSoundHeader(int audioRate, int audioChannels);
    bool headerWritten() const { return m_headerWritten; }
    // The file has a sound track and no video track.
    bool soundAlone() const { return m_soundAlone; }
    bool headerTried() const { return m_headerTried; }
    // Why the file could not be begun; empty while it could.
    const std::string& failure() const { return m_failure; }
    // Sound the encoder or the muxer refused since the last call, in encoded chunks or AAC frames.
    int TakeRefusedSound();
    // One length-prefixed video sample, in decode order: shown at output time time_ms, decoded at
    // decodeTime_ms (earlier with B-frames). The first sample is shown at 0. A key picture comes
    // with the parameter sets it is decoded with (length-prefixed, see LengthPrefixedSets): when
    // they are not the sets last in force in the file (a camera re-configured to another size, and
    // back), its sample carries them, so readers decode the pictures after each change (and after
    // a seek to any key picture). False when the muxer refused it.
    bool fmtOut_add_video_frame(const uint8_t* sample, int size, uint64_t time_ms, uint64_t decodeTime_ms,
                                bool keyFrame, const std::vector<uint8_t>& parameterSets);
    // The pictures the muxer took.
    int picturesWritten() const { return m_picturesWritten; }
    // The parameter sets of a key frame (prefix: the bytes the table points into) as a sample
    // carries them, each behind its 4-byte length. Any thread.
    static std::vector<uint8_t> LengthPrefixedSets(const uint8_t* prefix, const ParamSetTable& table);
    // The next picture (a key picture) begins a new position: see MarkBrokenLink.
    void BeginNewPosition() { m_newPosition = true; }
    // 16-bit interleaved PCM of the sound track's rate and channels (pcmRate, pcmChannels); every
    // complete 1024-sample chunk is encoded.
    void AddPcm(const uint8_t* data, int size);
    // The format AddPcm takes: the stream's at the header, kept to the end of the file.
    int pcmRate() const { return m_rate; }
    int pcmChannels() const { return m_channels; }
    // Before the first PCM: it is heard offset_ms after the first picture.
    void StartPcmAt(uint64_t offset_ms);
    // Flushes the audio encoder and writes the trailer: its result, or -1 without a header.
    int WriteTrailer();

    bool videoGlobalHeader() const { return m_videoGlobalHeader; }
    int64_t samplesEncoded() const { return m_samplesCount; }
    int pcmPending() const { return m_pcmBytes; }

private:
    Mp4Writer() = default;
    void AddVideoStream(int codecId, int width, int height, const uint8_t* record, int recordBytes);
    void AddAudioStream(int rate, int channels);
    // The streams added: the container's header. 0 or its error.
    int WriteContainerHeader();
    // The encoder opened for the PCM's channels, or for the first of them that it takes.
    bool OpenAudioEncoder(const AVCodec* encoder);
    bool OpenAudio();
    // Encodes the first samples of the PCM buffer (per channel; at most a frame) and removes them.
    void EncodeChunk(int samples);
    // Writes what the encoder has ready (all of it at the end when flushing).
    void DrainEncoder();
    void Free();

    AVFormatContext* m_format = nullptr;
    AVStream* m_videoStream = nullptr;
    bool m_hevc = false;
    bool m_newPosition = false;
    // The parameter sets a reader of the file holds at the last sample written: the decoder
    // configuration's, then those of the last key picture that carried its own.
    std::vector<uint8_t> m_setsInForce;
    std::vector<uint8_t> m_sampleCopy; // a key picture's sample as changed for the file
    bool m_videoGlobalHeader = false;
    std::vector<uint8_t> m_prefix;
    ParamSetTable m_table;

    AVStream* m_audioStream = nullptr;
    AVCodecContext* m_audioEncoder = nullptr;
    AVFrame* m_audioFrame = nullptr;
    AVFrame* m_tmpFrame = nullptr;
    SwrContext* m_resampler = nullptr;
    bool m_audioReady = false;
    int64_t m_nextPts = 0;
    int64_t m_samplesCount = 0;
    int64_t m_pcmStartPts = 0;  // in samples
    int m_channels = 1;         // of the PCM added
    int m_recordedChannels = 1; // the first ones of them, as many as the encoder takes
    int m_rate = 8000;
    int m_frameSamples = 0; // per channel, of each chunk encoded
    std::vector<uint8_t> m_pcm;
    int m_pcmBytes = 0;

    bool m_headerWritten = false;
    bool m_headerTried = false;
    bool m_soundAlone = false; // begun with its sound track alone
    std::string m_failure;
    int m_refusedSound = 0;
    bool m_hasFirstVideo = false;
    int m_picturesWritten = 0;
    uint64_t m_firstVideo_ms = 0;
    uint64_t m_lastVideoDecode_ms = 0;
    // Each sample lasts as long as the step before it: the last one then has its length too.
    int64_t m_videoStep_ms = 0;
};
