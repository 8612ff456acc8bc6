#include "CorvNonce.h"

#include <openssl/rand.h>

namespace corv {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned kAlphabetSize = 62;
// The largest multiple of 62 that fits a byte: drawing below it keeps every character equally likely.
constexpr unsigned kUnbiasedLimit = 248;
constexpr int kMaxLength = 127;
} // namespace

std::string MakeNonce(int n)
{
    std::string nonce;
    if (n <= 0 || n > kMaxLength)
        return nonce;
    nonce.reserve(size_t(n));
    unsigned char draw[64] = {};
    while (int(nonce.size()) < n) {
        if (RAND_bytes(draw, sizeof draw) != 1)
            return std::string();
        for (unsigned char byte : draw) {
            if (byte < kUnbiasedLimit && int(nonce.size()) < n)
                nonce.push_back(kAlphabet[byte % kAlphabetSize]);
        }
    }
    return nonce;
}

} // namespace corv
