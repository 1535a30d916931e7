#include "encrypted_login.h"

#include <cstdarg>
#include <cstring>
#include <errmsg.h>
#include <mysql/plugin_auth.h>

namespace {
// The name the login goes under until the server names the user's method.
constexpr char kStepName[] = "kelda_encrypted_login";

// The library's authentication plugin, as its mysql/client_plugin.h declares
// it; that header cannot be included as Debian ships it (it includes
// ma_compress.h, which the package lacks). The layout is the library's
// stable plugin interface, version 1.0.
struct AuthenticationStep {
    int type;
    unsigned int interfaceVersion;
    const char* name;
    const char* author;
    const char* description;
    unsigned int version[3];
    const char* license;
    void* mysqlApi;
    int (*init)(char*, size_t, int, va_list);
    int (*deinit)();
    int (*options)(const char*, const void*);
    int (*authenticate)(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql);
};
constexpr int kAuthenticationPlugin = 2; // MYSQL_CLIENT_AUTHENTICATION_PLUGIN
constexpr unsigned kAuthenticationInterfaceVersion = 0x0100;
} // namespace

extern "C" {
struct st_mysql_client_plugin;
st_mysql_client_plugin* STDCALL mysql_client_register_plugin(MYSQL* mysql,
                                                             st_mysql_client_plugin* plugin);
}

namespace {
int Authenticate(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql) {
    if (!(mysql->server_capabilities & CLIENT_SSL)) {
        SET_CLIENT_ERROR(mysql, CR_SSL_CONNECTION_ERROR, "HY000", "");
        return CR_ERROR;
    }
    // The library answers the greeting with this packet: TLS first, then the
    // login with no data of ours; the server answers by naming the user's
    // own method, and the library goes on with that.
    static const unsigned char nothing = 0;
    return vio->write_packet(vio, &nothing, 0) ? CR_ERROR : CR_OK;
}

AuthenticationStep g_step = {kAuthenticationPlugin,
                             kAuthenticationInterfaceVersion,
                             kStepName,
                             "Kelda2",
                             "Refuses a server without TLS before the login",
                             {1, 0, 0},
                             "GPL",
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             Authenticate};

// The library keeps its plugins for the whole process: registered once.
bool Registered() {
    static const bool registered = [] {
        MYSQL* handle = mysql_init(nullptr);
        if (!handle)
            return false;
        const bool done =
            mysql_client_register_plugin(
                handle, reinterpret_cast<st_mysql_client_plugin*>(&g_step)) != nullptr;
        mysql_close(handle);
        return done;
    }();
    return registered;
}
} // namespace

bool RequireEncryptedLogin(MYSQL* handle) {
    const my_bool on = 1;
    return Registered() && mysql_options(handle, MYSQL_OPT_SSL_ENFORCE, &on) == 0 &&
           mysql_options(handle, MYSQL_DEFAULT_AUTH, kStepName) == 0;
}
