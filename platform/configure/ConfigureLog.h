#pragma once

#include <QString>

// When NY_CONFIGURE_LOG names a file, each exported call appends one line to it:
// "<function> <gui|other> <arguments>", the second word telling whether the GUI thread made it.
void ConfigureLogCall(const char* function, const QString& arguments = QString());
