#pragma once

#include <QStringList>

namespace AudioServerStreams {

// The sound server's streams of this process ("source-output #12", "sink-input #7"); other
// test programs may use the same server meanwhile. Empty without pactl or a server.
QStringList OfThisProcess();

} // namespace AudioServerStreams
