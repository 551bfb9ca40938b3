// qmkadmin: the administrator of the installation-wide settings.
#include "admin/qa_app.h"
#include "platform/ui/app.h"

int main(int argc, char** argv) {
    plat::Application app(argc, argv);
    CQaApp admin;
    return admin.InitInstance() ? app.Run() : 0;
}
