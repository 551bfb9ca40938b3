// The questions and notices of the evaluate and research commands, composed without widgets.
#pragma once

#include <string>

#include "engine/report_types.h"

struct Portfolio;

// The note both cost questions end with for a training portfolio.
inline constexpr char kTrainingModeNote[] =
    "\r\r[You are in Training Mode, so no charges will actually occur.]";

// The charge code of a report type's cost estimate: 0-5 give 16, 17, 18, 19, 23, 34; others 0.
int Valuation_ChargeCode(ReportType type);

// The extraction share of an estimate: today's maker price of a lot extraction for every lot
// pending extraction.
struct ExtractionShare {
    double sum = 0;
    int lots = 0;
};
ExtractionShare Valuation_ExtractionShare(Portfolio* portfolio);

// " (including $%.2f for %d automatically extracted lot%s)" for a share above 0, else "".
std::string Valuation_ExtractionText(const ExtractionShare& share);

// Today's maker price of the type's charge code times count, plus the extraction share.
double Valuation_Estimate(ReportType type, int count, const ExtractionShare& share);

// "an" for a title beginning with a capital A, else "a".
const char* Valuation_Article(const char* title);

// The cost question of an evaluation of count securities.
std::string Valuation_CostQuestion(const char* product, const char* title, int count,
                                   double estimate, const std::string& extraction, bool training);

// The question of a research run that needs data of count securities.
std::string Valuation_ResearchQuestion(const char* product, const char* title, int count,
                                       bool training);
