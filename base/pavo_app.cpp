/*
 * Sets up the application: Russian file dialogs when constructed, a profile manager on the default
 * file before the base start-up, and widget queries tried before the base handles an address.
 */
#include "pavo_app.h"

#include "framework/core/app/profile_manager.h"
#include "framework/widgets/app_queries.h"
#include "framework/widgets/file_dialogs.h"

CPavoApp::CPavoApp() {
    InstallRussianFileDialogs();
}

CPavoApp::~CPavoApp() = default;

bool CPavoApp::OnApplicationInit() {
    SetProfileManager(new CxProfileManager(CxProfileManager::DefaultFile()));
    return CTarvikApp::OnApplicationInit();
}

bool CPavoApp::OnProcessURL(const QString& address) {
    if (ProcessWidgetAppQuery(address))
        return true;
    return CTarvikApp::OnProcessURL(address);
}
