#pragma once

#include <QString>

// The translated error text of a logic result, by the message's id: capture files (16) and
// playback starts (403) by their result, playback events (9), live-view results (3) and
// live-view ends (6) by their client error code; empty for any other id.
QString GetResultErrorText(int msgId, int result, int code);
// The translated text of a client error code.
QString GetSdkErrorText(int code);
