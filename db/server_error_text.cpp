#include "server_error_text.h"

#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/translation.h"

#include <QDebug>
#include <QRegularExpression>

#include <errmsg.h>
#include <mysqld_error.h>

int SQLFrameworkCode(unsigned code) {
    switch (code) {
    case 1022:
        return SQLERR_DUPLICATE_KEY;
    case 1049:
        return SQLERR_UNKNOWN_DATABASE;
    case 2000:
        return SQLERR_UNKNOWN_CLIENT;
    case 2001:
    case 2002:
    case 2003:
    case 2004:
    case 2012:
    case 2016:
        return SQLERR_CANT_CONNECT;
    case 2005:
        return SQLERR_UNKNOWN_HOST;
    case 2006:
    case 2013:
        return SQLERR_CONNECTION_LOST;
    case 2007:
    case 2009:
        return SQLERR_PROTOCOL;
    case 2008:
        return SQLERR_OUT_OF_MEMORY;
    default:
        return -1;
    }
}

namespace {
// The client library says why a secure connection failed in the words of
// its TLS library; the server's certificate not being accepted is what the
// user can act on (the authority's file, the server's name).
bool CertificateRefused(const QString& words) {
    static const char* const marks[] = {"certificate", "verify",   "self-signed",
                                        "self signed", "hostname", "issuer"};
    for (const char* mark : marks)
        if (words.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    return false;
}

// The TLS library's words when the server ended the connection under it (a
// server stopped or crashed, a session killed): nothing about encryption.
bool ConnectionCut(const QString& words) {
    static const char* const marks[] = {"unexpected eof", "connection reset", "broken pipe"};
    for (const char* mark : marks)
        if (words.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    return false;
}

// The sentence for a kind of failure that has one; empty for the others.
QString Sentence(unsigned code, const QString& words) {
    const CxTr tr("ServerErrorText");
    switch (code) {
    case ER_LOCK_DEADLOCK:
        return tr("Сервер базы данных отменил транзакцию, чтобы не ждать вечно другую работу с "
                  "теми же данными (взаимная блокировка). Изменения не сохранены; действие "
                  "можно повторить.");
    case ER_LOCK_WAIT_TIMEOUT:
        return tr("Сервер базы данных не дождался данных, занятых другой работой. Изменения не "
                  "сохранены; действие можно повторить.");
    case ER_QUERY_INTERRUPTED:
        return tr("Запрос к базе данных прерван.");
    case ER_STATEMENT_TIMEOUT:
        return tr("Запрос к базе данных прерван: истекло время, отведённое на его выполнение.");
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
    case CR_SERVER_LOST_EXTENDED:
        return SQLErrorText(SQLERR_CONNECTION_LOST);
    case ER_ACCESS_DENIED_ERROR:
        return tr("Сервер базы данных не принял имя пользователя или пароль.");
    case ER_DBACCESS_DENIED_ERROR:
    case ER_TABLEACCESS_DENIED_ERROR:
    case ER_COLUMNACCESS_DENIED_ERROR:
    case ER_SPECIFIC_ACCESS_DENIED_ERROR:
        return tr("Пользователю, под которым программа подключена к серверу базы данных, это не "
                  "разрешено. Подключитесь пользователем, у которого есть права на эту базу "
                  "данных, или попросите администратора сервера дать их.");
    case ER_WRONG_DB_NAME:
        return tr("Сервер базы данных не принимает такое имя базы данных (например, оно длиннее "
                  "64 знаков). Укажите другое имя базы данных.");
    case ER_NO_SUCH_TABLE:
    case ER_BAD_FIELD_ERROR:
        return tr("Сервер базы данных не нашел данных, нужных программе: база данных "
                  "повреждена или создана другой версией программы.");
    case ER_DUP_ENTRY:
        return tr("Такая запись уже есть: значение, которое должно быть единственным, "
                  "повторяется.");
    case CR_SSL_CONNECTION_ERROR:
        if (ConnectionCut(words))
            return SQLErrorText(SQLERR_CONNECTION_LOST);
        // The file of the authority named in the settings is not there (the
        // connection names it after the library's words).
        if (words.contains(QLatin1String("No such file"), Qt::CaseInsensitive))
            return tr("Не найден файл центра сертификации, указанный для проверки сервера базы "
                      "данных. Соединение не установлено; укажите существующий файл.");
        if (CertificateRefused(words))
            return tr("Сертификат сервера базы данных не признан доверенным: его не подписал "
                      "указанный центр сертификации или он выдан другому серверу. Соединение "
                      "не установлено.");
        // No words: the connection itself found the session without a cipher.
        if (words.trimmed().isEmpty() ||
            words.contains(QLatin1String("does not support"), Qt::CaseInsensitive))
            return tr("Сервер базы данных не предлагает шифрования, а соединение должно быть "
                      "зашифрованным («Только зашифрованное соединение» или сертификат для "
                      "проверки сервера). Соединение не установлено.");
        return tr("Не удалось установить зашифрованное соединение с сервером базы данных.");
    default:
        break;
    }
    const int known = SQLFrameworkCode(code);
    return known != -1 ? SQLErrorText(known) : QString();
}
} // namespace

namespace {
// A refused login or right: the sentence says all the user can act on, and
// the server's words (the user and host in English) only repeat it.
bool AccessRefused(unsigned code) {
    switch (code) {
    case ER_ACCESS_DENIED_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
    case ER_TABLEACCESS_DENIED_ERROR:
    case ER_COLUMNACCESS_DENIED_ERROR:
    case ER_SPECIFIC_ACCESS_DENIED_ERROR:
        return true;
    default:
        return false;
    }
}
} // namespace

QString ServerErrorText(unsigned code, const QString& serverWords) {
    // The words may repeat what a user typed (a duplicate value): shown as
    // they are, a direction mark in them would turn the rest of the message.
    const QString words = VisibleControls(serverWords.trimmed());
    const QString sentence = Sentence(code, serverWords);
    // The client library's own words (it could not connect, the
    // connection broke) are English: they go to the program's log, and the
    // user reads only what they name (the server's socket or address).
    if (!sentence.isEmpty() && code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) {
        if (words.isEmpty())
            return sentence;
        qInfo().noquote() << words;
        // A name between quotes that stand apart ("Can't" quotes nothing).
        static const QRegularExpression quoted(QStringLiteral("(?:^|\\s)'([^']+)'(?=\\s|$)"));
        QStringList named;
        for (QRegularExpressionMatchIterator it = quoted.globalMatch(words); it.hasNext();)
            named << QStringLiteral("«%1»").arg(it.next().captured(1));
        return named.isEmpty() ? sentence
                               : QStringLiteral("%1\n(%2)").arg(sentence, named.join(u", "));
    }
    // Whoever helps the user finds the refusal's words in the program's log.
    if (AccessRefused(code)) {
        if (!words.isEmpty())
            qInfo().noquote() << words;
        return sentence;
    }
    if (!sentence.isEmpty())
        return words.isEmpty() ? sentence : QStringLiteral("%1\n(%2)").arg(sentence, words);
    return CxTr()("Сервер базы данных не выполнил запрос.", "ServerErrorText") + u'\n' + words +
           u'\n' + CxTr()("Код ошибки MySQL: ", "CxMySQL::GetSqlErrorString") +
           QString::number(code);
}
