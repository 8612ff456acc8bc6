#pragma once

#include <QString>

// Four decimal numbers 0-255 of one to three digits, separated by dots, nothing else.
bool IsDottedIpv4(const QString& text);
