// libcurl as the comm layer starts and configures it, shared by the socket layer's TLS
// connection and the web-API client.
#pragma once

#include <curl/curl.h>

// Sets up libcurl's global state once per process (later calls only answer); true when that
// succeeded. Its set-up is not safe while other threads use handles, hence once only.
bool CurlSetup_Start();

// The libcurl proxy kind of a SecureProxyType code: SOCKS5 lets the proxy resolve the host
// name, as the socket layer's own SOCKS5 handshake sends it; None and unknown codes count as
// HTTP.
curl_proxytype CurlSetup_ProxyKind(int secure_proxy_type);
