/*
 * Turns the contact data and mailing-list choices of a UserInfo into an XML document and posts it
 * through the news service. UserInfo_FromStatus fills the starting values from the last status,
 * UserInfo_BuildDocument writes the edited ones as text, and UserInfo_Post sends that text. The
 * steps share no state of their own, so the caller carries the UserInfo and the document from one
 * to the next.
 */
#include "comm/user_info.h"

#include <cstddef>

#include "foundation/log.h"

namespace {

// The value cut to the field's capacity, escaped and converted.
std::string Value(const std::string& text, std::size_t max) {
    // Cutting comes before escaping, so max counts characters of the user's text and an escape
    // such as &amp; is never cut in half.
    return News_XmlText(text.substr(0, max).c_str());
}

// Appends one line such as " <city>Boston</city>" to doc. The tag is written as it stands, so it
// must be a valid element name; an empty text still gives an element.
void FieldLine(std::string& doc, const char* tag, const std::string& text, std::size_t max) {
    doc += " <";
    doc += tag;
    doc += ">";
    doc += Value(text, max);
    doc += "</";
    doc += tag;
    doc += ">\n";
}

constexpr const char* kIntro =
    "<html><head><style>a { text-decoration: none; color: #c44; }</style></head><body "
    "leftmargin=\"16\" "
    "rightmargin=\"16\"><font face=\"sans-serif\" size=\"-1\"><p>By providing QMK Systems "
    "with your contact details, we can more easily get in touch &mdash; about software upgrades, "
    "data corrections, and other information to help you do your work. <strong>Your information "
    "will never be sold or used for marketing.</strong></p><p><span style=\"color: "
    "#c44;\"><strong>Entering "
    "this information is optional.</strong> Please abide by your company's personally-identifiable "
    "information or privacy policy before completing this form.</span> The data is encrypted "
    "when it is sent to QMK Systems, and can be updated (or removed) at any "
    "time.</p></font></body></html>";

}  // namespace

UserInfo UserInfo_FromStatus() {
    UserInfo info;
    // Without a status the texts stay empty and the subscription flags false.
    if (!News_HasStatus()) return info;
    // One copy serves all the fields, so they come from the same status.
    const NewsStatus status = News_GetStatus();
    info.first_name = status.first_name;
    info.last_name = status.last_name;
    info.title = status.title;
    info.mail = status.mail;
    info.phone = status.phone;
    info.fax = status.fax;
    info.addr1 = status.addr1;
    info.addr2 = status.addr2;
    info.city = status.city;
    info.state = status.state;
    info.zip = status.zip;
    info.list_names = status.list_names;
    info.list_subscribed = status.list_subscribed;
    return info;
}

std::string UserInfo_BuildDocument(int request, const UserInfo& info) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<person>\n";
    if (request == kPersonRequestFull) {
        FieldLine(doc, "name_first", info.first_name, kNewsFirstNameChars);
        FieldLine(doc, "name_last", info.last_name, kNewsLastNameChars);
        FieldLine(doc, "title", info.title, kNewsTitleChars);
        FieldLine(doc, "mail", info.mail, kNewsMailChars);
        FieldLine(doc, "phone", info.phone, kNewsPhoneChars);
        FieldLine(doc, "fax", info.fax, kNewsFaxChars);
        FieldLine(doc, "addr_1", info.addr1, kNewsAddrChars);
        FieldLine(doc, "addr_2", info.addr2, kNewsAddrChars);
        FieldLine(doc, "city", info.city, kNewsCityChars);
        FieldLine(doc, "state", info.state, kNewsStateChars);
        FieldLine(doc, "zip", info.zip, kNewsZipChars);
    } else {
        FieldLine(doc, "name_first", info.first_name, kNewsFirstNameChars);
        FieldLine(doc, "name_last", info.last_name, kNewsLastNameChars);
        FieldLine(doc, "mail", info.mail, kNewsMailChars);
    }
    doc += " <mailinglists>\n";
    for (std::size_t i = 0; i < info.list_names.size(); ++i) {
        // Unnamed slots are skipped, not closed up: index i must keep pairing a name with its own
        // flag.
        if (info.list_names[i].empty()) continue;
        doc += "  <mailinglist name=\"";
        doc += Value(info.list_names[i], kNewsListNameChars);
        doc += "\" subscribed=\"";
        doc += info.list_subscribed[i] ? "true" : "false";
        doc += "\"/>";
    }
    doc += " </mailinglists>\n</person>\n";
    return doc;
}

StatusCode UserInfo_Post(const std::string& document) {
    // The log gets the size alone, because the document holds personal contact data.
    Log_Write(3, "NEWS: Sending user information (%zu bytes)", document.size());
    return News_Request(0, "Sending user information...", document.c_str());
}

const char* UserInfo_DefaultIntro() {
    return kIntro;
}
