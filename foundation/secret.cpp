/*
 * Encrypts single settings values with a key kept in a file of the user, and turns them into text
 * an INI file can hold. Protecting runs LoadKey, Seal and ToHex; revealing runs FromHex, LoadKey
 * and Open, and does not create a key. The key is loaded anew for each operation into a KeyGuard
 * and is not cached. The two Setting functions connect this to the settings layers.
 */
#include "foundation/secret.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/settings.h"
#include "platform/core/folders.h"

namespace {

// ReadKey accepts only a file of exactly this size, so another value here would make it refuse
// existing key files.
constexpr size_t kKeyBytes = 32;
// 12 bytes is the nonce length GCM uses by default in OpenSSL, which is why no call sets it.
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

using Key = std::array<unsigned char, kKeyBytes>;

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Wipes the key from memory whatever way the caller leaves.
struct KeyGuard {
    Key key{};
    // OPENSSL_cleanse is used because an optimizer may drop a plain memset on memory that is about
    // to go away.
    ~KeyGuard() { OPENSSL_cleanse(key.data(), key.size()); }
};

bool ReadKey(const std::string& path, Key* key) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; O_CLOEXEC
    // keeps the descriptor out of programs started by exec.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // The checks use the open descriptor and not the path, so the file examined is the one read.
    // The mask 077 covers group and others: mode 0600 gives 0 and passes, 0640 gives 040 and is
    // refused.
    struct stat st {};
    // A key file others could read or that belongs to someone else is not the user's key.
    const bool own = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                     (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(kKeyBytes);
    // The key is read only after the checks pass, and a short read counts as failure.
    const bool ok = own && read(fd, key->data(), kKeyBytes) == static_cast<ssize_t>(kKeyBytes);
    close(fd);
    return ok;
}

// Makes the key file: written whole under a temporary name, then linked into place, so two
// programs starting at once agree on one key (the loser reads the winner's).
bool MakeKey(const std::string& path, Key* key) {
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!Path_MakeFolders(folder.c_str())) return false;
    if (RAND_bytes(key->data(), static_cast<int>(key->size())) != 1) return false;
    // The process id keeps the temporary names of two programs apart; O_EXCL makes the open fail
    // if the name is already there.
    const std::string temp = path + ".new." + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The bytes must be complete and flushed before the link gives the file its final name, so a
    // reader cannot meet a half-written key.
    const bool written =
        write(fd, key->data(), kKeyBytes) == static_cast<ssize_t>(kKeyBytes) && fsync(fd) == 0;
    close(fd);
    // link fails when the target exists, whereas rename would replace it. That failure is what
    // leaves a single winner.
    const bool linked = written && link(temp.c_str(), path.c_str()) == 0;
    // Removes only the temporary name; after a successful link the file lives on under its final
    // one.
    unlink(temp.c_str());
    if (linked) return true;
    // Replaces the random bytes in *key with the key of the program that linked first; if no
    // usable file is there, the result is false.
    return ReadKey(path, key);
}

bool LoadKey(bool make, Key* key) {
    const std::string path = Secret_KeyPath();
    if (path.empty()) return false;
    if (ReadKey(path, key)) return true;
    // A file that exists but was refused by ReadKey is not replaced, because values sealed with
    // its key could then no longer be opened.
    return make && access(path.c_str(), F_OK) != 0 && MakeKey(path, key);
}

std::string ToHex(const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // The high half comes first: 0xa7 gives "a7".
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

bool FromHex(std::string_view text, std::vector<unsigned char>* out) {
    if (text.size() % 2 != 0) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        // Capital digits are refused, as ToHex writes small ones. "7f" decodes to 7 * 16 + 15 =
        // 127.
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out->push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

bool Seal(const Key& key, const std::string& plain, std::vector<unsigned char>* sealed) {
    // One buffer holds nonce, cipher text and tag in this order. GCM adds no padding, so a 5-byte
    // text takes 12 + 5 + 16 = 33 bytes, or 66 hex digits.
    std::vector<unsigned char> out(kNonceBytes + plain.size() + kTagBytes);
    // GCM loses its protection when a nonce repeats under the same key, so each value draws a new
    // one.
    if (RAND_bytes(out.data(), static_cast<int>(kNonceBytes)) != 1) return false;
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int final_length = 0;
    // The order is fixed: the tag can be fetched only after EVP_EncryptFinal_ex has finished the
    // text.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) &&
        EVP_EncryptUpdate(ctx.get(), out.data() + kNonceBytes, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) &&
        EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceBytes + length, &final_length) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                            out.data() + kNonceBytes + plain.size());
    if (ok) *sealed = std::move(out);
    return ok;
}

bool Open(const Key& key, const std::vector<unsigned char>& sealed, std::string* plain) {
    // At least 28 bytes are needed; without this test the unsigned subtraction below would wrap to
    // a huge count.
    if (sealed.size() < kNonceBytes + kTagBytes) return false;
    const size_t count = sealed.size() - kNonceBytes - kTagBytes;
    std::string out(count, '\0');
    std::array<unsigned char, kTagBytes> tag{};
    std::memcpy(tag.data(), sealed.data() + kNonceBytes + count, kTagBytes);
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int final_length = 0;
    // The expected tag has to be set before EVP_DecryptFinal_ex, which compares it and fails for a
    // wrong key or altered bytes.
    const bool ok =
        ctx &&
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                          sealed.data() + kNonceBytes, static_cast<int>(count)) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes),
                            tag.data()) &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length,
                            &final_length) == 1;
    // EVP_DecryptUpdate delivers text before the tag has been checked, so the caller gets it only
    // after the final step succeeds; otherwise it is wiped.
    if (ok)
        *plain = std::move(out);
    else
        OPENSSL_cleanse(out.data(), out.size());
    return ok;
}

}  // namespace

std::string Secret_KeyPath() {
    const std::string config = plat::ConfigFolder();
    if (config.empty()) return {};
    return config + "/QMK Systems/secret.key";
}

std::string Secret_Protect(const std::string& plain) {
    if (plain.empty()) return {};
    KeyGuard guard;
    std::vector<unsigned char> sealed;
    if (!LoadKey(true, &guard.key)) {
        Log_Write(1, "SECRET: No key file at %s", Secret_KeyPath().c_str());
        return {};
    }
    if (!Seal(guard.key, plain, &sealed)) {
        Log_Write(1, "SECRET: Could not seal a value");
        return {};
    }
    return kSecretPrefix + ToHex(sealed.data(), sealed.size());
}

int Secret_Reveal(const std::string& stored, std::string* plain) {
    plain->clear();
    const std::string_view prefix = kSecretPrefix;
    // A text shorter than the prefix compares as different and is handed back as a plain value.
    if (stored.compare(0, prefix.size(), prefix) != 0) {
        *plain = stored;
        return 1;
    }
    std::vector<unsigned char> sealed;
    KeyGuard guard;
    if (!FromHex(std::string_view(stored).substr(prefix.size()), &sealed)) return 0;
    // No key is made here: a new one could not open a value sealed earlier.
    if (!LoadKey(false, &guard.key)) return 0;
    return Open(guard.key, sealed, plain) ? 1 : 0;
}

std::string Setting_GetSecret(const char* section, const char* key) {
    const char* stored = Setting_GetString(section, key);
    if (!stored) return {};
    std::string plain;
    if (!Secret_Reveal(stored, &plain))
        Log_Write(1, "SECRET: Could not open the value of %s/%s", section ? section : "",
                  key ? key : "");
    return plain;
}

int Setting_SetSecret(const char* section, const char* key, const char* plain) {
    const std::string text = plain ? plain : "";
    // Handled apart because Secret_Protect answers an empty text with an empty result. Below, an
    // empty result therefore means failure alone.
    if (text.empty()) return Setting_SetString(section, key, "");
    const std::string sealed = Secret_Protect(text);
    if (sealed.empty()) return 0;
    return Setting_SetString(section, key, sealed.c_str());
}
