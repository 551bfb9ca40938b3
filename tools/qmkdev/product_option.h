// "--product estate|gift|cost" of qmkdev value and qmkdev eval: the program whose identity,
// defaults and valuation rules a run takes, as that program registers them at start.
#pragma once

#include <string>

#include "engine/report_types.h"

struct ProgramIdentity;

struct QmkdevProduct {
    const char* name;  // "estate", "gift", "cost"
    const ProgramIdentity& (*identity)();
    ReportType type;  // the program's own report type
};

// The product of the name; null for any other text.
const QmkdevProduct* Qmkdev_FindProduct(const std::string& name);

// Registers the product's identity and installs its defaults into fresh settings layers. false
// (and *error) when the defaults could not be installed.
bool Qmkdev_UseProduct(const QmkdevProduct& product, std::string* error);
