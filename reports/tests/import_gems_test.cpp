// The GEMS list of the EPSCOM exchange.
#include "reports/import_gems.h"

#include "reports/tests/import_fixture.h"

namespace {

using import_test::ImportTest;
using import_test::Want;

TEST_F(ImportTest, GemsReadsTheDateFileNameHeaderAndDebtSharesTimes100) {
    // Header "DATE FILE NAME". Holdings, columns from 1: identifier 1-9, shares 11-26 (digits
    // and points kept).
    //          1         2
    // 123456789012345678901234567
    // 037833100 $1,000.50
    const std::string gems =
        "04/15/2024 gemsfile ESTATE OF GEMS\r\n"
        "037833100 $1,000.50\r\n"
        "912828ZQ6 50\r\n"
        "594918104\r\n";
    // "$1,000.50" loses its sign and comma and gives 1000.5. The 50 of 912828ZQ6 is a debt
    // holding, so it is multiplied by 100 to 5000. The row without shares gives 1.
    const Want dod = Want()
                         .Lots({"1 037833100 1000.5", "2 912828ZQ6 5000", "3 594918104 1"})
                         .Name("ESTATE OF GEMS")
                         .Date("2024-04-15")
                         .File("gemsfile.qmk");
    // The appraisal import differs from the DOD one in a single field: the header date is stored
    // as the appraisal date too.
    const Want appraisal = dod.Appraisal("2024-04-15");
    // The slash of "../x" becomes an underscore, which leaves one plain file name, ".._x.qmk". The
    // empty file fails, yet its portfolio path is set by then, from the import file's own name:
    // FETCOM.IN gives FETCOM.qmk.
    CheckAll({
        {"GEMS (DOD/Alt)", 101, "FETCOM.IN", gems, nullptr, {}, dod},
        {"GEMS (Appraisal)", 102, "FETCOM.IN", gems, nullptr, {}, appraisal},
        {"a file name that would leave the folder",
         101,
         "FETCOM.IN",
         "04/15/2024 ../x NAME\n037833100 1\n",
         nullptr,
         {},
         Want().Lots({"1 037833100 1"}).Name("NAME").Date("2024-04-15").File(".._x.qmk")},
        {"an empty file",
         101,
         "FETCOM.IN",
         "",
         nullptr,
         {},
         Want().Status(kStatusAppError).File("FETCOM.qmk")},
    });
}

}  // namespace
