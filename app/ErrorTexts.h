#pragma once

#include <QString>

struct Inner_Msg_t;

// The translated error text of a logic result, by the message's id: capture files (16), playback
// starts (403), playback events (9), live-view results (3) and live-view ends (6); empty for any
// other id.
QString GetResultErrorText(const Inner_Msg_t& message);
// The translated text of the client error code in nParam[1].
QString GetSdkErrorText(const Inner_Msg_t& message);
