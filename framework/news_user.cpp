/*
 * Lets the user edit the contact data held in the status and posts the result. News_UpdateUser
 * converts the status data into the dialogs' form, runs one of two dialogs on it and, once
 * confirmed, converts it back, builds a document and posts that. The two converters mirror each
 * other, so a field added to one must be added to the other or edits to it are lost.
 */
#include "framework/news_user.h"

#include "comm/news.h"
#include "comm/user_info.h"
#include "foundation/log.h"
#include "foundation/status.h"
#include "framework/interaction.h"

UserContact NewsUser_ToContact(const UserInfo& info) {
    UserContact c;
    c.first_name = info.first_name;
    c.last_name = info.last_name;
    c.title = info.title;
    c.mail = info.mail;
    c.phone = info.phone;
    c.fax = info.fax;
    c.addr1 = info.addr1;
    c.addr2 = info.addr2;
    c.city = info.city;
    c.state = info.state;
    c.zip = info.zip;
    for (int i = 0; i < kNewsLists; ++i) c.subscribed[i] = info.list_subscribed[i] ? 1 : 0;
    return c;
}

void NewsUser_FromContact(const UserContact& c, UserInfo* info) {
    info->first_name = c.first_name;
    info->last_name = c.last_name;
    info->title = c.title;
    info->mail = c.mail;
    info->phone = c.phone;
    info->fax = c.fax;
    info->addr1 = c.addr1;
    info->addr2 = c.addr2;
    info->city = c.city;
    info->state = c.state;
    info->zip = c.zip;
    // Any nonzero value counts as subscribed, while the way out writes just 1 or 0.
    for (int i = 0; i < kNewsLists; ++i) info->list_subscribed[i] = c.subscribed[i] != 0;
}

void News_UpdateUser(int request, const char* intro_html) {
    UserInfo info = UserInfo_FromStatus();
    UserContact contact = NewsUser_ToContact(info);
    UserListNames names;
    for (int i = 0; i < kNewsLists; ++i) names[i] = info.list_names[i];
    const int rc = request == kPersonRequestFull ? CUser().Run(&contact, intro_html, names)
                                                 : CUserMail().Run(&contact, intro_html, names);
    // Any result but 0 ends the step before info is changed or sent.
    if (rc != 0) return;
    // Written over the info read at the start, so what the dialogs do not carry, such as the list
    // names, keeps its status value.
    NewsUser_FromContact(contact, &info);
    const std::string document = UserInfo_BuildDocument(request, info);
    const StatusCode posted = UserInfo_Post(document);
    if (posted == kStatusOk) return;
    Log_Write(3, "NEWS: User information not saved (%d)", posted);
    CInteraction().Error("Could not save user information! (%s)", Status_GetText(posted));
}
