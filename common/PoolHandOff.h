#pragma once

// Work handed to another thread through Qt (a QThreadPool task, a queued call) crosses under Qt's
// own locks, which ThreadSanitizer cannot see into: Qt is not built for it. What the work reads is
// therefore also published through this lock, let go once it is written and taken before it is
// read, an order the sanitizer can see. The lock is held for no work. Any thread.
namespace PoolHandOff {

// After the handed-over data is written, before the work is queued.
void Publish();
// On the receiving thread, before the handed-over data is read.
void Take();

} // namespace PoolHandOff
