/*
 * Turns a client PTZ command into the library's command number and value order. One table row per
 * command gives both, and TranslatePtzCommand searches it from the top.
 */
#include "PtzTranslation.h"

namespace {

// How the three values reach the library, with A, B, C the record's values and
// S = B / 2 + 1 the library's speed for moves.
enum class Arrangement { SpeedAC, SpeedSpeedC, BAC, ABC };

// `command` is the client's number, `outside` the library's, and `arrangement` picks the case that
// orders the values.
struct PtzRow
{
    int command;
    int outside;
    Arrangement arrangement;
};

const PtzRow kPtzTable[] = {
    {0, 0, Arrangement::SpeedAC},      {1, 1, Arrangement::SpeedAC},      {2, 2, Arrangement::SpeedAC},
    {3, 3, Arrangement::SpeedAC},      {32, 4, Arrangement::SpeedSpeedC}, {33, 6, Arrangement::SpeedSpeedC},
    {34, 5, Arrangement::SpeedSpeedC}, {35, 7, Arrangement::SpeedSpeedC}, {4, 9, Arrangement::BAC},
    {5, 8, Arrangement::BAC},          {6, 11, Arrangement::BAC},         {7, 10, Arrangement::BAC},
    {8, 12, Arrangement::BAC},         {9, 13, Arrangement::BAC},         {11, 19, Arrangement::BAC},
    {12, 17, Arrangement::BAC},        {13, 18, Arrangement::BAC},        {14, 28, Arrangement::ABC},
    {37, 26, Arrangement::ABC},        {38, 27, Arrangement::ABC},        {39, 30, Arrangement::ABC},
    {40, 20, Arrangement::BAC},        {41, 21, Arrangement::BAC},        {42, 22, Arrangement::BAC},
    {43, 23, Arrangement::BAC},        {44, 24, Arrangement::BAC},        {45, 25, Arrangement::BAC},
    {67, 35, Arrangement::BAC},        {68, 32, Arrangement::BAC},
};

// Command 14 switches to its stop form when the stop flag is set.
constexpr int kCommandWithStopForm = 14;
// Replaces the 28 of the table row for command 14.
constexpr int kStopFormOutside = 29;

} // namespace

bool TranslatePtzCommand(int command, const BRAV_PTZ_PARAM& param, OutsidePtzCommand* outside)
{
    const int a = param.nValue1;
    const int b = param.nValue2;
    const int c = param.nValue3;
    // Integer division drops the half: B of 0 gives 1, 7 gives 4 and 63 gives 32.
    const int speed = b / 2 + 1;
    for (const PtzRow& row : kPtzTable) {
        // Commands without a row, such as 10 or 36, fall through to the false at the end, and
        // `outside` is left unchanged.
        if (row.command != command)
            continue;
        // Set before the switch, because each case reads the number back while it rebuilds the
        // whole record.
        outside->nCommand = command == kCommandWithStopForm && param.byStop ? kStopFormOutside : row.outside;
        // With A 3, B 7 and C 0, command 0 gives {0, 4, 3, 0} and command 32 gives {4, 4, 4, 0}.
        switch (row.arrangement) {
        case Arrangement::SpeedAC:
            *outside = {outside->nCommand, speed, a, c};
            break;
        case Arrangement::SpeedSpeedC:
            *outside = {outside->nCommand, speed, speed, c};
            break;
        case Arrangement::BAC:
            *outside = {outside->nCommand, b, a, c};
            break;
        case Arrangement::ABC:
            *outside = {outside->nCommand, a, b, c};
            break;
        }
        return true;
    }
    return false;
}
