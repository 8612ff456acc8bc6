#pragma once

#include <QtGlobal>

// True on the thread of the application object, and while there is none yet (early start-up,
// tests without one). Safe to call from any thread.
bool IsGuiThread();

// For functions that touch widgets or state only the GUI thread may change: a call from another
// thread fails in debug and sanitizer builds instead of in the field.
#define ASSERT_GUI_THREAD() Q_ASSERT_X(IsGuiThread(), Q_FUNC_INFO, "must run on the GUI thread")
