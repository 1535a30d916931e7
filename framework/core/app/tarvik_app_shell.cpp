// The application shell services of CTarvikApp: the start-up sequence, the
// settings store, named application pointers and queued command addresses.
// They work without a running QCoreApplication where they can, so that the
// tests of every layer may call the static services directly.
#include "framework/core/tarvik_app.h"

#include "cmd_handler_info.h"
#include "framework/core/job_run.h"
#include "framework/core/table/self_register.h"
#include "framework/core/xml/cfg_base.h"
#include "profile_manager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <memory>

namespace {
// This one mutex guards the store, the named pointers, the command addresses, the queued addresses
// and the all-users file name. QMutex is not recursive, so code that holds it must not call any of
// these services.
QMutex g_profileMutex;
std::unique_ptr<CxProfileManagerBase> g_profileManager;
QHash<QString, void*> g_appPointers;
QHash<unsigned, QString> g_cmdToURL;
QStringList g_appQueries;

// Before any store is installed (and in the tests of other layers) settings
// live in memory only. The store is the window's: a job is handed what it
// needs of it when it starts.
CxProfileManagerBase* CurrentProfileManager() {
    CxJobRun::CheckWindowObject("settings");
    // Callers already hold g_profileMutex. An in-memory store created here is deleted when
    // SetProfileManager installs another store, and the values written to it are lost.
    if (!g_profileManager)
        g_profileManager = std::make_unique<CxProfileManager>();
    return g_profileManager.get();
}
} // namespace

int CTarvikApp::Run() {
    int result = 1;
    if (InitInstance())
        result = QCoreApplication::instance() ? QCoreApplication::exec() : 0;
    const int exitResult = ExitInstance();
    // InitInstance failing gives 1. Without a QCoreApplication the result is 0 and no event loop
    // runs. ExitInstance always runs, and its code counts only when the run returned 0: exec 3
    // gives 3, while exec 0 with ExitInstance 2 gives 2.
    return result ? result : exitResult;
}

bool CTarvikApp::InitInstance() {
    CSelfRegisterObject::RegisterAll();
    int bitmapId = 0;
    int textRect[4] = {0, 0, 0, 0};
    GetSplashScreenInfo(bitmapId, textRect);
    // The configuration object is the framework's from here on; its loading
    // is the start-up hook's (LoadConfig).
    if (xCfgBase2* config = OnCreateConfigObject())
        SetConfig(config);
    InitHelpSystem(QString());
    // OnCreateMainWindow runs only if OnApplicationInit succeeded. Its default returns false, so
    // Run returns 1 unless a subclass overrides it.
    return OnApplicationInit() && OnCreateMainWindow();
}

int CTarvikApp::ExitInstance() {
    return 0;
}

bool CTarvikApp::GetSplashScreenInfo(int&, int[4]) {
    return false;
}

xCfgBase2* CTarvikApp::OnCreateConfigObject() {
    return nullptr;
}

void CTarvikApp::InitHelpSystem(const QString&) {}

bool CTarvikApp::OnApplicationInit() {
    return true;
}

bool CTarvikApp::OnCreateMainWindow() {
    return false;
}

bool CTarvikApp::LoadConfig(bool) {
    xCfgBase2* config = GetConfig();
    // Returns false when no configuration object has been set.
    return config && config->LoadConfig();
}

QString CTarvikApp::GetAppString(unsigned) {
    return QString();
}

QString CTarvikApp::GetToolTipText(unsigned, const QString& defaultText) {
    return defaultText;
}

void* CTarvikApp::GetAppPointer(const QString& name) {
    QMutexLocker lock(&g_profileMutex);
    return g_appPointers.value(name, nullptr);
}

bool CTarvikApp::OnMapCmdToURL(unsigned id, int code, CxCmdHandlerInfo* info) {
    QString address;
    {
        QMutexLocker lock(&g_profileMutex);
        // The address is copied under the lock, and the lock is released before AddAppQuery, which
        // takes the same mutex.
        address = g_cmdToURL.value(id);
    }
    if (code != 0 || address.isEmpty())
        return false;
    // With info given, the call only tells whether the command is mapped; with no info, the
    // address is queued to run.
    if (!info)
        AddAppQuery(address);
    return true;
}

bool CTarvikApp::OnProcessURL(const QString&) {
    return false;
}

void CTarvikApp::SetProfileManager(CxProfileManagerBase* manager) {
    QMutexLocker lock(&g_profileMutex);
    // Resetting deletes the previous store. Passing null makes the next access create a fresh
    // in-memory store.
    g_profileManager.reset(manager);
}

CxProfileManagerBase* CTarvikApp::GetProfileManager() {
    QMutexLocker lock(&g_profileMutex);
    // The pointer is used outside the lock and stays valid only until the next SetProfileManager.
    return CurrentProfileManager();
}

QString CTarvikApp::GetProfileString(const QString& section, const QString& entry,
                                     const QString& defaultValue) {
    QMutexLocker lock(&g_profileMutex);
    return CurrentProfileManager()->GetProfileString(section, entry, defaultValue);
}

bool CTarvikApp::WriteProfileString(const QString& section, const QString& entry,
                                    const QString& value) {
    QMutexLocker lock(&g_profileMutex);
    return CurrentProfileManager()->WriteProfileString(section, entry, value);
}

int CTarvikApp::GetProfileInt(const QString& section, const QString& entry, int defaultValue) {
    QMutexLocker lock(&g_profileMutex);
    // The base method reads through the store's own virtual GetProfileString rather than through
    // CTarvikApp, so the mutex is not taken a second time.
    return CurrentProfileManager()->GetProfileInt(section, entry, defaultValue);
}

bool CTarvikApp::WriteProfileInt(const QString& section, const QString& entry, int value) {
    QMutexLocker lock(&g_profileMutex);
    return CurrentProfileManager()->WriteProfileInt(section, entry, value);
}

namespace {
QString g_allUsersFile;

QString AllUsersFile() {
    // A file set with SetAllUsersFile takes precedence. Otherwise the file is AllUsers.conf next
    // to the per-user file: ".../Org/App.conf" gives ".../Org/AllUsers.conf".
    if (!g_allUsersFile.isEmpty())
        return g_allUsersFile;
    const QString user = CxProfileManager::DefaultFile();
    return QFileInfo(user).absolutePath() + QStringLiteral("/AllUsers.conf");
}
} // namespace

void CTarvikApp::SetAllUsersFile(const QString& fileName) {
    QMutexLocker lock(&g_profileMutex);
    g_allUsersFile = fileName;
}

QString CTarvikApp::GetAllUsersString(const QString& section, const QString& entry,
                                      const QString& defaultValue) {
    QMutexLocker lock(&g_profileMutex);
    // Each call builds a new store that rereads and checks the whole file; nothing is kept between
    // calls.
    CxProfileManager store(AllUsersFile());
    return store.GetProfileString(section, entry, defaultValue);
}

bool CTarvikApp::WriteAllUsersString(const QString& section, const QString& entry,
                                     const QString& value) {
    QMutexLocker lock(&g_profileMutex);
    CxProfileManager store(AllUsersFile());
    return store.WriteProfileString(section, entry, value);
}

void CTarvikApp::RegisterAppPointer(const QString& name, void* pointer) {
    QMutexLocker lock(&g_profileMutex);
    // A null pointer removes the name from the list.
    if (pointer)
        g_appPointers.insert(name, pointer);
    else
        g_appPointers.remove(name);
}

void CTarvikApp::RegisterCmdToURL(unsigned id, const QString& address) {
    QMutexLocker lock(&g_profileMutex);
    // A later registration for the same id replaces the earlier address.
    g_cmdToURL.insert(id, address);
}

void CTarvikApp::AddAppQuery(const QString& address, int) {
    bool first = false;
    {
        QMutexLocker lock(&g_profileMutex);
        // Only the first address added to an empty queue schedules processing; later ones are
        // handled by that pending call.
        first = g_appQueries.isEmpty();
        g_appQueries << address;
    }
    // Addresses run after the current command returns, in the order queued.
    if (first && s_instance && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            s_instance,
            [app = QPointer<CTarvikApp>(s_instance)] {
                // The call is skipped if the application was destroyed before the queued call ran.
                if (app)
                    app->ProcessAppQueries();
            },
            Qt::QueuedConnection);
}

namespace {
int g_appFlags = 0;
} // namespace

int CTarvikApp::GetAppFlags() {
    return g_appFlags;
}

void CTarvikApp::SetAppFlags(int flags) {
    g_appFlags = flags;
}

QStringList CTarvikApp::TakeAppQueries() {
    QMutexLocker lock(&g_profileMutex);
    QStringList queries;
    // Swapping empties the queue under the lock. Addresses queued while these run start a new
    // queue and schedule another call.
    queries.swap(g_appQueries);
    return queries;
}

void CTarvikApp::ProcessAppQueries() {
    // An address that no handler takes is only logged and then dropped.
    for (const QString& address : TakeAppQueries())
        if (!OnProcessURL(address))
            qInfo().noquote() << "no handler for the command address" << address;
}
