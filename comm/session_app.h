// What the session needs of the application framework's Qt-free core: the progress levels of
// the busy window, the program's names and folder, the logged-in enterprise user, the
// communication choices and the system proxy. The session reaches them only through here.
#pragma once

#include <string>

namespace talk_app {

void SetCaption(const char* caption);   // the busy window's caption
void PushProgress(const char* text);    // opens a progress level (enclosing percent)
void UpdateProgress(const char* text);  // the innermost level's text, percent unchanged
void PopProgress();                     // closes the innermost level

std::string ShortName();       // the product word
std::string Version();         // version text 0
std::string EnterpriseUser();  // the logged-in enterprise user's id; empty when none
const char* ProgramFolder();   // the program's folder; null when unknown

int CommMethod();        // "Communication"/"Method": 0 Internet, 1 Modem
int ClassicProxyType();  // "Communication"/"Internet Proxy Type" as a ProxyType code

struct SecureProxy {
    int type = 0;
    const char* host = nullptr;
    const char* port = nullptr;
    const char* user = nullptr;  // null: none (the system's log-on)
    const char* password = nullptr;
};
SecureProxy GetSecureProxy();  // the secure proxy settings through their getters

// Lets the system's proxy configuration update the secure proxy settings for url (unless the
// user turned the automatic detection off).
void DetectSystemProxy(const char* url);

}  // namespace talk_app
