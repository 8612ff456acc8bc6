#pragma once

class QProcess;

// Has no descriptor of this process but the standard three reach the program the process object
// starts: a lock the client holds (the run command's successor lock, say) or a file or socket it
// has open would otherwise stay held by a program that outlives it. Set before start; the thread
// that owns the process object.
void KeepDescriptorsFromChild(QProcess& process);
