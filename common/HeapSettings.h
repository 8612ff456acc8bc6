#pragma once

// Has large blocks (XML loads, pictures, decoder tables) mapped on their own, and the heap and
// every thread's arena keep at most a little freed memory at their top, so what a burst of work
// freed goes back to the system. Call first thing in main, before any thread starts.
void LimitFreedHeapMemoryKept();

// Hands the heap's free memory back to the system: the free pages of every arena and the main
// heap's free top, what a burst of work (an alarm flood, pop-up video) freed. It walks every arena
// under its lock, so call it once a burst has drained, not on a hot path. Any thread.
void GiveBackFreedHeapMemory();
