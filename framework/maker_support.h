// Where users reach the maker: the support telephone and e-mail address shown by the contact
// dialog and the licences page, and the maker's web pages the framework opens.
#pragma once

inline constexpr const char* kSupportPhone = "(800) 555-0100";
inline constexpr const char* kSupportMail = "support@qmksystems.example";
// The help page about the mailing lists of the user-information dialogs.
inline constexpr const char* kSubscriptionsPage =
    "https://www.qmksystems.example/help/mailing-lists.html";
// The maker's software page, opened by the upgrade button.
inline constexpr const char* kSoftwarePage = "https://www.qmksystems.example/software/";
