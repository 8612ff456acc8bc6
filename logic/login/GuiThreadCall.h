#pragma once

#include <functional>

class CStopEvent;

// Runs a call on the thread of the application object (the GUI thread) through its event loop
// and waits for the result. Gives up with false when the stop event is set first, so a worker
// that the GUI thread is stopping never waits for the GUI thread; a call given up may still run
// later, so it must own everything it uses. Without an application object, or on the GUI
// thread itself, the call runs at once.
bool RunOnGuiThread(std::function<int()> call, CStopEvent& stop, int& result);
