#pragma once

// Sets how the heap keeps and gives back freed memory. With the C library's own adjustment the
// heap grew to keep whatever a large XML load freed, and a thread's arena kept the most it had
// ever held; here large blocks (XML loads, pictures, decoder tables) are mapped on their own and
// a heap or arena keeps at most a little freed memory at its top. Call first thing in main,
// before any thread starts.
void KeepFreedHeapMemory();

// Hands the heap's free memory back to the system, in every arena and below the heap top too: what
// a burst of work (an alarm flood, pop-up video) freed and the settings above keep. It walks every
// arena under its lock, so call it once a burst has drained, not on a hot path. Any thread.
void GiveBackFreedHeapMemory();
