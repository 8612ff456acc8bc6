#pragma once

// Keeps freed heap memory in the process instead of handing it back to the system at once.
// Loading a large XML file allocates and frees megabytes; with the C library's defaults the
// heap top is given back after each load and every page of the next load faults in again,
// which costs more than the parsing itself (most of all on virtual machines). Large buffers
// (decoded pictures) still come from and go back to the system on their own. Call first thing
// in main, before any thread starts.
void KeepFreedHeapMemory();

// Hands the heap's free memory back to the system, in every arena and below the heap top too: what
// a burst of work (an alarm flood, pop-up video) freed and the settings above keep. It walks every
// arena under its lock, so call it once a burst has drained, not on a hot path. Any thread.
void GiveBackFreedHeapMemory();
