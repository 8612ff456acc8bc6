// Compiles nothing: its target only builds the precompiled Qt headers the libraries reuse.
