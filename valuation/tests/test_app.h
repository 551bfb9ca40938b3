// A valuation program's application started on a program folder of the test's own, so that its
// settings, portfolios and logs stay inside the test.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "foundation/appl.h"
#include "foundation/registry.h"
#include "framework/app.h"
#include "framework/switch.h"

namespace tv_test {

template <class App>
class TestApp : public App {
public:
    explicit TestApp(std::string folder) : folder_(std::move(folder)) {}
    StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override {
        Appl_SetProgramFolder(folder_.c_str());
        const StatusCode status = App::InitIdentity(command_line);
        // Each run starts without recent files: the profile outlives the programs of a
        // process, and it is this program's once its identity is set.
        for (int n = 1; n <= kRecentFileCount; ++n)
            (void)Reg_WriteProfileString("Recent File List", ("File" + std::to_string(n)).c_str(),
                                         nullptr);
        return status;
    }

private:
    std::string folder_;
};

}  // namespace tv_test
