// fendral32: capital-changes research.
#include "platform/ui/app.h"
#include "research/fd_app.h"

// Creates the Qt-side application first, then lets the research program run on it and returns its
// exit code.
int main(int argc, char** argv) {
    plat::Application app(argc, argv);
    CFdApp fendral;
    return fendral.Run(app);
}
