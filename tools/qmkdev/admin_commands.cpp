// qmkdev admin: the administrator's editing runs from the shell, on one installation folder.
#include <cstdio>
#include <string>
#include <vector>

#include "admin/core/admin_app.h"
#include "admin/core/edit_cycles.h"
#include "admin/core/entr_files.h"
#include "admin/core/entr_records.h"
#include "admin/core/option_rows.h"
#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/settings.h"
#include "tools/qmkdev/command.h"

namespace {

// Serves both as the registered help and as the text of a usage error. Being constexpr, it is
// already set when kAdmin is constructed from it.
constexpr const char* kUsage =
    "  admin edit --program-folder DIR [--product N] STEP...\n"
    "                            one enterprise-file run; steps: install|NAME|ADMIN|CONTACT|DATA,\n"
    "                            group|ID|NAME, user|LOGIN|NAME|PASSWORD|GROUP, delete-group|ID,\n"
    "                            delete-user|LOGIN\n"
    "  admin list --program-folder DIR\n"
    "                            groups, then users with their group, as the file lists them\n"
    "  admin set --program-folder DIR --product N --level install|group=ID|user=LOGIN\n"
    "            SECTION|KEY|VALUE...\n"
    "                            the options run of that level with the values set\n"
    "  admin login --program-folder DIR LOGIN PASSWORD\n"
    "                            whether the password matches the user's stored one\n"
    "  admin sheet INDEX           the option sheet of an application index: pages, then the\n"
    "                            rows shown (id, section, key, price row top)\n";

// What the command line gave, before any verb has looked at it. The words keep their order, which
// matters for edit, where a later step sees the result of the earlier ones.
struct Options {
    std::string program_folder;
    long product = 0;
    std::string level;
    std::vector<std::string> words;  // steps, values or the login words
};

// Empty fields are kept, so the field count shows the shape of a step: "group|7|" gives "group",
// "7" and "". Even an empty text gives one field, which is why RunStep may read f[0] unchecked.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        // For the last field bar is npos; the length is then larger than what is left, and substr
        // stops at the end of the text.
        fields.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}

// Starts at 1 because args[0] is the verb. An option that stands last has no value, so it misses
// its own branch and is refused by the "--" test, as an unknown option is. The program folder is
// required, whatever the verb.
bool Parse(const QmkdevArgs& args, Options* options) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool has_value = i + 1 < args.size();
        if (word == "--program-folder" && has_value) {
            options->program_folder = args[++i];
        } else if (word == "--product" && has_value) {
            if (!Qmkdev_ParseLong(args[++i], &options->product)) return false;
        } else if (word == "--level" && has_value) {
            options->level = args[++i];
        } else if (word.rfind("--", 0) == 0) {
            return false;
        } else {
            options->words.push_back(word);
        }
    }
    return !options->program_folder.empty();
}

// Gives back the result of Qmkdev_Fail, so a caller can report and return in one statement.
int Refused(const char* what, StatusCode rc) {
    return Qmkdev_Fail(std::string(what) + ": " + Status_GetText(rc));
}

// One step of an edit run; false (with the reason printed) stops the run without saving.
bool RunStep(const std::string& step) {
    const std::vector<std::string> f = Split(step);
    // The pointers lead into f, so they hold only until this step returns.
    auto field = [&](size_t i) { return i < f.size() ? f[i].c_str() : ""; };
    const std::string& kind = f[0];
    StatusCode rc = kStatusOk;
    if (kind == "install" && f.size() == 5) {
        // The setters run one after another and stop at the first failure. The values set before
        // it stay in memory, but the false returned below keeps them from being saved.
        rc = Entr_SetInstallName(field(1));
        if (rc == kStatusOk) rc = Entr_SetAdminName(field(2));
        if (rc == kStatusOk) rc = Entr_SetContact(field(3));
        if (rc == kStatusOk) rc = Entr_SetDataPath(field(4));
    } else if (kind == "group" && f.size() == 3) {
        rc = Entr_SetGroup(field(1), field(2));
    } else if (kind == "user" && f.size() == 5) {
        rc = Entr_SetUserName(field(1), field(2));
        if (rc == kStatusOk) rc = Entr_SetUserPass(field(1), field(3));
        if (rc == kStatusOk) rc = Entr_SetUserGroup(field(1), field(4));
    } else if (kind == "delete-group" && f.size() == 2) {
        Admin_DeleteGroup(field(1));
    } else if (kind == "delete-user" && f.size() == 2) {
        Admin_DeleteUser(field(1));
    } else {
        Qmkdev_Fail("admin edit: unknown step \"" + step + "\"");
        return false;
    }
    if (rc != kStatusOk) Refused(("admin edit: step \"" + step + "\"").c_str(), rc);
    return rc == kStatusOk;
}

// The steps run inside the callback, between the load and the save of Admin_EditEnterprise.
// steps_ok tells a failed step from a failed load or save: the step has printed its own reason, so
// only the exit code 1 is left to give, while a failure of the run itself is reported here.
int Edit(const Options& options) {
    bool steps_ok = true;
    const StatusCode rc = Admin_EditEnterprise([&] {
        for (const std::string& step : options.words) {
            steps_ok = RunStep(step);
            if (!steps_ok) return false;
        }
        return true;
    });
    if (!steps_ok) return 1;
    return rc == kStatusOk ? 0 : Refused("admin edit", rc);
}

// The Entr calls read the enterprise file that Admin_LoadEnterpriseFile brought into memory, so
// they must stay between that call and Admin_EndEdit.
int List() {
    const StatusCode rc = Admin_LoadEnterpriseFile();
    if (rc != kStatusOk) return Refused("admin list", rc);
    for (const std::string& id : Entr_ListGroups(false)) {
        std::printf("group\t%s\t%s\n", id.c_str(), Entr_GetGroupName(id.c_str()).c_str());
    }
    for (const EntrUserRow& row : Entr_ListUserRows()) {
        std::printf("user\t%s\t%s\t%s\n", row.login.c_str(), row.name.c_str(),
                    row.group.empty() ? "[None]" : row.group.c_str());
    }
    Admin_EndEdit();
    return 0;
}

// Checks the shape of every value before anything is loaded, so a mistyped last value cannot leave
// the earlier ones stored. The same editor then serves all three levels.
int Set(const Options& options) {
    std::vector<std::vector<std::string>> values;
    for (const std::string& word : options.words) {
        values.push_back(Split(word));
        if (values.back().size() != 3) return Qmkdev_Fail("admin set: SECTION|KEY|VALUE expected");
    }
    bool stored = true;
    // Captures by reference, so it may run only while Set is active. After the first value that
    // fails, the && skips the remaining ones, and the false result tells the options run that the
    // edit failed.
    const AdminEditor editor = [&] {
        for (const auto& v : values) {
            stored = stored && Setting_SetString(v[0].c_str(), v[1].c_str(), v[2].c_str());
        }
        return stored;
    };
    const int index = static_cast<int>(options.product);
    if (!Admin_ApplicationName(index)) return Qmkdev_Fail("admin set: --product must be 0 to 3");
    StatusCode rc = kStatusOk;
    const std::string& level = options.level;
    if (level == "install") {
        rc = Admin_EditApplOptions(index, editor);
    } else if (level.rfind("group=", 0) == 0 || level.rfind("user=", 0) == 0) {
        // The branch lets in only "group=" and "user=", so the first letter is enough to tell them
        // apart. The id is all that follows the first equals sign: "user=a=b" names the user
        // "a=b".
        const bool group = level[0] == 'g';
        const std::string id = level.substr(level.find('=') + 1);
        rc = Admin_LoadEnterpriseFile();
        if (rc != kStatusOk) return Refused("admin set", rc);
        // An unknown id is reported here by name, before an options run starts for it. The file is
        // loaded by now, so this way out needs Admin_EndEdit too.
        if ((group ? Entr_GroupExists(id.c_str()) : Entr_UserExists(id.c_str())) != kStatusOk) {
            Admin_EndEdit();
            return Qmkdev_Fail("admin set: no " + std::string(group ? "group " : "user ") + id);
        }
        // The user's group is written again as it stands.
        const std::string user_group = group ? "" : Entr_GetUserValue(id.c_str(), "Group");
        rc = group ? Admin_EditGroupOptions(index, id.c_str(), editor)
                   : Admin_EditUserOptions(index, id.c_str(), user_group.c_str(), editor);
        // The options run saved the enterprise file first; nothing changed it since.
        Admin_EndEdit();
    } else {
        return Qmkdev_Fail("admin set: --level install|group=ID|user=LOGIN");
    }
    // Tested before rc, because a value that could not be stored also makes the editor return
    // false, and this message names the cause more closely.
    if (!stored) return Qmkdev_Fail("admin set: a value could not be stored");
    return rc == kStatusOk ? 0 : Refused("admin set", rc);
}

// Loads the file with Entr_LoadFile and not through the admin editing calls, so it is closed with
// Entr_Shutdown, before the result is printed. Each status other than kStatusOk counts as no
// match, whatever its reason.
int Login(const Options& options) {
    if (options.words.size() != 2) return Qmkdev_Fail("admin login: LOGIN PASSWORD expected");
    const StatusCode rc = Entr_LoadFile();
    if (rc != kStatusOk) return Refused("admin login", rc);
    const bool match =
        Entr_CheckPassword(options.words[0].c_str(), options.words[1].c_str()) == kStatusOk;
    (void)Entr_Shutdown();
    if (!match) return Qmkdev_Fail("admin login: no match");
    std::printf("match\n");
    return 0;
}

// Takes the raw arguments because it works without an installation folder, which Parse would
// insist on.
int Sheet(const QmkdevArgs& args) {
    long index = -1;
    if (args.size() != 2 || !Qmkdev_ParseLong(args[1], &index))
        return Qmkdev_Fail("admin sheet: INDEX expected");
    // Compared while still a long, so a huge number is refused here and not cut down to a valid
    // int.
    if (index < 0 || index >= kAdminApplicationCount)
        return Qmkdev_Fail("admin sheet: INDEX must be 0 to 3");
    std::fputs(Admin_DescribeSheet(static_cast<int>(index)).c_str(), stdout);
    return 0;
}

// The program folder and the application are set before a verb runs, since the verbs work on that
// shared state. A set without --level matches no branch and ends at the usage text.
int AdminCommand(const QmkdevArgs& args) {
    if (!args.empty() && args[0] == "sheet") return Sheet(args);
    Options options;
    if (args.empty() || !Parse(args, &options))
        return Qmkdev_Fail("usage:\n" + std::string(kUsage));
    Appl_SetProgramFolder(options.program_folder.c_str());
    // The other verbs take application 0, so a --product given to list or login is parsed but has
    // no effect.
    const long product = args[0] == "set" || args[0] == "edit" ? options.product : 0;
    if (Admin_SetApplication(static_cast<int>(product)) != kStatusOk)
        return Qmkdev_Fail("admin: --product must be 0 to 3");
    if (args[0] == "edit") return Edit(options);
    if (args[0] == "list") return List();
    if (args[0] == "set" && !options.level.empty()) return Set(options);
    if (args[0] == "login") return Login(options);
    return Qmkdev_Fail("usage:\n" + std::string(kUsage));
}

// Constructing this object registers the command; nothing else here refers to AdminCommand.
const QmkdevRegistrar kAdmin("admin", kUsage, AdminCommand);

}  // namespace
