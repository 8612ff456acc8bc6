#pragma once

// Conversions between the codes of the device SDKs and the client's own. Each leaves its output
// unchanged for an input it does not know, unless it says otherwise.

// Network-SDK error to client error: 0, -5, -11, -12, -13, or -1 for any other code.
void ConvertSdkError(int sdkCode, int* clientCode);
// Stream state event to the reason a live view ended: -1 for 1 to 6, -2 for anything else.
void ConvertStateError(int stateCode, int* reason);
// Stream choice to the SDK's code: with recordTypes set 0, 1, 2, 3 give 11, 12, 17, 16;
// without it 0 and 1 give 1 and 2.
void ConvertStreamType(int choice, int* streamCode, bool recordTypes);
// The reverse: 1 and 11 give 0, 2 and 12 give 1, 17 gives 2, 16 gives 3.
void ConvertRecordType(int streamCode, int* choice);
