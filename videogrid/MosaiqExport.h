#pragma once

#include <QtGlobal>

// Marks what libMosaiq.so exports: the grid class of its interface and nothing else. Everything
// else in the library is built with hidden visibility.
#if defined(MOSAIQ_LIBRARY)
#define MOSAIQ_EXPORT Q_DECL_EXPORT
#else
#define MOSAIQ_EXPORT Q_DECL_IMPORT
#endif
