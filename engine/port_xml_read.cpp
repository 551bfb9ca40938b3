// Reading the XML portfolio file: Expat through the path-state helpers, one callback per element
// start and end, the version rules applied while reading.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/lots.h"
#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "engine/report_types.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/xml_path.h"
#include "platform/core/files.h"

namespace {

// A file whose version compares above this is refused in Port_ReadXml and the portfolio is
// cleared: "1.19" is turned away, while "1.18" itself loads. Raising it promises that the rules
// below know the newer layout.
constexpr const char* kNewestVersion = "1.18";
// Longest version text kept. SetVersion cuts a longer one to this length before it is compared
// with anything.
constexpr std::size_t kVersionMax = 15;

// The array reference lets the compiler supply the field's real size, so a caller cannot pass a
// wrong one. A null source becomes an empty text.
template <std::size_t N>
void CopyText(char (&dest)[N], const char* source) {
    Str_Copy(dest, source ? source : "", N);
}

// A UTF-8 text of the file in the portfolio's code page, cut to the field.
template <std::size_t N>
void CopyAnsi(char (&dest)[N], const char* utf8) {
    CopyText(dest, Text_Utf8ToAnsi(utf8 ? utf8 : ""));
}

// CopyAnsi, true when the field holds the text as the file has it: not cut, and every character
// in the code page.
template <std::size_t N>
bool KeptAnsi(char (&dest)[N], const char* utf8) {
    // Two things can be lost here. The size test must leave one byte for the terminator, so a
    // field of 65 bytes keeps at most 64. Converting the result back to UTF-8 and comparing it
    // with the source finds characters that the code page could not hold, even where the length
    // fits.
    const std::string text = utf8 ? utf8 : "";
    const std::string ansi = Text_Utf8ToAnsi(text.c_str());
    CopyText(dest, ansi.c_str());
    return ansi.size() < N && text == Text_AnsiToUtf8(ansi.c_str());
}

// An absent text, or one that does not begin with a number, gives 0, so a caller cannot tell those
// from a written "0". Callers that need another default pass it to Port_XmlAttr.
int Int(const char* text) {
    return text ? std::atoi(text) : 0;
}

// Reads the leading number and ignores what follows it. Absent or unreadable text gives 0.0, the
// same as a written zero.
double Real(const char* text) {
    return text ? std::strtod(text, nullptr) : 0.0;
}

// A number kept as text (shares, the IRS amounts, the gift basis): true when the field's text,
// cut or not, reads as the number the file has ("1000.00000000" may lose its zeros).
template <std::size_t N>
bool KeptNumber(char (&dest)[N], const char* utf8) {
    // When the text was cut, the two values decide. In a field of 10 bytes "1000.00000000" becomes
    // "1000.0000", which still reads as 1000 and counts as kept. "1000.12345678" becomes
    // "1000.1234", a different number, and is reported.
    if (KeptAnsi(dest, utf8)) return true;
    return Real(dest) == Real(utf8);
}

// An absent attribute gives 0, the value that the rest of the reader treats as no date.
DateSerial Date(const char* text) {
    return text ? Date_Parse(text, kDateYyyymmdd) : 0;
}

// The order matters: ActionKind adds the index in this table to kActionSpinOff, so the entries
// must stand in the order of the action kinds that begin there.
const char* const kHeldVia[] = {"Held, via Spin-Off", "Held, via Merger", "Held, via Name Change",
                                "Held, via Transfer In", "Held, via Exchange"};

// Turns the written action name into its kind by exact, case-sensitive comparison. A missing or
// unknown name falls back to kActionHeld, so the action is still read.
int ActionKind(const char* name) {
    if (!name) return kActionHeld;
    for (int kind = 0; kind < kPortActionKinds; ++kind) {
        if (std::strcmp(name, Port_ActionName(kind, 1)) == 0) return kind;
    }
    // The second set of names maps by position. "Held, via Merger" has index 1 and gives
    // kActionSpinOff + 1.
    for (int i = 0; i < 5; ++i) {
        if (std::strcmp(name, kHeldVia[i]) == 0) return kActionSpinOff + i;
    }
    return kActionHeld;
}

// All that must survive from one Expat callback to the next. OnStart opens the lot, security,
// dated record, action or rate here, and OnEnd fills it and hands it to the portfolio. The lot and
// the two Qsip records belong to the reader until a list has accepted them. The portfolio and the
// action list are borrowed.
struct Reader {
    Portfolio* p = nullptr;
    bool have_root = false;
    std::string version = "[unknown]";
    // The slots follow the order of kNames in OnStart, and Port_ReadXml hands slots 1 to 6 to the
    // file info in the same order, so the three must change together.
    std::optional<std::string> root[7];  // version, application, company, address, phone, href,
                                         // mail
    bool from_1_7 = false, from_1_10 = false, from_1_13 = false, from_1_15 = false,
         from_1_18 = false, exactly_1_0 = false, exactly_1_1 = false, each_acc = false;
    // Name of the application element now open, empty outside one. Under tests it, so that
    // elements meant for one program are not applied when they stand under another.
    char app_name[65] = "";
    PortLot* lot = nullptr;
    PortAction action{};
    // The record of the open security element itself. It stays open while its dated records are
    // read, because they take their identifier and the security type from it.
    Qsip* undated = nullptr;
    // The record of the open data element, one date of the security.
    Qsip* dated = nullptr;
    // The currency is set by the currency element and kept, while each rate child fills in its own
    // date and rate and stores the result.
    CurrRate rate{};
    // Points into the open lot, at the list that takes the actions of the open inventory. Null
    // means that the actions are parsed but not stored.
    List* actions = nullptr;
    // This and default_country are taken from the open security's currency attribute, for the
    // early versions whose dated records get these values from the security.
    int default_currency = 0;
    int default_country = 0;
    // The inventories of the open lot already read: a repeated one is ignored, never merged.
    const LotInventory* inventories_read[4] = {};
    // The texts not kept as the file has them (Port_ReadCuts), and those of the open lot.
    std::vector<std::string> cuts;
    // Kept apart from cuts until the lot ends, because the line for the lot begins with its number
    // and that is read in EndLot.
    std::vector<std::string> lot_cuts;
    // The open inventory's name in those notes: " (Alternate Date)", "" for the date of death.
    std::string inventory_suffix;

    // Notes a field of the open lot that was not kept.
    void CutLot(bool kept, std::string field) {
        // A field name is noted once for the lot, so several cut actions of one inventory do not
        // repeat "Action Identifier".
        if (!kept && std::find(lot_cuts.begin(), lot_cuts.end(), field) == lot_cuts.end())
            lot_cuts.push_back(std::move(field));
    }
    // Notes a field outside the lots that was not kept: "Portfolio: Name".
    void Cut(bool kept, const std::string& owner, const char* field) {
        if (kept) return;
        const std::string line = owner + ": " + field;
        if (std::find(cuts.begin(), cuts.end(), line) == cuts.end()) cuts.push_back(line);
    }
    // The open security as its notes name it.
    std::string SecurityOwner() const {
        return std::string("Security ") + (undated ? undated->identifier : "");
    }

    // Releases what is still open when parsing stops in the middle of an element. A record that a
    // list accepted has had its pointer set to null here, so it is not freed a second time.
    ~Reader() {
        (void)Lot_Destroy(&lot);
        if (undated) (void)Qsip_Free(&undated);
        if (dated) (void)Qsip_Free(&dated);
    }

    // Sets the flags that steer the rest of the read, so it must run at the root's start, before
    // any other element is handled. The comparison goes through Str_CompareVersion because plain
    // text order would put "1.10" before "1.7".
    void SetVersion(const char* text) {
        std::string v = text ? text : "[unknown]";
        if (v.size() > kVersionMax) v.resize(kVersionMax);
        version = v;
        const char* c = version.c_str();
        from_1_7 = Str_CompareVersion(c, "1.7") >= 0;
        from_1_10 = Str_CompareVersion(c, "1.10") >= 0;
        from_1_13 = Str_CompareVersion(c, "1.13") >= 0;
        from_1_15 = Str_CompareVersion(c, "1.15") >= 0;
        from_1_18 = Str_CompareVersion(c, "1.18") >= 0;
        // Needs a version that was really written, so a file without one is not given the rules of
        // "1.0" or "1.1".
        exactly_1_0 = text && Str_CompareVersion(c, "1.0") == 0;
        exactly_1_1 = text && Str_CompareVersion(c, "1.1") == 0;
    }
    bool Under(const char* program) const { return std::strcmp(app_name, program) == 0; }
};

// The override fields of an inventory or an action; is_action: the action's variant of the
// rules before "1.7" and "1.13".
void ReadOverride(Reader& r, const XmlAttrs& a, PortOverride* o, bool is_action) {
    // Anything other than the exact text "true", including an absent attribute, means not manual.
    const char* manual = Port_XmlAttr("manual", "false", a);
    o->manual = std::strcmp(manual, "true") == 0 ? 1 : 0;
    o->value = Real(Port_XmlAttr("value", nullptr, a));
    o->accrual = Real(Port_XmlAttr("accrual", nullptr, a));
    // Returns before the two bases are touched, so they keep the values that the structure already
    // had.
    if (!o->manual && o->value == 0 && o->accrual == 0) {
        // Nothing overridden: no currency either, as the writer then writes none.
        o->currency = 0;
        return;
    }
    if (!r.from_1_7) {
        // Before "1.7" each basis was a true or false attribute and not a name. "true" becomes 1
        // and everything else becomes 3.
        const bool each = std::strcmp(Port_XmlAttr("each", "", a), "true") == 0;
        const bool each_acc = std::strcmp(Port_XmlAttr("eachacc", "", a), "true") == 0;
        o->value_basis = each ? 1 : 3;
        // An action reads "eachacc" for itself. An inventory does so only if the root's
        // application text reached "Tolvane/7.1.1", and otherwise repeats the basis of its value.
        // With each="true" and no "eachacc", an inventory gets 1 and 1 from an older writer, but 1
        // and 3 from a later one.
        o->accrual_basis = (is_action || r.each_acc) ? (each_acc ? 1 : 3) : o->value_basis;
    } else {
        o->value_basis = UserDefaultBasis_FromText(Port_XmlAttr("pervalue", nullptr, a));
        o->accrual_basis = UserDefaultBasis_FromText(Port_XmlAttr("peraccrual", nullptr, a));
    }
    if (r.from_1_13) {
        o->currency = Currency_FromText(Port_XmlAttr("currency", nullptr, a));
    } else {
        // Before "1.13" the currency attribute is not consulted: an inventory's override is taken
        // as US dollars, and an action's is left at 0.
        o->currency = is_action ? 0 : kCurrencyUsd;
    }
}

// The inventory's name in the notes of fields not kept: "" for the date of death.
std::string InventorySuffix(const XmlAttrs& a) {
    const char* name = Port_XmlAttr("name", "", a);
    return *name ? std::string(" (") + Text_Utf8ToAnsi(name) + ")" : std::string();
}

// Reads the element's attributes into the fields of one inventory and notes the ones that were
// changed on the way. The suffix tells apart equal field names of different inventories in the
// lot's line.
void ReadInventory(Reader& r, const XmlAttrs& a, LotInventory* inventory) {
    const std::string suffix = InventorySuffix(a);
    r.CutLot(KeptNumber(inventory->shares, Port_XmlAttr("shares", "", a)), "Shares" + suffix);
    r.CutLot(KeptAnsi(inventory->description, Port_XmlAttr("description", "", a)),
             "Description" + suffix);
    ReadOverride(r, a, &inventory->override, false);
}

// The inventory of the open lot that an inventory element names; null for a name the reader
// does not know. in_application: the element sits in the lot's (Tolvane) application element.
LotInventory* NamedInventory(Reader& r, const XmlAttrs& a, bool in_application) {
    if (!r.lot) return nullptr;
    const char* name = Port_XmlAttr("name", "", a);
    // The place of the element decides which names count. Directly under the lot these are no name
    // and "Alternate Date"; under the application element they are the distribution and appraisal
    // names. A known name in the wrong place gives null and the element is passed over.
    if (!in_application) {
        if (!*name) return &r.lot->death;
        if (std::strcmp(name, "Alternate Date") == 0) return &r.lot->alternate;
        return nullptr;
    }
    if (std::strcmp(name, "Distribution Date") == 0) return &r.lot->distribution;
    if (std::strcmp(name, "Appraisal Date") == 0) return &r.lot->appraisal;
    return nullptr;
}

// Compares addresses, not names. That works because NamedInventory returns the address of a member
// of the open lot, one fixed address for each inventory.
bool InventoryRead(const Reader& r, const LotInventory* inventory) {
    for (const LotInventory* read : r.inventories_read) {
        if (read == inventory) return true;
    }
    return false;
}

// Reads an inventory element into its inventory unless the lot had that inventory already.
void EndInventory(Reader& r, const XmlAttrs& a, LotInventory* inventory) {
    if (!inventory) return;
    // The first inventory of a name wins, and a later one changes nothing in the lot.
    if (InventoryRead(r, inventory)) {
        // The lot's own attributes come at its end: the log line cannot name it yet.
        Log_Write(3, "PORT READ: Repeated inventory \"%s\" of a lot ignored",
                  Port_XmlAttr("name", "", a));
        return;
    }
    ReadInventory(r, a, inventory);
    // The loop variable is a reference, so the assignment writes into the array. A free slot is
    // certain: NamedInventory can return four different inventories, there are four slots, and a
    // repeated one has already left above.
    for (const LotInventory*& read : r.inventories_read) {
        if (!read) {
            read = inventory;
            break;
        }
    }
    // An inventory for the date of death without shares counts as one share. The other inventories
    // keep their empty text.
    if (inventory == &r.lot->death && !inventory->shares[0]) CopyText(inventory->shares, "1");
}

// Writes the marker of every field, so whatever the record held before is replaced. The kind
// selects the attribute names: 1 for a security's own record, 2 for a dated one.
void ReadMarkers(const XmlAttrs& a, Qsip* record, int kind) {
    const char* const* names = QsipField_GetNames(kind);
    for (int i = 0; i < kQsipFieldCount; ++i) {
        // A field without a name in this table has no attribute to look up and ends as
        // kQsipMarkNone.
        const char* value = names[i] && names[i][0] ? Port_XmlAttr(names[i], "", a) : "";
        record->markers[i] = std::strcmp(value, "yes") == 0      ? kQsipMarkService
                             : std::strcmp(value, "manual") == 0 ? kQsipMarkUser
                                                                 : kQsipMarkNone;
    }
}

// The security's country and currency markers, written beside its static fields' markers.
void ReadSecurityMarkers(const XmlAttrs& a, Qsip* record) {
    // The two names come from the table of kind 2, although the element belongs to the security's
    // own record. This must run after ReadMarkers, which writes all markers and would overwrite
    // these two.
    const char* const* names = QsipField_GetNames(2);
    for (const int field : {kQsipFieldCountry, kQsipFieldCurrency}) {
        const char* value = Port_XmlAttr(names[field], "", a);
        record->markers[field] = std::strcmp(value, "yes") == 0      ? kQsipMarkService
                                 : std::strcmp(value, "manual") == 0 ? kQsipMarkUser
                                                                     : kQsipMarkNone;
    }
}

// The low price is the element's text, while the other values are attributes. With old_layout,
// used for the quotes of "1.0" that stand directly under the data element, the mode is fixed at 0.
void ReadQuote(const XmlAttrs& a, const XmlPathLevel& level, QsipQuote* quote, bool old_layout) {
    quote->date = Date(Port_XmlAttr("date", nullptr, a));
    quote->kind = PriceKind_FromText(Port_XmlAttr("type", nullptr, a));
    quote->mode = old_layout ? 0 : HiloMode_FromText(Port_XmlAttr("mode", nullptr, a));
    quote->high = Real(Port_XmlAttr("high", nullptr, a));
    quote->split_factor = Real(Port_XmlAttr("split", nullptr, a));
    quote->low = level.has_text ? Real(level.text.c_str()) : 0;
}

// The elements the reader acts on, known by their path.
enum class Element {
    // Any path missing from the table in ElementOf. The children of a dated record also arrive as
    // this, and OnEnd picks them out by their path's prefix.
    kOther,
    kRoot,
    kPortfolio,
    kApplication,
    kCurrency,
    kHistory,
    kLot,
    kNote,
    kSecurity,
    kTitle,
    kApplicationDate,
    kApplicationMode,
    kCurrencyRate,
    kLotApplication,
    kLotInventory,
    kLotIrs,
    kSecurityData,
    kSecurityDescription,
    kSecurityFlag,
    kLotApplicationAccflag,
    kLotApplicationBasis,
    kLotApplicationDate,
    kLotApplicationInventory,
    kLotApplicationIrs,
    kLotInventoryAction,
    kLotApplicationInventoryAction,
};

Element ElementOf(const std::string& path) {
    // Built once, on the first call. The string_view keys are views of string literals, which live
    // as long as the program; keys made from temporary strings would dangle. Matching the whole
    // path keeps equal tag names apart, such as the inventory under a lot and the one under its
    // application.
    static const std::unordered_map<std::string_view, Element> kByPath = {
        {":kdr", Element::kRoot},
        {":kdr:portfolio", Element::kPortfolio},
        {":kdr:portfolio:application", Element::kApplication},
        {":kdr:portfolio:currency", Element::kCurrency},
        {":kdr:portfolio:history", Element::kHistory},
        {":kdr:portfolio:lot", Element::kLot},
        {":kdr:portfolio:note", Element::kNote},
        {":kdr:portfolio:security", Element::kSecurity},
        {":kdr:portfolio:title", Element::kTitle},
        {":kdr:portfolio:application:date", Element::kApplicationDate},
        {":kdr:portfolio:application:mode", Element::kApplicationMode},
        {":kdr:portfolio:currency:rate", Element::kCurrencyRate},
        {":kdr:portfolio:lot:application", Element::kLotApplication},
        {":kdr:portfolio:lot:inventory", Element::kLotInventory},
        {":kdr:portfolio:lot:irs", Element::kLotIrs},
        {":kdr:portfolio:security:data", Element::kSecurityData},
        {":kdr:portfolio:security:description", Element::kSecurityDescription},
        {":kdr:portfolio:security:flag", Element::kSecurityFlag},
        {":kdr:portfolio:lot:application:accflag", Element::kLotApplicationAccflag},
        {":kdr:portfolio:lot:application:basis", Element::kLotApplicationBasis},
        {":kdr:portfolio:lot:application:date", Element::kLotApplicationDate},
        {":kdr:portfolio:lot:application:inventory", Element::kLotApplicationInventory},
        {":kdr:portfolio:lot:application:irs", Element::kLotApplicationIrs},
        {":kdr:portfolio:lot:inventory:action", Element::kLotInventoryAction},
        {":kdr:portfolio:lot:application:inventory:action",
         Element::kLotApplicationInventoryAction},
    };
    const auto found = kByPath.find(path);
    return found != kByPath.end() ? found->second : Element::kOther;
}

// Runs when an element opens, with its attributes known but its text and children still to come.
// It does what the children depend on: the version flags, the application name, the open records
// and the action list. The remaining attributes are read in OnEnd.
void OnStart(XmlPathState* state, void* user) {
    auto& r = *static_cast<Reader*>(user);
    const Element e = ElementOf(state->path);
    const XmlAttrs& a = XmlPath_Top(state)->attributes;
    if (e == Element::kRoot) {
        static const char* const kNames[] = {"version", "application", "company", "address",
                                             "phone",   "href",        "mail"};
        for (int i = 0; i < 7; ++i) {
            const char* value = Port_XmlAttr(kNames[i], nullptr, a);
            // Keeps an absent attribute distinct from an empty one, which SetVersion relies on for
            // its exact version flags.
            r.root[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        r.have_root = true;
        r.SetVersion(r.root[0] ? r.root[0]->c_str() : nullptr);
        const std::string application = r.root[1].value_or("");
        // Compared as text, character by character: "Tolvane/7.1.0" falls below the limit and
        // "Tolvane/7.2" above it. An absent application attribute counts as empty and falls below.
        r.each_acc = application >= std::string("Tolvane/7.1.1");
    } else if (e == Element::kApplication || e == Element::kLotApplication) {
        // An application element without a name counts as Tolvane's. The name holds until the
        // element closes, so it is in force when the children end.
        CopyAnsi(r.app_name, Port_XmlAttr("name", "Tolvane", a));
    } else if (e == Element::kLot) {
        (void)Lot_Destroy(&r.lot);
        // A lot that could not be made leaves the pointer null, and OnEnd then skips the lot and
        // its children while the rest of the file is still read.
        if (Lot_Create(&r.lot) != kStatusOk) r.lot = nullptr;
        // The addresses of the previous lot must go. Memory for the new lot may come from the same
        // place, and an old address would then make its first inventory look repeated.
        for (const LotInventory*& read : r.inventories_read) read = nullptr;
        r.lot_cuts.clear();
    } else if (e == Element::kLotInventory || e == Element::kLotApplicationInventory) {
        // The date-of-death inventory has no action list; a repeated inventory takes none.
        const LotInventory* inventory =
            NamedInventory(r, a, e == Element::kLotApplicationInventory);
        // The list has to be chosen at the start, because the action children end before their
        // inventory does. OnEnd sets it back to null when the inventory closes.
        r.actions = inventory && !InventoryRead(r, inventory) ? inventory->actions : nullptr;
        r.inventory_suffix = InventorySuffix(a);
    } else if (e == Element::kLotInventoryAction || e == Element::kLotApplicationInventoryAction) {
        // ReadOverride leaves the two bases alone when nothing is overridden, so without this
        // reset they would carry over from the previous action.
        r.action = PortAction{};
    } else if (e == Element::kSecurity) {
        if (r.undated) (void)Qsip_Free(&r.undated);
        if (Qsip_New(&r.undated) != kStatusOk) return;
        // Type and identifier are read at the start, unlike the security's other attributes,
        // because the dated records inside it end first and use both.
        r.undated->sec_type = SecType_FromText(Port_XmlAttr("type", nullptr, a));
        r.Cut(KeptAnsi(r.undated->identifier, Port_XmlAttr("symbol", "XXX", a)), r.SecurityOwner(),
              "Identifier");
        const bool canada = std::strcmp(Port_XmlAttr("currency", "", a), "Canada") == 0;
        // Only the exact text "Canada" selects the Canadian values. For "1.0" the attribute
        // supplies both currency and country; for "1.1" it supplies the country alone.
        if (r.exactly_1_0) r.default_currency = canada ? kCurrencyCad : kCurrencyUsd;
        if (r.exactly_1_0 || r.exactly_1_1) {
            r.default_country = canada ? kCountryCanada : kCountryUnitedStates;
        }
    } else if (e == Element::kSecurityData) {
        if (r.dated) (void)Qsip_Free(&r.dated);
        if (Qsip_New(&r.dated) != kStatusOk) r.dated = nullptr;
    } else if (e == Element::kCurrency) {
        // The rate children share this currency, so it is set once here and left alone between
        // them.
        r.rate = CurrRate{};
        r.rate.currency = Currency_FromText(Port_XmlAttr("type", "XXX", a));
    }
}

void EndLot(Reader& r, const XmlAttrs& a) {
    PortLot* lot = r.lot;
    int number = Int(Port_XmlAttr("number", "1", a));
    // Lot numbers start at 1, so zero, a negative number or unreadable text becomes 1.
    lot->number = number < 1 ? 1 : number;
    r.CutLot(KeptAnsi(lot->identifier, Port_XmlAttr("symbol", "XXX", a)), "Identifier");
    r.CutLot(KeptAnsi(lot->description, Port_XmlAttr("description", "", a)), "Description");
    // Joins the notes of the lot into one line, in the order they arose. Actions end before their
    // inventory, so a result may be "Lot 2: Action Shares (Alternate Date), Shares (Alternate
    // Date)".
    if (!r.lot_cuts.empty()) {
        std::string line = "Lot " + std::to_string(lot->number) + ": ";
        for (std::size_t i = 0; i < r.lot_cuts.size(); ++i) line += (i ? ", " : "") + r.lot_cuts[i];
        r.cuts.push_back(line);
        r.lot_cuts.clear();
    }
    lot->acquisition_date = Date(Port_XmlAttr("acquiredate", nullptr, a));
    lot->cost = Real(Port_XmlAttr("acquirecost", nullptr, a));
    // The attribute is read from "1.18" on; in earlier files the lot gets 0 whatever they contain.
    lot->extraction = r.from_1_18 ? Port_ExtractionIndex(Port_XmlAttr("extract", nullptr, a)) : 0;
    // If the append does not return 1, the pointer stays set and the call after it destroys the
    // lot.
    if (List_Append(r.p->lots, lot) == 1) r.lot = nullptr;  // the list owns it now
    (void)Lot_Destroy(&r.lot);
}

// Fills the shared action from the element's attributes and appends a copy to the open inventory's
// list. The copy lets the reader use the same structure again for the next action.
void EndAction(Reader& r, const XmlAttrs& a, const std::string& suffix) {
    PortAction& act = r.action;
    act.number = Int(Port_XmlAttr("number", "1", a));
    act.kind = ActionKind(Port_XmlAttr("name", nullptr, a));
    r.CutLot(KeptAnsi(act.other, Port_XmlAttr("other", "", a)), "Action Other" + suffix);
    act.date = Date(Port_XmlAttr("date", nullptr, a));
    r.CutLot(KeptAnsi(act.identifier, Port_XmlAttr("symbol", "", a)), "Action Identifier" + suffix);
    // An action without shares counts as one share, whereas its other missing texts stay empty.
    r.CutLot(KeptNumber(act.shares, Port_XmlAttr("shares", "1", a)), "Action Shares" + suffix);
    r.CutLot(KeptAnsi(act.description, Port_XmlAttr("description", "", a)),
             "Action Description" + suffix);
    act.acquisition_date = Date(Port_XmlAttr("acquiredate", nullptr, a));
    ReadOverride(r, a, &act.override, true);
    // Null for the inventory of the date of death, for one with an unknown name and for a repeated
    // one. The action is then dropped.
    if (r.actions) List_AppendCopy(r.actions, &act, sizeof act);
}

// The version defaults of a dated record of the open security.
void ApplyOldDefaults(Reader& r, Qsip* d) {
    // In "1.0" the security's currency replaces the one in the record, its price, its close and
    // each dividend. This has to run once those are filled, or the values read from their own
    // attributes would overwrite it.
    if (r.exactly_1_0) {
        d->currency = d->price.currency = d->close.currency = r.default_currency;
        for (QsipDividend& div : d->dividends) div.currency = r.default_currency;
    }
    if (r.exactly_1_0 || r.exactly_1_1) {
        d->country = r.default_country;
        // For these two versions a unit trust whose accrual is 0, written or absent, gets -1. The
        // type comes from the open security, so without one the rule does not apply.
        if (r.undated && r.undated->sec_type == kSecTypeUnitTrust && d->generic_accrual == 0) {
            d->generic_accrual = -1;
        }
    }
}

// Runs after all children of the data element, so prices, dividends and the rest are already in
// the record. It adds the element's own attributes, applies the version defaults and offers the
// record to the list.
void EndData(Reader& r, const XmlAttrs& a) {
    Qsip* d = r.dated;
    // The dated record has no identifier of its own in the file. It takes the one of the enclosing
    // security, or "XXX" when that record could not be made.
    CopyText(d->identifier, r.undated ? r.undated->identifier : "XXX");
    d->date = Date(Port_XmlAttr("date", nullptr, a));
    d->prev_coupon_date = Date(Port_XmlAttr("currentcoupondate", nullptr, a));
    d->currency = Currency_FromText(Port_XmlAttr("currency", nullptr, a));
    if (!r.exactly_1_0)
        d->div_currency = Currency_FromText(Port_XmlAttr("divcurrency", nullptr, a));
    d->country = Country_FromText(Port_XmlAttr("country", nullptr, a));
    // Must follow the currency and country lines above, which would otherwise undo the defaults.
    ApplyOldDefaults(r, d);
    // A dated record whose date cannot be read would be a second undated record of the
    // security, which no save could keep: it is none.
    if (d->date != 0 && List_Append(r.p->securities, d) == 1) r.dated = nullptr;
    // Still set when the date was 0 or the list did not take the record, so it is released here.
    if (r.dated) (void)Qsip_Free(&r.dated);
}

// Children of the dated record being read; path is below ":kdr:portfolio:security:data".
void EndDataChild(Reader& r, std::string_view child, const XmlPathLevel& level,
                  const XmlAttrs& parent) {
    // The caller has checked that a dated record is open, so it is used here without a test.
    Qsip* d = r.dated;
    const XmlAttrs& a = level.attributes;
    const char* text = level.has_text ? level.text.c_str() : nullptr;
    if (child == ":income") {
        d->income = Real(text);
    } else if (child == ":price") {
        d->price.currency = Currency_FromText(Port_XmlAttr("currency", nullptr, a));
    } else if (child == ":price:last") {
        ReadQuote(a, level, &d->price.last, false);
    } else if (child == ":price:next") {
        ReadQuote(a, level, &d->price.next, false);
    } else if (child == ":close") {
        d->close.date = Date(Port_XmlAttr("date", nullptr, a));
        d->close.split_factor = Real(Port_XmlAttr("split", nullptr, a));
        d->close.currency = Currency_FromText(Port_XmlAttr("currency", nullptr, a));
        d->close.price = Real(text);
    } else if (child == ":dividend") {
        // The number picks the slot and defaults to 0. One outside the array is ignored, because
        // it would write past the dividends.
        const int slot = Int(Port_XmlAttr("number", "0", a));
        if (slot < 0 || slot >= kQsipDividendSlots) return;
        QsipDividend& div = d->dividends[slot];
        div.date = Date(Port_XmlAttr("date", nullptr, a));
        div.ex_date = Date(Port_XmlAttr("ex", nullptr, a));
        div.record_date = Date(Port_XmlAttr("record", nullptr, a));
        div.pay_date = Date(Port_XmlAttr("pay", nullptr, a));
        div.kind = DivKind_FromText(Port_XmlAttr("type", nullptr, a));
        r.Cut(KeptAnsi(div.note, Port_XmlAttr("note", "", a)), r.SecurityOwner(), "Dividend Note");
        div.flag = Int(Port_XmlAttr("flag", "0", a));
        div.principal = Real(Port_XmlAttr("principal", nullptr, a));
        div.split_factor = Real(Port_XmlAttr("split", nullptr, a));
        div.currency = Currency_FromText(Port_XmlAttr("currency", nullptr, a));
        div.amount = Real(text);
    } else if (child == ":bond:factor") {
        const int age = Int(Port_XmlAttr("age", "0", a));
        // Three factors are kept, for ages 0 to 2, and others are ignored.
        if (age >= 0 && age < 3) d->factors[age] = Real(text);
    } else if (child == ":split") {
        d->split_date = Date(Port_XmlAttr("date", nullptr, a));
        d->split_factor = Real(text);
    } else if (child == ":generic:value") {
        d->generic_value = Real(text);
    } else if (child == ":generic:accrual") {
        r.Cut(KeptAnsi(d->generic_accrual_text, Port_XmlAttr("description", "", a)),
              r.SecurityOwner(), "Accrual Description");
        d->generic_accrual = Real(text);
    } else if (child == ":paydown") {
        d->paydown = Real(text);
    } else if (child == ":note") {
        r.Cut(KeptAnsi(d->note, text), r.SecurityOwner(), "Note");
    } else if (child == ":research") {
        const int number = Int(Port_XmlAttr("number", "0", a));
        const std::string type = Text_Utf8ToAnsi(Port_XmlAttr("type", "?", a));
        const DateSerial date = Date(Port_XmlAttr("date", nullptr, a));
        // The call below passes null when the element had no text, so that Qsip_AddResearch can
        // tell this from a converted text that is empty.
        const std::string ansi = text ? Text_Utf8ToAnsi(text) : "";
        (void)Qsip_AddResearch(d, number, date, type.c_str(), text ? ansi.c_str() : nullptr);
    } else if (child == ":flag") {
        ReadMarkers(a, d, 2);
    } else if (r.exactly_1_0 && (child == ":last" || child == ":next")) {
        // In "1.0" the quotes stand directly under the data element and not inside a price
        // element. The same fields are filled, so later code does not see the difference.
        ReadQuote(a, level, child == ":last" ? &d->price.last : &d->price.next, true);
    } else if (r.exactly_1_0 && child == ":value:generic") {
        d->generic_value = Real(text);
    } else if (r.exactly_1_0 && child == ":accrual:generic") {
        r.Cut(KeptAnsi(d->generic_accrual_text, Port_XmlAttr("description", "", a)),
              r.SecurityOwner(), "Accrual Description");
        d->generic_accrual = Real(text);
    } else if (r.exactly_1_0 && child == ":accrual:paydown") {
        d->paydown = Real(text);
    }
    (void)parent;
}

// Runs when an element closes, with its text complete and its children already handled. Most
// values are taken here, from both text and attributes, and finished records pass to the
// portfolio. The chain runs in order, and the check for a missing lot must stay ahead of the
// branches that use the lot.
void OnEnd(XmlPathState* state, void* user) {
    auto& r = *static_cast<Reader*>(user);
    Portfolio* p = r.p;
    const std::string& path = state->path;
    const Element e = ElementOf(path);
    const XmlPathLevel& level = *XmlPath_Top(state);
    const XmlAttrs& a = level.attributes;
    const char* text = level.has_text ? level.text.c_str() : nullptr;
    static const std::string kData = ":kdr:portfolio:security:data";
    static const std::string kDataChild = kData + ":";

    if (e == Element::kPortfolio) {
        r.Cut(KeptAnsi(p->name, Port_XmlAttr("name", "", a)), "Portfolio", "Name");
        r.Cut(KeptAnsi(p->account, Port_XmlAttr("account", "", a)), "Portfolio", "Account");
        // The extra field is read from "1.15" on and the pass-through field from "1.10" on. In
        // older files neither is touched.
        if (r.from_1_15)
            r.Cut(KeptAnsi(p->extra, Port_XmlAttr("extra", "", a)), "Portfolio", "Extra");
        if (r.from_1_10)
            r.Cut(KeptAnsi(p->passthrough, Port_XmlAttr("passthrough", "", a)), "Portfolio",
                  "Pass-Through");
        p->date = Date(Port_XmlAttr("date", nullptr, a));
        // Before "1.13" the kind is not read, so the portfolio keeps the one it came with, and
        // Port_ReadXml compares that with the setting.
        if (r.from_1_13) p->kind = Port_KindIndex(Port_XmlAttr("kind", nullptr, a));
    } else if (e == Element::kTitle) {
        const int line = Int(Port_XmlAttr("line", "0", a));
        // A line number outside the array is ignored; a title without one goes to the first line.
        if (line >= 0 && line < kPortTitleLines)
            r.Cut(KeptAnsi(p->titles[line], text), "Portfolio",
                  line == 0   ? "Title"
                  : line == 1 ? "Title line 2"
                              : "Title line 3");
    } else if (e == Element::kNote) {
        if (text) {
            const std::string ansi = Text_Utf8ToAnsi(text);
            // Line ends are shortened before the copy, so the carriage returns take no room in the
            // field. The check for lost characters uses the text before this change, or each
            // shortened line end would be reported as a loss.
            const std::string note = Str_ReplaceAll(ansi.c_str(), "\r\n", "\n");
            CopyText(p->note, note.c_str());
            r.Cut(note.size() <= kPortNoteMax && Text_AnsiToUtf8(ansi.c_str()) == std::string(text),
                  "Portfolio", "Note");
        }
    } else if (e == Element::kApplicationDate) {
        if (!r.Under("Tolvane")) return;
        const char* name = Port_XmlAttr("name", "", a);
        if (std::strcmp(name, "Distribution Date") == 0) p->distribution_date = Date(text);
        if (std::strcmp(name, "Appraisal Date") == 0) p->appraisal_date = Date(text);
    } else if (e == Element::kApplicationMode) {
        if (r.Under("Quorrin")) p->date_mode = Port_DateModeIndex(text);
    } else if (e == Element::kApplication || e == Element::kLotApplication) {
        // Clears the name so that elements after this application are not taken as its own.
        r.app_name[0] = '\0';
    } else if (e == Element::kLot) {
        if (r.lot) EndLot(r, a);
    } else if (!r.lot && path.rfind(":kdr:portfolio:lot:", 0) == 0) {
        // The branches below use the lot without testing it, so this exit has to come before them.
        // The application branch stands above it and clears the name even then.
        return;  // the lot could not be made
    } else if (e == Element::kLotIrs || (e == Element::kLotApplicationIrs && r.Under("Tolvane"))) {
        // The amounts are accepted directly under the lot and also inside its Tolvane application
        // element. If both occur, the one that ends later stands.
        r.CutLot(KeptNumber(r.lot->irs_value, Port_XmlAttr("value", "", a)), "IRS Value");
        r.CutLot(KeptNumber(r.lot->irs_accrual, Port_XmlAttr("accrual", "", a)), "IRS Accrual");
    } else if (e == Element::kLotInventory) {
        EndInventory(r, a, NamedInventory(r, a, false));
        // The actions belong to the inventory that has just closed, so its list is let go.
        r.actions = nullptr;
    } else if (e == Element::kLotApplicationInventory) {
        if (r.Under("Tolvane")) EndInventory(r, a, NamedInventory(r, a, true));
        r.actions = nullptr;
    } else if (e == Element::kLotApplicationDate) {
        if (r.Under("Quorrin")) r.lot->basis_date = Date(text);
    } else if (e == Element::kLotApplicationAccflag) {
        if (r.Under("Brismel")) r.lot->gift_accrual = Int(text);
    } else if (e == Element::kLotApplicationBasis) {
        if (r.Under("Brismel"))
            r.CutLot(KeptNumber(r.lot->gift_basis, text ? text : "0"), "Basis Value");
    } else if (e == Element::kLotInventoryAction || e == Element::kLotApplicationInventoryAction) {
        EndAction(r, a, r.inventory_suffix);
    } else if (e == Element::kSecurity) {
        if (!r.undated) return;
        Qsip* u = r.undated;
        // Date 0 marks the security's own undated record, as opposed to the dated ones from its
        // data elements.
        u->date = 0;
        u->issue_date = Date(Port_XmlAttr("issuedate", nullptr, a));
        u->maturity_date = Date(Port_XmlAttr("maturitydate", nullptr, a));
        u->call_date = Date(Port_XmlAttr("calldate", nullptr, a));
        u->first_coupon_date = Date(Port_XmlAttr("firstcoupondate", nullptr, a));
        u->frequency = Frequency_FromText(Port_XmlAttr("frequency", nullptr, a));
        u->accrual_type = DayCount_FromText(Port_XmlAttr("accrualtype", nullptr, a));
        u->put_option = YesNo_FromText(Port_XmlAttr("putopt", nullptr, a));
        u->pool_type = MbsType_FromText(Port_XmlAttr("mbstype", nullptr, a));
        u->delay = Int(Port_XmlAttr("delay", "0", a));
        r.Cut(KeptAnsi(u->cusip, Port_XmlAttr("cusip", "", a)), r.SecurityOwner(), "CUSIP");
        r.Cut(KeptAnsi(u->name, Port_XmlAttr("name", "", a)), r.SecurityOwner(), "Name");
        r.Cut(KeptAnsi(u->source, Port_XmlAttr("source", "", a)), r.SecurityOwner(), "Source");
        u->rate = Real(Port_XmlAttr("rate", nullptr, a));
        u->status = AccrualStatus_FromText(Port_XmlAttr("status", nullptr, a));
        u->country = Country_FromText(Port_XmlAttr("countrycode", nullptr, a));
        u->currency = Currency_FromText(Port_XmlAttr("currencycode", nullptr, a));
        // The dated records were appended when their data elements closed, so this one goes to the
        // list after them. On success the list owns it; otherwise the next line frees it.
        if (List_Append(p->securities, u) == 1) r.undated = nullptr;
        if (r.undated) (void)Qsip_Free(&r.undated);
    } else if (e == Element::kSecurityDescription) {
        const int line = Int(Port_XmlAttr("number", "0", a));
        if (r.undated && line >= 0 && line < 3)
            r.Cut(KeptAnsi(r.undated->description[line], text), r.SecurityOwner(), "Description");
    } else if (e == Element::kSecurityFlag) {
        if (r.undated) {
            // ReadMarkers has to come first, because it sets all markers, and ReadSecurityMarkers
            // then fills in two of them.
            ReadMarkers(a, r.undated, 1);
            ReadSecurityMarkers(a, r.undated);
        }
    } else if (e == Element::kSecurityData) {
        if (r.dated) EndData(r, a);
    } else if (path.rfind(kDataChild, 0) == 0) {
        // Cuts off the path of the data element but keeps the colon after it:
        // ":kdr:portfolio:security:data:price:last" is passed on as ":price:last".
        if (r.dated) EndDataChild(r, std::string_view(path).substr(kData.size()), level, a);
    } else if (e == Element::kCurrencyRate) {
        // The currency was set when the enclosing currency element opened; each rate child stores
        // its own date and value with it.
        r.rate.date = Date(Port_XmlAttr("date", nullptr, a));
        r.rate.rate = Real(text);
        (void)CurrRate_Store(&r.rate, p->rates);
    } else if (e == Element::kHistory) {
        const ReportType type = Report_ParseTitle(Port_XmlAttr("type", nullptr, a));
        const DateSerial date1 = Date(Port_XmlAttr("date1", nullptr, a));
        const DateSerial date2 = Date(Port_XmlAttr("date2", nullptr, a));
        const DateSerial run = Date(Port_XmlAttr("date", nullptr, a));
        // The report type decides which dates an entry needs. A type of the first group needs
        // date1, and one of the second needs both, so an alternate date report without date2 is
        // left out. A type in neither group is not added.
        const bool one_date = type == kReportDeath || type == kReportBasis || type == kReportGift ||
                              type == kReportDeathClose;
        const bool two_dates = type == kReportAlternate || type == kReportDistribution ||
                               type == kReportAppraisal || type == kReportResearchDeath ||
                               type == kReportResearchAlternate;
        if ((one_date && date1) || (two_dates && date1 && date2)) {
            (void)History_Add(type, date1, date2, run, p);
        }
    }
}

}  // namespace

// Opens the file, lets the callbacks fill the portfolio, and then decides whether the result may
// stay. The portfolio is filled while parsing, so each refusal after that clears it. The notes on
// changed fields and the file info are handed over on success alone.
StatusCode Port_ReadXml(const char* path, PortFileInfo* info, Portfolio* portfolio) {
    if (!path || !portfolio) return kStatusBadArgument;
    // A shared lock: another program that holds the file exclusively keeps it to itself.
    std::FILE* file = plat::OpenLockedForRead(path, plat::LockMode::kShared);
    if (!file) return Port_OpenFailure(path, false);
    // The callbacks write titles and note only when the file has those elements, so texts from an
    // earlier portfolio would otherwise remain.
    for (auto& title : portfolio->titles) title[0] = '\0';
    portfolio->note[0] = '\0';
    Port_SetReadCuts(portfolio, {});

    Reader reader;
    reader.p = portfolio;
    XmlPathState state;
    XmlPathError error;
    StatusCode status =
        XmlPath_ParseFile(file, &state, XmlPathCallbacks{OnStart, OnEnd}, &reader, &error);
    std::fclose(file);
    if (status == kStatusBadArgument) {
        Log_Write(3, "PORT READ: Not XML: %s at line %ld, column %ld", error.text.c_str(),
                  error.line, error.column);
    }

    // Tested before the parse status, so a newer file that also failed to parse is reported as
    // newer and not as unreadable. The version was stored when the root opened, which is enough
    // for this test.
    if (Str_CompareVersion(reader.version.c_str(), kNewestVersion) > 0) {
        Status_SetMessage(
            "The file you are trying to open was created with a newer version of %s. Please "
            "update your installation to open this file",
            Appl_GetShortName());
        (void)Port_Clear(portfolio);
        status = kStatusAppError;
    } else if (status != kStatusOk) {
        // Only kStatusAppError gets a message here. For other failures the status code goes back
        // to the caller as it is.
        const std::string message = status == kStatusAppError ? "Could not read file" : "";
        (void)Port_Clear(portfolio);
        if (!message.empty()) Status_SetMessage("%s", message.c_str());
    } else if (portfolio->kind != Port_KindIndex(Setting_GetString("Input", "Portfolio Kind"))) {
        // The file's kind differs from the one in the settings, so training data does not load in
        // normal use, nor real data in Training Mode. The file's side of the mismatch selects the
        // message.
        if (portfolio->kind == kPortKindTraining) {
            Status_SetMessage(
                "The portfolio was created in Training Mode, and cannot be loaded into %s for "
                "normal use",
                Appl_GetShortName());
        } else {
            Status_SetMessage(
                "The portfolio was created with real data, and cannot be loaded into %s when it "
                "is in Training Mode",
                Appl_GetShortName());
        }
        (void)Port_Clear(portfolio);
        status = kStatusAppError;
    }
    while (state.depth > 0) Port_XmlPop(&state);
    if (status == kStatusOk) Port_SetReadCuts(portfolio, std::move(reader.cuts));
    if (status == kStatusOk && info) {
        // The order must match root from slot 1 on: creator takes the application attribute, then
        // company, address, phone, href and mail. An absent attribute becomes an empty text. After
        // a failure the info is left as it was.
        std::string* outs[] = {&info->creator, &info->company, &info->address,
                               &info->phone,   &info->href,    &info->mail};
        for (int i = 0; i < 6; ++i) *outs[i] = reader.root[i + 1].value_or("");
    }
    return status;
}
