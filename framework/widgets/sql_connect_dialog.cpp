#include "sql_connect_dialog.h"

#include "error_text.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/files/private_files.h"
#include "framework/core/sql/sql_connect.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "password_store.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <unistd.h>

namespace {
// The dialog's own texts.
constexpr CxTr Tr("CSQLConnectDlg");
CxSQLConnectAsk g_ask;
QString g_memoryFile;

const QString kSection = QStringLiteral("Connection");

QString MemoryFile() {
    return g_memoryFile.isEmpty() ? CxProfileManager::DefaultFile() : g_memoryFile;
}

// The key under which the keyring keeps a connection's password.
QString PasswordKey(const SQLConnectXML& info) {
    const QString place =
        info.get_Socket().isEmpty()
            ? info.get_Server() + (info.get_Port().isEmpty() ? QString() : u':' + info.get_Port())
            : info.get_Socket();
    return info.get_User() + u'@' + place + u'/' + info.get_Database();
}

// The user is told once that the password is kept in the settings file.
void TellPasswordInFile(CxProfileManager& memory) {
    if (memory.GetProfileString(kSection, QStringLiteral("PasswordFileTold"), QString()) ==
        QLatin1String("1"))
        return;
    memory.WriteProfileString(kSection, QStringLiteral("PasswordFileTold"), QStringLiteral("1"));
    CTarvikApp::AddAppQuery(
        QStringLiteral("messagebox:64:") +
        CxTr()("Связка ключей рабочего стола не отвечает, поэтому пароль "
               "подключения сохранен в файле настроек {file}, который доступен только "
               "вам.",
               "msgPasswordInFile")
            .replace(QLatin1String("{file}"), QDir::toNativeSeparators(memory.FileName())));
}

// Keeps the password in the keyring, or, where none answers, in the file
// (the owner's alone). The file names the key at once; the keyring's
// answer comes later, and a refusal (or none in time) puts the password in
// the file then, unless a later answer has named another key meanwhile.
void RememberPassword(CxProfileManager& memory, const SQLConnectXML& info) {
    const QString oldKey =
        memory.GetProfileString(kSection, QStringLiteral("PasswordKey"), QString());
    const QString password = info.get_Pass();
    const QString key = password.isEmpty() ? QString() : PasswordKey(info);
    memory.WriteProfileString(kSection, QStringLiteral("PasswordKey"), key);
    memory.WriteProfileString(kSection, QStringLiteral("Password"), QString());
    if (!oldKey.isEmpty() && oldKey != key)
        CxPasswordStore::Remove(oldKey);
    if (key.isEmpty())
        return;
    const QString file = memory.FileName();
    CxPasswordStore::Write(
        key, password, QCoreApplication::instance(), [file, key, password](bool kept) {
            CxProfileManager later(file);
            if (kept ||
                later.GetProfileString(kSection, QStringLiteral("PasswordKey"), QString()) != key)
                return;
            later.WriteProfileString(kSection, QStringLiteral("PasswordKey"), QString());
            later.WriteProfileString(kSection, QStringLiteral("Password"), password);
            TellPasswordInFile(later);
        });
}

// The password the keyring keeps for the start's connection, asked for as
// the start begins. The start waits for it a while, the window answering;
// one that comes later goes to the connection dialog standing then.
struct KeptPassword {
    QString key;
    bool came = false;
    QString password;
    // The dialog standing, which takes a late password.
    std::function<void(const QString& key, const QString& password)> late;
};
std::shared_ptr<KeptPassword>& StartPassword() {
    static auto* kept = new std::shared_ptr<KeptPassword>;
    return *kept;
}

// The remembered password: one the file keeps (an earlier start's, where
// no keyring answered) moves to the keyring once one answers; else the
// keyring is asked for the one kept under the file's key, and the start
// waits for its answer a while (empty when none came: the user is asked).
QString RecallPassword(CxProfileManager& memory, const SQLConnectXML& info) {
    const QString key = memory.GetProfileString(kSection, QStringLiteral("PasswordKey"), QString());
    if (key.isEmpty()) {
        const QString plain =
            memory.GetProfileString(kSection, QStringLiteral("Password"), QString());
        if (!plain.isEmpty()) {
            const QString file = memory.FileName();
            const QString newKey = PasswordKey(info);
            CxPasswordStore::Write(
                newKey, plain, QCoreApplication::instance(), [file, newKey, plain](bool kept) {
                    CxProfileManager later(file);
                    if (!kept || later.GetProfileString(kSection, QStringLiteral("Password"),
                                                        QString()) != plain)
                        return;
                    later.WriteProfileString(kSection, QStringLiteral("PasswordKey"), newKey);
                    later.WriteProfileString(kSection, QStringLiteral("Password"), QString());
                });
        }
        return plain;
    }
    auto kept = std::make_shared<KeptPassword>();
    kept->key = key;
    StartPassword() = kept;
    QEventLoop wait;
    const QPointer<QEventLoop> waiting(&wait);
    CxPasswordStore::Read(key, QCoreApplication::instance(),
                          [kept, waiting](const std::optional<QString>& password) {
                              kept->came = true;
                              kept->password = password.value_or(QString());
                              if (waiting)
                                  waiting->quit();
                              else if (kept->late)
                                  kept->late(kept->key, kept->password);
                          });
    QTimer::singleShot(CxPasswordStore::Timeout(), &wait, &QEventLoop::quit);
    wait.exec();
    return kept->password;
}

void Recall(SQLConnectXML& info) {
    CxProfileManager memory(MemoryFile());
    if (memory.GetProfileString(kSection, QStringLiteral("Server"), QString()).isEmpty())
        return;
    auto get = [&](const char* entry) {
        return memory.GetProfileString(kSection, QString::fromLatin1(entry), QString());
    };
    info.put_Server(get("Server"));
    info.put_Port(get("Port"));
    info.put_Socket(get("Socket"));
    info.put_User(get("User"));
    info.put_Database(get("Database"));
    info.put_Ssl(get("Ssl"));
    info.put_SslCa(get("SslCa"));
    info.put_Pass(RecallPassword(memory, info));
}

void Remember(const SQLConnectXML& info) {
    // The file may hold a password: it is made the user's alone before the
    // password goes in (rewrites keep the permissions), in a folder of the
    // user's alone when the program makes it.
    const QString file = MemoryFile();
    CxPrivateFiles::MakeFolder(QFileInfo(file).absolutePath());
    if (const int fd = CxPrivateFiles::OpenDescriptor(file); fd >= 0)
        ::close(fd);
    CxProfileManager memory(file);
    memory.WriteProfileString(kSection, QStringLiteral("Server"), info.get_Server());
    memory.WriteProfileString(kSection, QStringLiteral("Port"), info.get_Port());
    memory.WriteProfileString(kSection, QStringLiteral("Socket"), info.get_Socket());
    memory.WriteProfileString(kSection, QStringLiteral("User"), info.get_User());
    memory.WriteProfileString(kSection, QStringLiteral("Database"), info.get_Database());
    memory.WriteProfileString(kSection, QStringLiteral("Ssl"), info.get_Ssl());
    memory.WriteProfileString(kSection, QStringLiteral("SslCa"), info.get_SslCa());
    RememberPassword(memory, info);
}

// An environment variable of the application: its name in capitals, then
// the suffix ("MYAPP_SOCKET" for an application named MyApp).
QByteArray EnvironmentName(const char* suffix) {
    QString name = QCoreApplication::applicationName().toUpper();
    for (QChar& c : name)
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z')))
            c = u'_';
    return name.toLatin1() + '_' + suffix;
}

bool AskWithDialog(SQLConnectXML& info, const QString& reason) {
    CSQLConnectDlg dialog;
    dialog.SetInfo(info);
    dialog.SetErrorText(reason);
    // The keyring's answer that comes while the dialog stands fills the
    // field, for the connection it was kept for.
    const std::shared_ptr<KeptPassword> kept = StartPassword();
    if (kept && !kept->came)
        kept->late = [&dialog](const QString& key, const QString& password) {
            if (PasswordKey(dialog.GetInfo()) == key)
                dialog.OfferPassword(password);
        };
    const auto gone = qScopeGuard([kept] {
        if (kept)
            kept->late = {};
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    info = dialog.GetInfo();
    return true;
}
} // namespace

CSQLConnectDlg::CSQLConnectDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Tr("Подключение к базе данных"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(Tr("Укажите, где находится база данных программы. Для сервера на этом "
                                "компьютере можно указать сокет вместо порта."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_error = new CxErrorText(this, 6);
    layout->addWidget(m_error);

    auto* form = new QFormLayout;
    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("Server"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("Port"));
    m_port->setRange(0, 65535);
    m_port->setSpecialValueText(Tr("по умолчанию"));
    m_socket = new QLineEdit(this);
    m_socket->setObjectName(QStringLiteral("Socket"));
    m_socket->setPlaceholderText(Tr("по умолчанию"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("User"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_database = new QLineEdit(this);
    m_database->setObjectName(QStringLiteral("Database"));
    // The connection is encrypted whenever the server offers it; on an
    // office network the user may refuse any other, and name the authority
    // whose signature proves the server is the one meant.
    m_ssl = new QCheckBox(Tr("Только зашифрованное соединение"), this);
    m_ssl->setObjectName(QStringLiteral("Ssl"));
    m_sslCa = new QLineEdit(this);
    m_sslCa->setObjectName(QStringLiteral("SslCa"));
    m_sslCa->setPlaceholderText(Tr("не проверять"));
    m_sslCa->setToolTip(
        Tr("Файл сертификата центра, которым подписан сертификат сервера (PEM); с ним соединение "
           "только зашифрованное"));
    auto* browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("SslCaBrowse"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(Tr("Выбрать файл сертификата"));
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, Tr("Сертификат для проверки сервера"), m_sslCa->text(),
            Tr("Сертификаты (*.pem *.crt);;Все файлы (*)"));
        if (!file.isEmpty())
            m_sslCa->setText(file);
    });
    auto* authority = new QHBoxLayout;
    authority->addWidget(m_sslCa, 1);
    authority->addWidget(browse);
    form->addRow(Tr("Сервер:"), m_server);
    form->addRow(Tr("Порт:"), m_port);
    form->addRow(Tr("Сокет:"), m_socket);
    form->addRow(Tr("Пользователь:"), m_user);
    form->addRow(Tr("Пароль:"), m_password);
    form->addRow(Tr("База данных:"), m_database);
    form->addRow(QString(), m_ssl);
    form->addRow(Tr("Сертификат сервера:"), authority);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("Подключиться"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Выход"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(440, sizeHint().height());
}

void CSQLConnectDlg::SetInfo(const SQLConnectXML& info) {
    m_server->setText(info.get_Server());
    m_port->setValue(info.get_Port().toInt());
    m_socket->setText(info.get_Socket());
    m_user->setText(info.get_User());
    m_password->setText(info.get_Pass());
    m_database->setText(info.get_Database());
    m_ssl->setChecked(info.get_Ssl() == QLatin1String("1"));
    m_sslCa->setText(info.get_SslCa());
}

SQLConnectXML CSQLConnectDlg::GetInfo() const {
    SQLConnectXML info;
    info.put_Server(m_server->text().trimmed());
    info.put_Port(m_port->value() ? QString::number(m_port->value()) : QString());
    info.put_Socket(m_socket->text().trimmed());
    info.put_User(m_user->text().trimmed());
    info.put_Pass(m_password->text());
    info.put_Database(m_database->text().trimmed());
    info.put_Ssl(m_ssl->isChecked() ? QStringLiteral("1") : QString());
    info.put_SslCa(m_sslCa->text().trimmed());
    return info;
}

void CSQLConnectDlg::OfferPassword(const QString& password) {
    if (m_password->text().isEmpty() && !m_password->isModified())
        m_password->setText(password);
}

void CSQLConnectDlg::SetErrorText(const QString& text) {
    m_error->SetText(text);
}

void SetSQLConnectAsk(CxSQLConnectAsk ask) {
    g_ask = std::move(ask);
}

void SetSQLConnectMemoryFile(const QString& fileName) {
    g_memoryFile = fileName;
}

CxSQL* DoSQLConnect(CxSQL* connection, SQLConnectXML* info, const QByteArray& creationScript,
                    const QString& reason) {
    std::unique_ptr<CxSQL> sql(connection);
    if (!sql || !info)
        return nullptr;
    // A keyring's answer after the start's connection goes nowhere.
    const auto started = qScopeGuard([] { StartPassword().reset(); });
    const CxSQLConnectAsk ask = g_ask ? g_ask : CxSQLConnectAsk(AskWithDialog);

    SQLConnectXML tried = *info;
    Recall(tried);
    // The launcher's choice of server wins over a remembered one.
    const QByteArray server = EnvironmentName("SERVER");
    const QByteArray socket = EnvironmentName("SOCKET");
    if (qEnvironmentVariableIsSet(server.constData()))
        tried.put_Server(qEnvironmentVariable(server.constData()));
    if (qEnvironmentVariableIsSet(socket.constData()))
        tried.put_Socket(qEnvironmentVariable(socket.constData()));

    // The remembered connection was in a settings file that turned out
    // damaged: the settings tried now are the defaults, and connecting with
    // them could make a new, empty database. The user looks first.
    QString why = reason;
    static QSet<QString> toldDamaged;
    const QString damaged = CxProfileManager::DamagedCopy(MemoryFile());
    if (why.isEmpty() && !damaged.isEmpty() && !toldDamaged.contains(MemoryFile())) {
        toldDamaged.insert(MemoryFile());
        why = CxTr()("Файл настроек «{file}» повреждён, и сохранённые параметры подключения "
                     "из него не прочитаны (повреждённый файл перенесён в «{aside}»). "
                     "Проверьте параметры подключения: если такой базы данных на сервере нет, "
                     "программа создаст новую, пустую.",
                     "msgConnectionSettingsDamaged")
                  .replace(QLatin1String("{file}"), QDir::toNativeSeparators(MemoryFile()))
                  .replace(QLatin1String("{aside}"), QDir::toNativeSeparators(damaged));
    }
    bool answered = false;
    if (!why.isEmpty()) {
        if (!ask(tried, why)) {
            *info = tried;
            return nullptr;
        }
        answered = true;
    }
    for (;;) {
        QString error;
        if (SQLConnectOrCreate(sql.get(), tried, creationScript, &error) ==
            SQLConnectResult::Connected) {
            if (answered)
                Remember(tried);
            // A connection nobody named goes by its database: the main
            // window's title shows it beside the user.
            if (tried.get_Name().isEmpty()) {
                tried.put_Name(tried.get_Database());
                if (SQLConnectXML* own = sql->GetConnectInfo())
                    own->put_Name(tried.get_Name());
            }
            *info = tried;
            if (g_pBaseSQLConnection.get() != sql.get())
                g_pBaseSQLConnection.reset(sql.get());
            return sql.release();
        }
        if (error.isEmpty())
            error = CTarvikApp::TakeErrorMessages();
        CTarvikApp::ClearErrorMessages();
        if (!ask(tried, Tr("Не удалось подключиться к базе данных.") + u'\n' + error)) {
            *info = tried;
            return nullptr;
        }
        answered = true;
    }
}
