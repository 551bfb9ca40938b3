// The one Base64 encoder against RFC 4648's vectors and the texts its callers have always sent
// and stored.
#include "foundation/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The outputs the web log-in, the proxy log-in and the stored password hashes have always
// given, beside RFC 4648's own vectors.
TEST(Base64, GivesEveryCallersText) {
    std::string hash;
    for (int i = 0; i < 256; i += 4) hash += static_cast<char>(i);
    const struct {
        const char* name;
        std::string bytes;
        const char* text;
    } rows[] = {
        {"RFC 4648 empty", "", ""},
        {"RFC 4648 f", "f", "Zg=="},
        {"RFC 4648 fo", "fo", "Zm8="},
        {"RFC 4648 foo", "foo", "Zm9v"},
        {"RFC 4648 foob", "foob", "Zm9vYg=="},
        {"RFC 4648 fooba", "fooba", "Zm9vYmE="},
        {"RFC 4648 foobar", "foobar", "Zm9vYmFy"},
        {"web log-in", "alice-login:Alice-Secret-1", "YWxpY2UtbG9naW46QWxpY2UtU2VjcmV0LTE="},
        {"web log-in of the identifier service",
         "0123456789abcdef0123456789abcdef01234567:Acct-Pass-77",
         "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWYwMTIzNDU2NzpBY2N0LVBhc3MtNzc="},
        {"web log-in without user or password", ":", "Og=="},
        {"proxy log-in", "qmk:s3cret!", "cW1rOnMzY3JldCE="},
        {"proxy log-in of high bytes", std::string("\xff\xfe\xfd\x00\x80", 5), "//79AIA="},
        {"password salt",
         std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f", 16),
         "AAECAwQFBgcICQoLDA0ODw=="},
        {"password hash", hash,
         "AAQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSYnKCkqKywtLi8wMTIzNDU2Nzg5Ojs8PT4/"
         "A=="},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Base64_Text(row.bytes.data(), row.bytes.size()), row.text) << row.name;
        EXPECT_EQ(Base64_Length(row.bytes.size()), std::strlen(row.text)) << row.name;
        std::string out(std::strlen(row.text) + 1, '#');
        EXPECT_EQ(Base64_EncodeInto(out.data(), row.bytes.data(), row.bytes.size()),
                  std::strlen(row.text))
            << row.name;
        EXPECT_STREQ(out.c_str(), row.text) << row.name;
    }
}

// Inputs beyond one call of the library's encoder continue without a break or padding inside.
TEST(Base64, LongInputIsOneText) {
    const std::string zeros((3u << 20) + 3, '\0');
    EXPECT_EQ(Base64_Text(zeros.data(), zeros.size()), std::string(4 * ((1u << 20) + 1), 'A'));
    const std::string tail = zeros + "f";
    const std::string text = Base64_Text(tail.data(), tail.size());
    EXPECT_EQ(text.substr(text.size() - 8), "AAAAZg==");
}

}  // namespace
