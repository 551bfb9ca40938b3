// System proxy discovery: which proxy the user's connection uses, stored as the secure proxy.
//
// The system answers through libproxy (proxy environment variables, desktop settings, PAC
// scripts and WPAD). The answer lands in section "Communication": "Internet Proxy Type
// (Secure)" ("None", "SOCKS4", "SOCKS5", "HTTP" or "HTTPS"), "... Host (Secure)", "... Port
// (Secure)" and, when the proxy names a user, "... User (Secure)" and "... Pass (Secure)", all
// through Setting_SetString (user overrides, saved with the user's settings file, mode 0600).
#pragma once

// Discovers the proxy for url and stores it (Setting_StoreSystemProxy). Nothing when
// Communication/"Internet Proxy Auto (Secure)" is false and force is 0, or when url is null or
// empty. Discovery may wait on the network (WPAD): call it on worker threads only.
void Setting_DetectSystemProxy(const char* url, int force);

// Stores the first proxy of a system proxy list: cut at the first ';' and then at the first
// blank, "scheme=" read as "scheme://", split by Http_SplitUrl. No proxy ("", "direct://") and
// a text that cannot be split set the type "None" only. Schemes: "socks4"/"socks4a" SOCKS4,
// "socks"/"socks5"/"socks5h" SOCKS5, "https" HTTPS, anything else HTTP.
void Setting_StoreSystemProxy(const char* proxy_text);
