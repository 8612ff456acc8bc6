/*
 * Translates codes through small tables searched from the top. A miss leaves the output untouched,
 * so callers of the stream and record conversions set a start value first; the two error
 * conversions write a result for every input.
 */
#include "CodeConversions.h"

namespace {

struct CodePair
{
    int from;
    int to;
};

template <size_t N>
bool Lookup(const CodePair (&table)[N], int from, int* to)
{
    for (const CodePair& pair : table) {
        if (pair.from == from) {
            *to = pair.to;
            return true;
        }
    }
    return false;
}

const CodePair kSdkErrors[] = {{0, 0}, {-11204, -13}, {-11202, -12}, {-11200, -11}, {-10005, -5}};
const CodePair kRecordStreams[] = {{0, 11}, {1, 12}, {2, 17}, {3, 16}};
const CodePair kLiveStreams[] = {{0, 1}, {1, 2}};
// Joins the reverse of both stream tables, which works because their SDK codes do not overlap.
const CodePair kRecordChoices[] = {{1, 0}, {11, 0}, {2, 1}, {12, 1}, {17, 2}, {16, 3}};

} // namespace

void ConvertSdkError(int sdkCode, int* clientCode)
{
    if (!Lookup(kSdkErrors, sdkCode, clientCode))
        *clientCode = -1;
}

void ConvertStateError(int stateCode, int* reason)
{
    *reason = (stateCode >= 1 && stateCode <= 6) ? -1 : -2;
}

void ConvertStreamType(int choice, int* streamCode, bool recordTypes)
{
    if (recordTypes)
        Lookup(kRecordStreams, choice, streamCode);
    else
        Lookup(kLiveStreams, choice, streamCode);
}

void ConvertRecordType(int streamCode, int* choice)
{
    Lookup(kRecordChoices, streamCode, choice);
}
