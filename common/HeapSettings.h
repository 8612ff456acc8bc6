#pragma once

// Keeps freed heap memory in the process instead of handing it back to the system at once.
// Loading a large XML file allocates and frees megabytes; with the C library's defaults the
// heap top is given back after each load and every page of the next load faults in again,
// which costs more than the parsing itself (most of all on virtual machines). Large buffers
// (decoded pictures) still come from and go back to the system on their own. Call first thing
// in main, before any thread starts.
void KeepFreedHeapMemory();
