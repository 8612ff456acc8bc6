#pragma once

#include <QString>

// The misbehaviour the stand-in plays, chosen by the VAULTIX3_FAULT environment value, so the
// client's controller can be tested against each way a real backup program can fail it.
enum class VaultixFault {
    None,
    Silent,   // reads commands, never answers
    Linger,   // answers the quit line with "recording" and keeps running
    Unknown,  // answers every command with a line outside the protocol
    Split,    // writes each answer in two parts, 300 ms apart
    TwoLines, // writes the opposite state's line and then the answer in one write
    Drop,     // closes the connection instead of answering
    Crash,    // aborts on the first command
    NotListening,
    Echo, // answers every command with its own line
};

// An unknown or empty value is None; the name is echoed to the journal by the caller.
VaultixFault FaultFromName(const QString& name);
