#pragma once

// ITU-T G.711 encoders of the talk audio: signed 16-bit little-endian mono samples in, one code
// byte per sample out. Each sample costs one look-up in a table built once from the standard's
// segment rules. Reentrant; they never fail.

// Encode input_length / 2 samples (an odd last byte is ignored) into output, write that count to
// *output_length and return 1. The samples need no alignment: capture buffers are plain bytes.
int EncodeALaw(const void* samples, unsigned char* output, int input_length, int* output_length);
int EncodeMuLaw(const void* samples, unsigned char* output, int input_length, int* output_length);

unsigned char EncodeALawSample(short sample);
unsigned char EncodeMuLawSample(short sample);
