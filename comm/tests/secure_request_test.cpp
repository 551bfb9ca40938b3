// The secure web request's own secrets: the caller's texts wiped once copied, the request's
// copies once the exchange ends, whatever its result. Its callers' tests (tools host, page
// fetch, identifier service) see the same through their own roads.
#include "comm/secure_request.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(SecureRequest, CallersTextsAreWipedOnceCopiedAndTheCopiesOnceSent) {
    SecureRequestOptions options;
    options.detect_system_proxy = false;
    options.use_secure_proxy = false;
    // Port 1 of loopback: nothing listens, the exchange fails.
    SecureRequest request("http", "127.0.0.1:1", "/", options);
    std::string key = "key-1", user = "user-22", password = "password-333";
    request.SignWith(std::move(key));
    request.LogInAs(std::move(user), std::move(password));
    EXPECT_EQ(key, std::string(5, '\0'));
    EXPECT_EQ(user, std::string(7, '\0'));
    EXPECT_EQ(password, std::string(12, '\0'));
    auto texts = [&] {
        std::vector<std::string> out;
        for (std::string_view buffer : request.SecretBuffers()) out.emplace_back(buffer);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"key-1", "user-22", "password-333"}));
    EXPECT_EQ(request.Send(), -1);
    EXPECT_EQ(texts(), (std::vector<std::string>{std::string(5, '\0'), std::string(7, '\0'),
                                                 std::string(12, '\0')}));
}

// An empty key leaves the request unsigned: nothing to hold or wipe.
TEST(SecureRequest, EmptyKeyLeavesTheRequestUnsigned) {
    SecureRequestOptions options;
    options.detect_system_proxy = false;
    options.use_secure_proxy = false;
    SecureRequest request("http", "127.0.0.1:1", "/", options);
    request.SignWith(std::string());
    EXPECT_FALSE(request.Record().token_key.has_value());
    EXPECT_TRUE(request.SecretBuffers().empty());
}

}  // namespace
