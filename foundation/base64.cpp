/*
 * Encodes bytes through OpenSSL in chunks; the string form sizes a buffer, has the pointer form
 * fill it, then cuts off the NUL.
 */
#include "foundation/base64.h"

#include <openssl/evp.h>

#include <algorithm>

std::size_t Base64_Length(std::size_t count) {
    // For 4 bytes, (4 + 2) / 3 gives 2 groups, so 8 characters.
    return 4 * ((count + 2) / 3);
}

std::size_t Base64_EncodeInto(char* out, const void* bytes, std::size_t count) {
    // EVP_EncodeBlock counts in int: longer inputs go in whole groups of 3 bytes at a time.
    constexpr std::size_t kChunk = 3u << 20;
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::size_t length = 0;
    // With count 0 the loop never runs, and this is the only NUL written.
    out[0] = '\0';
    for (std::size_t done = 0; done < count; done += kChunk) {
        const std::size_t part = std::min(kChunk, count - done);
        // The next part overwrites this call's NUL, and only the last part can end in padding.
        length += static_cast<std::size_t>(EVP_EncodeBlock(
            reinterpret_cast<unsigned char*>(out + length), in + done, static_cast<int>(part)));
    }
    return length;
}

std::string Base64_Text(const void* bytes, std::size_t count) {
    std::string out(Base64_Length(count) + 1, '\0');
    out.resize(Base64_EncodeInto(out.data(), bytes, count));
    return out;
}
