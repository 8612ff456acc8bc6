#pragma once

// For the library's thread-local variables. It is loaded with dlopen, so by default every read
// of one goes through __tls_get_addr; initial-exec puts them in the static block glibc keeps
// for such libraries and makes a read a plain load. ThreadSanitizer's runtime also guesses the
// size of a dlopen'ed thread's block from the block's address and, when the address happens to
// fit its guess, resets a range of hundreds of terabytes and dies.
#define NETSDK_STATIC_TLS __attribute__((tls_model("initial-exec")))
