/*
 * Turns a password into a self-describing text with a random salt, and checks a typed password
 * against such a text or an older clear one. Hashing and checking share one derivation, so a
 * change to its digest makes stored hashes stop matching. A check looks at the prefix, splits the
 * text into count, salt and hash, derives again with that count and salt, and compares the
 * results.
 */
#include "foundation/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/base64.h"

namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha512$";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 64;
// Bounds a stored count so that a tampered file cannot make one check run for hours.
constexpr long kMaxIterations = 10000000;

// Decodes standard Base64 with padding; false for anything else.
bool FromBase64(std::string_view text, std::vector<unsigned char>* out) {
    // EVP_DecodeBlock works on groups of four characters, so other lengths are refused before it
    // runs.
    if (text.empty() || text.size() % 4 != 0) return false;
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 1);
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return false;
    size_t length = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (text.back() == '=') --length;
    // A 16-byte salt is 24 characters ending in "==": 18 bytes come back, and the two steps leave
    // 16.
    if (text.size() >= 2 && text[text.size() - 2] == '=') --length;
    bytes.resize(length);
    *out = std::move(bytes);
    return true;
}

bool Derive(const char* password, const unsigned char* salt, size_t salt_length, long iterations,
            unsigned char* out, size_t out_length) {
    return PKCS5_PBKDF2_HMAC(password, static_cast<int>(std::strlen(password)), salt,
                             static_cast<int>(salt_length), static_cast<int>(iterations),
                             EVP_sha512(), static_cast<int>(out_length), out) == 1;
}

struct ParsedHash {
    long iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
};

// The caller must have seen the prefix through Password_IsHashed, because remove_prefix on a
// shorter view is undefined. When the result is false, *parsed may be partly filled.
bool Parse(std::string_view stored, ParsedHash* parsed) {
    stored.remove_prefix(kPrefix.size());
    const size_t first = stored.find('$');
    if (first == std::string_view::npos) return false;
    const size_t second = stored.find('$', first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view count = stored.substr(0, first);
    const auto [end, ec] =
        std::from_chars(count.data(), count.data() + count.size(), parsed->iterations);
    // The number must fill the whole field: "1000x" is refused although from_chars reads 1000 from
    // it.
    if (ec != std::errc() || end != count.data() + count.size()) return false;
    if (parsed->iterations < 1 || parsed->iterations > kMaxIterations) return false;
    if (!FromBase64(stored.substr(first + 1, second - first - 1), &parsed->salt)) return false;
    if (!FromBase64(stored.substr(second + 1), &parsed->hash)) return false;
    // A shorter hash would let more passwords match: only the full length counts.
    return parsed->salt.size() >= 8 && parsed->hash.size() == kHashBytes;
}

}  // namespace

std::string Password_Hash(const char* password, int iterations) {
    // Counts above kMaxIterations are refused here too, since Parse would reject the stored text
    // and the password could never match.
    if (!password || !*password || iterations < 1 || iterations > kMaxIterations) return {};
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) return {};
    if (!Derive(password, salt, sizeof salt, iterations, hash, sizeof hash)) return {};
    std::string out(kPrefix);
    out += std::to_string(iterations);
    out += '$';
    out += Base64_Text(salt, sizeof salt);
    out += '$';
    out += Base64_Text(hash, sizeof hash);
    OPENSSL_cleanse(hash, sizeof hash);
    return out;
}

int Password_IsHashed(const char* stored) {
    // substr clamps to the text's length, so a text shorter than the prefix simply compares
    // unequal.
    return stored && std::string_view(stored).substr(0, kPrefix.size()) == kPrefix ? 1 : 0;
}

int Password_Matches(const char* stored, const char* typed) {
    if (!stored) stored = "";
    if (!typed) typed = "";
    if (Password_IsHashed(stored)) {
        ParsedHash parsed;
        // A prefixed text that fails to parse must end here: falling through to the clear
        // comparison would let the stored text itself match as a password.
        if (!Parse(stored, &parsed)) return 0;
        std::vector<unsigned char> derived(parsed.hash.size());
        if (!Derive(typed, parsed.salt.data(), parsed.salt.size(), parsed.iterations,
                    derived.data(), derived.size())) {
            return 0;
        }
        const int same = CRYPTO_memcmp(derived.data(), parsed.hash.data(), derived.size()) == 0;
        OPENSSL_cleanse(derived.data(), derived.size());
        return same;
    }
    // Old clear value: compare digests so that neither the length nor the first differing byte
    // shows in the time taken.
    unsigned char a[SHA256_DIGEST_LENGTH];
    unsigned char b[SHA256_DIGEST_LENGTH];
    // Hashing brings both texts to 32 bytes, the equal lengths that CRYPTO_memcmp needs.
    SHA256(reinterpret_cast<const unsigned char*>(stored), std::strlen(stored), a);
    SHA256(reinterpret_cast<const unsigned char*>(typed), std::strlen(typed), b);
    const int same = CRYPTO_memcmp(a, b, sizeof a) == 0;
    OPENSSL_cleanse(b, sizeof b);
    return same;
}
