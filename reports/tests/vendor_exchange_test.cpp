// The vendor exchange: the vendor table, the input and answer paths the command line leads to,
// and a Training Mode exchange from the holdings file to the answer file.
#include "reports/vendor_exchange.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <string>

#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/path_files.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

namespace {

// Codes 0 to 5 are the known vendors; 6 and -1 lie just past either end of that range. An unknown
// code must still give a readable string, the text UNKNOWN, because callers print the name without
// testing it here.
TEST(VendorTable, EachCodeHasItsNameAndAnyOtherIsUnknown) {
    const struct {
        int code;
        const char* name;
    } rows[] = {{0, "LACKNER"}, {1, "FASTER"}, {2, "PNC"},     {3, "NCAS"},
                {4, "EPSCOM"},  {5, "FTTS"},   {6, "UNKNOWN"}, {-1, "UNKNOWN"}};
    for (const auto& row : rows) EXPECT_STREQ(Vendor_GetName(row.code), row.name) << row.code;
}

// Members are initialised in declaration order and program_ is built from dir_, so dir_ has to
// stay first. The program folder must exist before the tests run, since it is where an answer or
// input goes when no path is given.
class VendorPaths : public ::testing::Test {
protected:
    const std::string dir_ = qmk_test::MakeTempDir("vendorpaths");
    const std::string program_ = dir_ + "/program";
    void SetUp() override { ASSERT_EQ(mkdir(program_.c_str(), 0700), 0); }
};

TEST_F(VendorPaths, AFolderGetsTheVendorNameAndTheVendorsExtensions) {
    // LACKNER with an input folder and no output path: the answer goes to the program's folder.
    EXPECT_EQ(Vendor_InputPath(kVendorLackner, dir_, program_), dir_ + "/LACKNER.LKI");
    // The portfolio path is passed but does not shape this vendor's name: the answer is
    // LACKNER.LKO, not estate.LKO. The ONESOURCE test below shows the case where the portfolio's
    // title does count.
    EXPECT_EQ(Vendor_OutputPath(kVendorLackner, "", program_, "/p/estate.qmk"),
              program_ + "/LACKNER.LKO");
    // No input path: the default folder.
    EXPECT_EQ(Vendor_InputPath(kVendorNcas, "", program_), program_ + "/NCAS.IN");
    // A name without extension gets one; a name with one keeps it.
    EXPECT_EQ(Vendor_InputPath(kVendorFaster, dir_ + "/x", program_), dir_ + "/x.FAI");
    // No folder named x exists, so the path is taken as a file name. The direction picks the
    // extension: the same x becomes x.FAI as input and x.FAO as answer.
    EXPECT_EQ(Vendor_OutputPath(kVendorFaster, dir_ + "/x", program_, ""), dir_ + "/x.FAO");
    EXPECT_EQ(Vendor_OutputPath(kVendorPnc, dir_ + "/x.dat", program_, ""), dir_ + "/x.dat");
}

TEST_F(VendorPaths, TheOnesourceAnswerAlwaysAddsItsExtension) {
    // Here an extension already present does not stop the new one: x.txt becomes x.txt.VAL, where
    // the PNC answer above kept x.dat as it was.
    EXPECT_EQ(Vendor_OutputPath(kVendorFtts, dir_ + "/x.txt", program_, ""), dir_ + "/x.txt.VAL");
    // A folder: the portfolio file's title.
    EXPECT_EQ(Vendor_OutputPath(kVendorFtts, dir_, program_, "/p/Smith.qmk"), dir_ + "/Smith.VAL");
}

TEST_F(VendorPaths, AMissingNameTakesTheOneFileThatDiffersOnlyInCase) {
    // The three checks build on one another in the same folder. The given name estate becomes
    // estate.LKI, which does not exist yet, so the lone estate.lki is taken. Adding Estate.Lki
    // makes two matches and ends that, and the last file gives an exact match. This needs a file
    // system that tells upper from lower case.
    qmk_test::WriteFile(dir_ + "/estate.lki", "");
    EXPECT_EQ(Vendor_InputPath(kVendorLackner, dir_ + "/estate", program_), dir_ + "/estate.lki");
    // Two candidates: no guess, the name as built.
    qmk_test::WriteFile(dir_ + "/Estate.Lki", "");
    EXPECT_EQ(Vendor_InputPath(kVendorLackner, dir_ + "/estate", program_), dir_ + "/estate.LKI");
    // The exact name wins.
    qmk_test::WriteFile(dir_ + "/estate.LKI", "");
    EXPECT_EQ(Vendor_InputPath(kVendorLackner, dir_ + "/estate", program_), dir_ + "/estate.LKI");
}

TEST_F(VendorPaths, APathOverTheCapacityIsRefused) {
    // The leading slash brings the path to one character more than kPathCapacity, even before an
    // extension is added. The path function reports the refusal as an empty string, not as a
    // shortened path that could name another file.
    const std::string longer(kPathCapacity, 'a');
    EXPECT_EQ(Vendor_InputPath(kVendorNcas, "/" + longer, program_), "");
    Portfolio* portfolio = nullptr;
    ReportType type = kReportDeath;
    // Vendor_Import turns the empty path into an error status with a message, and the caller's
    // portfolio pointer stays null, so there is nothing to destroy afterwards.
    EXPECT_EQ(Vendor_Import(&portfolio, kVendorNcas, "/" + longer, program_, &type, 0),
              kStatusAppError);
    EXPECT_EQ(portfolio, nullptr);
    EXPECT_NE(std::string(Status_GetText(kStatusAppError)).find("Could not import"),
              std::string::npos);
}

// The estate program's settings in Training Mode, portfolios and program folder of the test,
// "today" 17 June 2024.
class VendorExchange : public ::testing::Test {
protected:
    // Settings, identity, program folder and clock are shared by the whole process. Leftover
    // settings are therefore freed before new ones are created, and the flavor's defaults go in
    // before the test's own values, so that the paths and the portfolio kind set below are the
    // ones in force.
    void SetUp() override {
        ASSERT_EQ(mkdir(program_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(estates_.c_str(), 0700), 0);
        Appl_SetProgramFolder(program_.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "9.2.0", "9.2.0", "", nullptr,
                                   "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  kStatusOk);
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor);
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "Tolvane", "9.2.0"), kStatusOk);
        ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", "training"), 1);
        ASSERT_EQ(Setting_SetString("File", "Path", estates_.c_str()), 1);
        // Unlike the program and estates folders, the billing folder is not created here. Tests
        // can therefore take its absence after an import as the sign that nothing was billed.
        ASSERT_EQ(Setting_SetString("Billing", "Path", bills_.c_str()), 1);
        // The start of 2024 in UTC is 1704067200; adding 168 days and 12 hours gives this value.
        qmk_test::SetClock(1718625600);  // 2024-06-17, noon
    }
    // Puts back the process-wide state that SetUp changed, so that the next test does not inherit
    // the fixed clock, the settings or the program folder. The portfolio goes first, while the
    // settings still exist.
    void TearDown() override {
        (void)Port_Destroy(&portfolio_);
        qmk_test::ResetClock();
        Setting_FreeAll();
        Appl_SetProgramFolder(nullptr);
    }

    // Destroys the portfolio of an earlier call first, so a second import in one test has to find
    // the estate through its saved file and not through memory. It fills type_, which the export
    // takes later. The ONESOURCE test leaves the date at 0 and gets it from the file's header.
    StatusCode Import(int code, const std::string& input, DateSerial date = 0) {
        (void)Port_Destroy(&portfolio_);
        return Vendor_Import(&portfolio_, code, input, program_, &type_, date);
    }

    // The three folders below are built from dir_, so it must remain the first member declared.
    const std::string dir_ = qmk_test::MakeTempDir("vendorexchange");
    const std::string program_ = dir_ + "/program";
    const std::string estates_ = dir_ + "/estates";
    const std::string bills_ = dir_ + "/bills";
    Portfolio* portfolio_ = nullptr;
    ReportType type_ = kReportDeath;
};

TEST_F(VendorExchange, NcasHoldingsAreEvaluatedSavedAndAnswered) {
    const std::string input = dir_ + "/smith.in";
    // The holdings carry no date, so the date of death is handed to the import. The file's base
    // name decides where the portfolio is kept: smith.in leads to smith.qmk in the folder set as
    // File Path.
    qmk_test::WriteFile(input, "459200101,100\r\n037833100,50\r\n");
    const DateSerial death = Date_Parse("20240315", kDateYyyymmdd);
    ASSERT_EQ(Import(kVendorNcas, input, death), kStatusOk) << Status_GetText(kStatusAppError);
    ASSERT_NE(portfolio_, nullptr);
    EXPECT_EQ(std::string(portfolio_->path), estates_ + "/smith.qmk");
    EXPECT_EQ(portfolio_->date, death);
    EXPECT_EQ(List_Count(portfolio_->lots), 2);
    // History counts evaluations, not lots: two lots priced in one run leave one entry.
    EXPECT_EQ(List_Count(portfolio_->history), 1) << "evaluated once";
    EXPECT_TRUE(File_Exists((estates_ + "/smith.qmk").c_str()));
    EXPECT_FALSE(File_Exists(bills_.c_str())) << "Training Mode bills nothing";

    const std::string output = dir_ + "/smith.out";
    // The export works on the portfolio and the report type that the import left behind, so it has
    // to follow a successful import.
    ASSERT_EQ(Vendor_Export(portfolio_, kVendorNcas, output, program_, type_, "B"), kStatusOk)
        << Status_GetText(kStatusAppError);
    const std::string answer = qmk_test::ReadFile(output);
    EXPECT_NE(answer.find("459200101"), std::string::npos) << answer;
    EXPECT_NE(answer.find("037833100"), std::string::npos) << answer;
}

TEST_F(VendorExchange, TheNextRunOfTheSameEstateReplacesItsLots) {
    const std::string input = dir_ + "/jones.in";
    // Both runs use the same input name, so both lead to jones.qmk. The second import meets the
    // portfolio saved by the first, and its two lots give way to the single lot of 75 shares.
    qmk_test::WriteFile(input, "459200101,100\r\n037833100,50\r\n");
    ASSERT_EQ(Import(kVendorNcas, input, Date_Parse("20240315", kDateYyyymmdd)), kStatusOk);
    qmk_test::WriteFile(input, "037833100,75\r\n");
    ASSERT_EQ(Import(kVendorNcas, input, Date_Parse("20240315", kDateYyyymmdd)), kStatusOk)
        << Status_GetText(kStatusAppError);
    ASSERT_EQ(List_Count(portfolio_->lots), 1);
    void* first = nullptr;
    ASSERT_EQ(List_PeekAt(portfolio_->lots, 0, &first), 1);
    EXPECT_STREQ(static_cast<PortLot*>(first)->identifier, "037833100");
    EXPECT_EQ(List_Count(portfolio_->history), 1) << "the earlier run's history is gone";
}

// An ONESOURCE estate keeps the lots of earlier files; a run prices only the lots its file names.
TEST_F(VendorExchange, AnOnesourceRunEvaluatesOnlyTheLotsOfItsFile) {
    const std::string input = dir_ + "/FTTS.DAT";
    // Writes a header, one lot and a footer over the previous file. The seven header values match
    // the built-in layout from HEADER to VALFLD, so the date stands in DATE1 and DATE2 is empty;
    // the lot line holds CUSIP, PARSHARE and UKEY.
    const auto file = [&](const char* date, const char* lot) {
        qmk_test::WriteFile(input, std::string("\"HEADER:\",\"SMITH\",\"ESTATE\",\"D\",\"") + date +
                                       "\",\"\",\"I\"\r\n" + lot + "\"FOOT:\"\r\n");
    };
    file("03/15/2024", "\"459200101\",\"100\",\"K1\"\r\n");
    ASSERT_EQ(Import(kVendorFtts, input), kStatusOk) << Status_GetText(kStatusAppError);
    // The header names the same client and estate with a later date, so this run adds to the first
    // run's portfolio: one lot kept plus one new lot makes two.
    file("04/15/2024", "\"037833100\",\"50\",\"K2\"\r\n");
    ASSERT_EQ(Import(kVendorFtts, input), kStatusOk) << Status_GetText(kStatusAppError);

    ASSERT_NE(portfolio_, nullptr);
    EXPECT_EQ(List_Count(portfolio_->lots), 2) << "the earlier file's lot is kept";
    // report_lots holds the lots of the current run, while lots holds the whole estate.
    EXPECT_EQ(List_Count(portfolio_->report_lots), 1);
    const DateSerial second = Date_Parse("20240415", kDateYyyymmdd);
    EXPECT_EQ(portfolio_->date, second);
    // Looking up by the second date tells a kept lot from a priced one. Both lots are in the
    // portfolio, but a security entry for 15 April exists just for the lot named in the second
    // file.
    EXPECT_NE(Qsip_Find(portfolio_->securities, "037833100", second), nullptr);
    EXPECT_EQ(Qsip_Find(portfolio_->securities, "459200101", second), nullptr)
        << "the earlier file's lot was priced again";
}

// The answer has no row for a holding the import refused: the exchange is refused, naming the
// line, before anything is evaluated or kept. A page heading and a total are no holdings.
TEST_F(VendorExchange, ARefusedHoldingRefusesTheExchangeNamingItsLine) {
    const std::string input = dir_ + "/big.LKI";
    qmk_test::WriteFile(input,
                        "03/15/2024\r\n459200101,100\r\nPage 1 of 1\r\n"
                        "037833100,100000000000\r\nTotal 2 holdings\r\n");
    EXPECT_EQ(Import(kVendorLackner, input), kStatusAppError);
    EXPECT_EQ(portfolio_, nullptr);
    EXPECT_EQ(std::string(Status_GetText(kStatusAppError)),
              "Could not import '" + input +
                  "'! (line 4 \"037833100,100000000000\": shares that the lot cannot hold "
                  "exactly)");
    EXPECT_FALSE(File_Exists((estates_ + "/big.qmk").c_str()));

    // Without the refused line: the two report lines give no lots.
    qmk_test::WriteFile(input,
                        "03/15/2024\r\n459200101,100\r\nPage 1 of 1\r\n037833100,50\r\n"
                        "Total 2 holdings\r\n");
    ASSERT_EQ(Import(kVendorLackner, input), kStatusOk) << Status_GetText(kStatusAppError);
    EXPECT_EQ(List_Count(portfolio_->lots), 2);
}

TEST_F(VendorExchange, AnEmptyOrMissingFileIsNotImportedAndNothingIsKept) {
    qmk_test::WriteFile(dir_ + "/empty.in", "");
    // The first name exists with no content and the second does not exist at all; both must end in
    // the same status with a null portfolio.
    for (const std::string& input : {dir_ + "/empty.in", dir_ + "/none.in"}) {
        EXPECT_EQ(Import(kVendorNcas, input), kStatusAppError) << input;
        EXPECT_EQ(portfolio_, nullptr);
        const std::string text = Status_GetText(kStatusAppError);
        // rfind with position 0 matches at the start of the text or not at all, so this is a
        // prefix test. The reason in the brackets may differ between the two inputs.
        EXPECT_EQ(text.rfind("Could not import '" + input + "'! (", 0), 0u) << text;
    }
    EXPECT_FALSE(File_Exists((estates_ + "/empty.qmk").c_str()));
}

TEST_F(VendorExchange, AnUnknownVendorIsRefused) {
    // The input is an existing folder, so the message shows that the vendor code is what gets
    // reported. Import and export are tried with codes on opposite sides of the known range.
    EXPECT_EQ(Import(9, dir_), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Unknown vendor: 9!");
    Portfolio* empty = nullptr;
    ASSERT_EQ(Port_Create(&empty), kStatusOk);
    EXPECT_EQ(Vendor_Export(empty, -1, dir_, program_, kReportDeath, "B"), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Unknown vendor: -1!");
    (void)Port_Destroy(&empty);
}

TEST_F(VendorExchange, AnAnswerThatCannotBeWrittenIsAFailure) {
    const std::string input = dir_ + "/brown.in";
    qmk_test::WriteFile(input, "459200101,100\r\n");
    ASSERT_EQ(Import(kVendorNcas, input, Date_Parse("20240315", kDateYyyymmdd)), kStatusOk);
    // The export does not create a missing parent folder for the answer, whereas the import does
    // create the portfolio folder, as the next test shows.
    const std::string output = dir_ + "/no-such-folder/brown.out";
    EXPECT_EQ(Vendor_Export(portfolio_, kVendorNcas, output, program_, type_, "B"),
              kStatusAppError);
    const std::string text = Status_GetText(kStatusAppError);
    EXPECT_EQ(text.rfind("Could not export '" + output + "'! (", 0), 0u) << text;
}

TEST_F(VendorExchange, AFreshInstallationGetsItsPortfolioFolder) {
    // Four nested folders are missing below dir_, one with a space in its name, so creating just
    // the last level would not be enough.
    const std::string fresh = dir_ + "/home/Documents/QMK Systems/Tolvane";
    ASSERT_EQ(Setting_SetString("File", "Path", fresh.c_str()), 1);
    const std::string input = dir_ + "/estate.LKI";
    qmk_test::WriteFile(input, "03/31/2024\r\n459200101,100\r\n");
    ASSERT_EQ(Import(kVendorLackner, input), kStatusOk) << Status_GetText(kStatusAppError);
    EXPECT_EQ(std::string(portfolio_->path), fresh + "/estate.qmk");
    (void)Port_Destroy(&portfolio_);  // lets go of the file
    // Reading into a second portfolio proves what reached the disk; the first object would show
    // its lots and history even if the save had lost them.
    Portfolio* back = nullptr;
    ASSERT_EQ(Port_Create(&back), kStatusOk);
    ASSERT_EQ(Port_Read(back, (fresh + "/estate.qmk").c_str()), kStatusOk);
    EXPECT_EQ(List_Count(back->lots), 1);
    EXPECT_EQ(List_Count(back->history), 1) << "evaluated and kept";
    (void)Port_Destroy(&back);
}

// Outside Training Mode: the folder is checked before the evaluation, so nothing is charged.
TEST_F(VendorExchange, AFolderThatCannotBeMadeFailsNamingThePathBeforeAnythingIsCharged) {
    // SetUp chose training; the empty kind switches it off, so a charge would be possible in this
    // test.
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", ""), 1);
    // A regular file stands where a parent folder is needed, so creating plain/estates fails with
    // the system's "Not a directory", the reason quoted in the message.
    qmk_test::WriteFile(dir_ + "/plain", "a file, not a folder");
    ASSERT_EQ(Setting_SetString("File", "Path", (dir_ + "/plain/estates").c_str()), 1);
    const std::string input = dir_ + "/smith.in";
    qmk_test::WriteFile(input, "459200101,100\r\n");
    EXPECT_EQ(Import(kVendorNcas, input, Date_Parse("20240315", kDateYyyymmdd)), kStatusAppError);
    EXPECT_EQ(portfolio_, nullptr);
    EXPECT_STREQ(
        Status_GetText(kStatusAppError),
        ("Could not save '" + dir_ + "/plain/estates/smith.qmk'! (Not a directory)").c_str());
    EXPECT_FALSE(File_Exists(bills_.c_str())) << "charged for no answer";
}

TEST_F(VendorExchange, APipeAsTheInputIsRefusedAtOnce) {
    // Opening a pipe for reading blocks until something opens it for writing, and nothing here
    // does. The kind of file must therefore be checked before it is opened, or this test would
    // hang. The pipe bears the name that the folder dir_ leads to for this vendor.
    ASSERT_EQ(mkfifo((dir_ + "/LACKNER.LKI").c_str(), 0600), 0);
    EXPECT_EQ(Import(kVendorLackner, dir_), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 ("Could not import '" + dir_ + "/LACKNER.LKI'! ('" + dir_ +
                  "/LACKNER.LKI' is not a regular file)")
                     .c_str());
}

TEST_F(VendorExchange, ACorruptEarlierPortfolioIsNamedWithWhatToDo) {
    // smith.in leads to this very path, so the planted text is read as the estate's earlier
    // portfolio. The import stops there and passes the reader's own reason on in brackets.
    qmk_test::WriteFile(estates_ + "/smith.qmk", "not a portfolio\r\n");
    const std::string input = dir_ + "/smith.in";
    qmk_test::WriteFile(input, "459200101,100\r\n");
    EXPECT_EQ(Import(kVendorNcas, input), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError),
                 ("Could not read the portfolio '" + estates_ +
                  "/smith.qmk' of an earlier exchange of this estate (File has no version "
                  "information). Move it out of its folder and run the exchange again")
                     .c_str());
}

// The evaluation is done (and outside Training Mode charged): the answer is still owed, with the
// note that the portfolio was not kept.
TEST_F(VendorExchange, ASaveThatFailsAfterTheEvaluationStillAnswersAndSaysSo) {
    const PortFileHandlers built_in = PortFile_GetHandlers();
    // Starts from a copy of the built-in handlers and replaces the writer alone, so reading still
    // works as usual. The replacement sets errno, from which the note's "No space left on device"
    // comes.
    PortFileHandlers failing = built_in;
    failing.write_xml = [](const char*, const PortFileInfo&, Portfolio*) -> StatusCode {
        errno = ENOSPC;
        return kStatusSystemError;
    };
    PortFile_SetHandlers(&failing);
    const std::string input = dir_ + "/smith.in";
    qmk_test::WriteFile(input, "459200101,100\r\n");
    std::string note;
    // Called directly because the Import helper does not pass a note. The status stays kStatusOk
    // although the save failed; the note is what tells the caller.
    const StatusCode status = Vendor_Import(&portfolio_, kVendorNcas, input, program_, &type_,
                                            Date_Parse("20240315", kDateYyyymmdd), &note);
    // Must come before the assertion below: a failed ASSERT_EQ leaves the test at once, and the
    // failing writer would then stay in place for later tests.
    PortFile_SetHandlers(nullptr);
    ASSERT_EQ(status, kStatusOk) << Status_GetText(kStatusAppError);
    EXPECT_EQ(note, "The portfolio was not kept: could not save '" + estates_ +
                        "/smith.qmk' (No space left on device)");
    EXPECT_EQ(List_Count(portfolio_->history), 1);
    const std::string output = dir_ + "/smith.out";
    // The answer is made from the portfolio in memory, so it does not depend on the file that
    // could not be written.
    ASSERT_EQ(Vendor_Export(portfolio_, kVendorNcas, output, program_, type_, "B"), kStatusOk);
    EXPECT_NE(qmk_test::ReadFile(output).find("459200101"), std::string::npos);
}

}  // namespace
