#pragma once

// Callbacks that a network SDK calls with what the client registered through the binder. They
// run on the SDK's own threads and must return quickly.

// Alarm states of one kind on all channels of a device (kind 0 of Brav_SetMessageCallback).
typedef void (*BravMessageCallback)(int login, int alarm_type, const unsigned char* channel_states, int length,
                                    void* user);
// A device's connection was lost (kind 3 of Brav_SetMessageCallback).
typedef void (*BravDisconnectCallback)(int login, int event, int detail, void* user);
// One block of live stream data.
typedef int (*BravRealDataCallback)(int real_play, int data_type, const unsigned char* buffer, int length, void* user);
// The device's talk audio.
typedef void (*BravTalkDataCallback)(int talk, const char* data, int length, int data_type, void* user);
// The found files of a record search; the array lives only during the call.
typedef void (*BravRecordQueryCallback)(const void* files, int count, void* user);
typedef void (*BravDevStatusCallback)(const void* state_record, int new_state, void* user);
