// qmkdev news FILE: reads a saved status answer as the news service does and prints what it read.
#include <cstdio>
#include <string>

#include "comm/news.h"
#include "foundation/dates.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "tools/qmkdev/command.h"

namespace {

// Reads in binary, so line ends arrive as they are in the file. fread returns 0 both at the end
// and on an error, and ferror tells the two apart after the loop. On a read error out may already
// hold part of the file.
bool ReadAll(const std::string& path, std::string* out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Person fields are code page 1252: shown as UTF-8.
void Line(const char* name, const std::string& ansi) {
    std::printf("%s\t%s\n", name, Text_AnsiToUtf8(ansi.c_str()));
}

int News(const QmkdevArgs& args) {
    if (args.size() != 1) return Qmkdev_Fail("usage: news FILE");
    std::string body;
    if (!ReadAll(args[0], &body)) return Qmkdev_Fail("cannot read " + args[0]);
    if (Setting_Create() != 1) return Qmkdev_Fail("no memory for the settings");
    // A failing code does not end the run here: the status is still fetched and printed in full,
    // and only the exit code at the end turns to 1.
    const StatusCode rc = News_ReadAnswer(body);
    const NewsStatus s = News_GetStatus();
    std::printf("result\t%d\t%s\n", rc, Status_GetText(rc));
    std::printf("version\t%s\n", s.version.c_str());
    std::printf("request\t%d\n", s.request);
    Line("name_first", s.first_name);
    Line("name_last", s.last_name);
    Line("title", s.title);
    Line("mail", s.mail);
    Line("phone", s.phone);
    Line("fax", s.fax);
    Line("addr_1", s.addr1);
    Line("addr_2", s.addr2);
    Line("city", s.city);
    Line("state", s.state);
    Line("zip", s.zip);
    std::printf("lists\t%d\n", s.list_count);
    // Empty slots are skipped but i stays the slot number, so the numbers shown can have gaps. The
    // "lists" count above comes from the status and not from this loop.
    for (int i = 0; i < kNewsLists; ++i) {
        if (s.list_names[i].empty()) continue;
        std::printf("list\t%d\t%s\t%s\n", i, Text_AnsiToUtf8(s.list_names[i].c_str()),
                    s.list_subscribed[i] ? "true" : "false");
    }
    // Type 1 shows as critical and any other type as normal. The link and the text are printed as
    // they are stored, without the UTF-8 conversion that Line gives the person fields.
    for (const NewsYell& y : s.yells) {
        std::printf("yell\t%d\t%s\t%s\t%s\t%s\t%s\n", y.iden, y.type == 1 ? "critical" : "normal",
                    y.kill ? "kill" : "-", Date_Format(y.date, kDateIso).c_str(), y.href.c_str(),
                    y.text.c_str());
    }
    return rc == 0 ? 0 : 1;
}

const QmkdevRegistrar kNews("news",
                            "  news FILE                        read a saved status answer\n",
                            News);

}  // namespace
