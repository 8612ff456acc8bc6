// Compiles nothing: its target only builds the QtTest precompiled header the tests reuse.
