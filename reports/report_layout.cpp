/*
 * Finds the value of a layout key in the settings, trying the most specific section first and the
 * fallback driver last. Between Report_OpenLayoutCache and Report_CloseLayoutCache each answer is
 * remembered, a found value in g_cache and a failed look-up in g_missing, so a repeated question
 * skips the search. g_mutex guards both containers and is held through the whole look-up, so
 * Resolve and Lookup must not take it again.
 */
#include "reports/report_layout.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/settings.h"
#include "reports/report_names.h"

namespace {

constexpr const char* kFallbackDriver = "136 Columns, Portrait";
constexpr std::size_t kSectionNameMax = 83;
constexpr std::size_t kCacheBuckets = 256;

// Values are keyed by driver, report type and key together, so a look-up for another driver
// while the cache is open cannot answer with a stale value.
std::mutex g_mutex;
std::optional<std::unordered_map<std::string, std::string>> g_cache;
// Keys no section holds, remembered for the run too: a report asks for the same missing keys
// (".Format" of every row line) on every row.
std::unordered_set<std::string> g_missing;

// The separators keep the parts apart: without them type 1 with key "2.Y" and type 12 with key
// ".Y" would both read "12.Y" after the same driver and share one entry.
std::string CacheKey(const char* driver, ReportType type, const char* key) {
    std::string text = driver;
    text += '\x1f';
    text += std::to_string(static_cast<int>(type));
    text += '\x1f';
    text += key;
    return text;
}

const char* Lookup(const std::string& section, const char* key) {
    if (section.size() > kSectionNameMax) return nullptr;
    return Setting_GetString(section.c_str(), key);
}

const char* Resolve(const char* driver, ReportType type, const char* key) {
    const bool irs_type = type == kReportDeath || type == kReportAlternate || type == kReportGift ||
                          type == kReportDeathClose;
    const std::string irs = irs_type && Setting_GetBool("Input", "IRS") ? ".Irs" : "";
    const std::string kind = Report_GetKindSuffix(type);
    for (const char* name : {driver, kFallbackDriver}) {
        const std::string base = std::string("Report.") + name;
        // With an empty suffix or no IRS mode some of these names are equal and a section is asked
        // twice; the first hit wins, so this order is the precedence.
        for (const std::string& section : {base + kind + irs, base + kind, base + irs, base}) {
            if (const char* value = Lookup(section, key)) return value;
        }
    }
    return nullptr;
}

}  // namespace

const char* Report_GetLayoutValue(const char* driver, ReportType type, const char* key) {
    if (!driver || !key) return nullptr;
    const std::lock_guard<std::mutex> hold(g_mutex);
    std::string cache_key;
    if (g_cache) {
        cache_key = CacheKey(driver, type, key);
        const auto found = g_cache->find(cache_key);
        if (found != g_cache->end()) return found->second.c_str();
        if (g_missing.count(cache_key)) return nullptr;
    }
    const char* value = Resolve(driver, type, key);
    if (!g_cache) return value;
    if (!value) {
        g_missing.insert(std::move(cache_key));
        return nullptr;
    }
    // An unordered_map leaves its elements in place when it grows, so the text returned here
    // survives later insertions.
    return g_cache->emplace(std::move(cache_key), value).first->second.c_str();
}

int Report_GetLayoutRow(const char* driver, ReportType type, const char* key) {
    if (!key) return 0;
    const std::string row_key = std::string(key) + ".Y";
    const char* value = Report_GetLayoutValue(driver, type, row_key.c_str());
    if (!value) return 0;
    const double rows = std::strtod(value, nullptr) * 10.0;
    // A double outside the int range must not reach the cast, which would be undefined. The cast
    // drops the fraction: "1.25" gives 12.5 and so row 12.
    if (!std::isfinite(rows) || std::fabs(rows) > 1e9) return 0;
    return static_cast<int>(rows);
}

const char* Report_GetPrintDriver() {
    const char* driver = Setting_GetString("Report", "Print Driver");
    if (driver) {
        const std::string section = std::string("Report.") + driver;
        if (section.size() <= kSectionNameMax && Setting_GetNthValue(section.c_str(), 0)) {
            return driver;
        }
    }
    return kFallbackDriver;
}

void Report_OpenLayoutCache() {
    const std::lock_guard<std::mutex> hold(g_mutex);
    // Opens are not counted: a second open keeps the values gathered so far, and one close ends
    // the cache for both.
    if (g_cache) return;
    g_cache.emplace();
    g_cache->reserve(kCacheBuckets);
}

void Report_CloseLayoutCache() {
    const std::lock_guard<std::mutex> hold(g_mutex);
    g_cache.reset();
    g_missing.clear();
}

int Report_LayoutCacheSize() {
    const std::lock_guard<std::mutex> hold(g_mutex);
    return g_cache ? static_cast<int>(g_cache->size()) : 0;
}
