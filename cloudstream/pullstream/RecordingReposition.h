#pragma once

#include <cstdint>

// Where a recording goes on after its server was asked to play it from another position: after
// the caller's seek, from the key picture at or before the target; after a resume or a reopened
// connection, from the frame after the last one handed on. A server may start at or before the
// position asked for (nginx-rtmp plays a file without a key-frame index from its start): what
// comes before the point is skipped. Or it may start past it (with an index, nginx starts at the
// key picture after the position): the position is then asked for again from further back, down
// to the recording's start.
//
// Threads: the receive thread of the unit.
class RecordingReposition
{
public:
    enum class Step {
        Pass,     // hand the frame on
        Skip,     // drop it
        Hold,     // keep it: it follows the kept key picture before the target
        HoldAnew, // a later key picture before the target: drop what is kept and keep this one
        Flush,    // hand on what is kept, then this frame
        AskAgain, // drop it and ask the server to play from AskFrom()
    };

    // How far back the first new ask goes when the key pictures' interval is not known.
    static constexpr uint64_t kFirstStepBack_ms = 2000;

    // The caller's seek has been sent; what comes until the server restarts is dropped.
    void Seek(uint64_t target_ms);
    // The server was asked to go on from from_ms (a resume, or a reopened connection) and
    // restarts there: only what follows the frames handed on passes.
    void Resume(uint64_t from_ms);
    // The server restarted at the position last asked for (its seek notification). True when
    // it is the first restart of a caller's seek: the player starts again and event 4 is due.
    bool Restarted();
    // The server has sent its whole recording: true when what is kept is to be handed on.
    bool Ended();

    bool Active() const { return m_mode != Mode::Idle; }
    // Frames come from a position left or not yet reached: a server's end among them is not
    // the recording's.
    bool AwaitingRestart() const { return m_bAwaitingRestart; }
    uint64_t AskFrom() const { return m_nAskFrom_ms; }
    // True once after an AskAgain step: the server is to be asked to play from AskFrom().
    bool TakeAsk();
    // How far the recording has come: the seek's target, or the last video frame handed on (0
    // when none was).
    uint64_t ResumePoint() const;
    // Where a reopened connection is asked to start: the seek's target; else half a key picture
    // interval before the last key picture handed on, so that a server starting at the first key picture past the
    // point (nginx-rtmp with a key-frame index) starts at it, and one starting at the key picture
    // at or before the point starts no further back than the group before; 0: the start.
    uint64_t ReopenFrom() const;
    // The interval of the video frames handed on (40 ms until two were).
    uint64_t FrameStep() const { return m_nFrameStep_ms; }

    // A video frame (its decode time) or a sound frame (its time) from the server.
    Step OnVideo(uint64_t decode_ms, bool key);
    Step OnAudio(uint64_t time_ms);

private:
    enum class Mode { Idle, Seeking, Resuming };

    // The server started past the point: asks from further back.
    Step AskEarlier();
    void PassedVideo(uint64_t decode_ms, bool key);
    // Past the last frame handed on by more than a frame: frames in between are missing.
    bool Jumped(uint64_t decode_ms) const;

    Mode m_mode = Mode::Idle;
    bool m_bAwaitingRestart = false;
    bool m_bSeekRestarted = false; // the caller's seek has restarted the server once
    bool m_bFirstVideo = false;    // the next video frame is the first of a restart
    bool m_bHolding = false;       // a key picture at or before the target is kept
    bool m_bAskDue = false;        // an AskAgain step not yet taken
    uint64_t m_nTarget_ms = 0;
    uint64_t m_nAskFrom_ms = 0;
    uint64_t m_nStepBack_ms = kFirstStepBack_ms;

    bool m_bAnyVideo = false;
    uint64_t m_nLastVideo_ms = 0; // handed on
    uint64_t m_nLastKeyPassed_ms = 0; // handed on, 0 while none was
    uint64_t m_nLastAudio_ms = 0;
    uint64_t m_nFrameStep_ms = 40;
    bool m_bAnyKey = false;
    uint64_t m_nLastKey_ms = 0; // seen
    uint64_t m_nKeyInterval_ms = 0;
};
