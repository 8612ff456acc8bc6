#ifndef CORV_PLAY_EVENTS_H
#define CORV_PLAY_EVENTS_H

/* Event types of the player's event callback (Corv_Play_EventCallBack). Plain C99. */
enum {
    /* Nothing to show: the queue ran dry. text empty, value 0. */
    CORV_PLAY_EVENT_BUFFERING = 0,
    /* Frames came again after buffering. text empty, value 0. */
    CORV_PLAY_EVENT_PLAYING = 1,
    /* The decoder reported damage: pictures it concealed or built without their references, or
       frames it could not decode (their pictures are lost up to the next key frame). value: how
       many since the last such event, text: what. At most one a second; the pictures an open GOP
       shows before its first key picture, at a start or a seek, are no damage. */
    CORV_PLAY_EVENT_DAMAGED = 2,
    /* The stream ended (a video frame of size 0) and not one picture was decoded from the video
       frames it brought since the player was opened or last reset (a seek): text says why. Raised
       before the end's last remaining frame is gone. */
    CORV_PLAY_EVENT_NO_PICTURE = 3,
    /* The MP4 recording left frames out or failed: value how many frames, text what. At most one
       a second; Corv_Play_StopConvMp4 of that recording returns false. */
    CORV_PLAY_EVENT_RECORDING_INCOMPLETE = 4
};

#endif
