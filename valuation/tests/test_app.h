// A valuation program's application started on a program folder of the test's own, so that its
// settings, portfolios and logs stay inside the test.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "foundation/appl.h"
#include "framework/switch.h"

namespace tv_test {

template <class App>
class TestApp : public App {
public:
    explicit TestApp(std::string folder) : folder_(std::move(folder)) {}
    StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override {
        Appl_SetProgramFolder(folder_.c_str());
        return App::InitIdentity(command_line);
    }

private:
    std::string folder_;
};

}  // namespace tv_test
