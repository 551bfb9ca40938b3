// The user-information document: the contact data and mailing-list choices that the user
// edited, posted to the status endpoint as one UTF-8 <person> XML document.
//
// Values are code page 1252 texts, cut to the status record's capacities (comm/news.h), then
// XML-escaped and converted to UTF-8 (every field and every list name). Every line ends with a
// line feed. The full form (request 2) has one line per field, name_first to zip; any other
// request the short form with name_first, name_last and mail only. Both end with
// " <mailinglists>", one line holding a "  <mailinglist name=\"N\" subscribed=\"true|false\"/>"
// per list with a name (in list order) followed by " </mailinglists>", and "</person>".
#pragma once

#include <array>
#include <string>

#include "comm/news.h"
#include "foundation/status.h"

// The values of the user dialogs (code page 1252).
struct UserInfo {
    std::string first_name, last_name, title, mail, phone, fax, addr1, addr2, city, state, zip;
    std::array<std::string, kNewsLists> list_names;
    std::array<bool, kNewsLists> list_subscribed{};
};

// The status person's fields, list names and flags (empty without status).
UserInfo UserInfo_FromStatus();

// The document of the form that request asks for (kPersonRequestFull: full, else short).
std::string UserInfo_BuildDocument(int request, const UserInfo& info);

// Posts the document: News_Request(0, "Sending user information...", document). Its result;
// the answer is read like any status answer, so it may update the status at once. On failure
// the caller shows "Could not save user information! (%s)" with Status_GetText of the result.
[[nodiscard]] StatusCode UserInfo_Post(const std::string& document);

// The introduction (HTML) that the "Update User..." command shows above the fields.
const char* UserInfo_DefaultIntro();
