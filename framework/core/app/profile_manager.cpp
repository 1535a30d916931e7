#include "profile_manager.h"

#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"

#include "framework/core/translation.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringTokenizer>
#include <algorithm>

int CxProfileManagerBase::GetProfileInt(const QString& section, const QString& entry,
                                        int defaultValue) {
    const QString text = GetProfileString(section, entry, QString()).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : defaultValue;
}

bool CxProfileManagerBase::WriteProfileInt(const QString& section, const QString& entry,
                                           int value) {
    return WriteProfileString(section, entry, QString::number(value));
}

QString CxProfileManagerBase::MakePath(const QString& section, const QString& entry) {
    return section.isEmpty() ? entry : section + u'\\' + entry;
}

// --- the plain store ---

namespace {
// QSettings treats both slashes as level separators; the file keeps the
// levels of a path as INI groups, which reads naturally for the user.
QString FileKey(const QString& path) {
    QString key = path;
    key.replace(u'\\', u'/');
    return key;
}
} // namespace

namespace {
QMutex g_damagedMutex;
QHash<QString, QString> g_damaged; // file -> where it was set aside

// What QSettings writes: sections, settings, comments and blank lines, in
// UTF-8 text. Anything else is a file that something else wrote over or
// into; read as settings, it would lose some of them unseen.
bool IsSettingsText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // QSettings writes control characters escaped, never as they are.
        if (std::any_of(line.begin(), line.end(),
                        [](QChar c) { return c.unicode() < 0x20 && c != u'\t'; }))
            return false;
        if (!(line.startsWith(u'[') && line.endsWith(u']')) && !line.contains(u'='))
            return false;
    }
    return true;
}

// Sets a damaged settings file aside and tells the user; answers whether
// the file may be read.
bool CheckSettingsFile(const QString& fileName) {
    {
        // One that could not be moved is told of once.
        QMutexLocker lock(&g_damagedMutex);
        if (g_damaged.value(fileName) == fileName)
            return false;
    }
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.readAll();
    file.close();
    {
        QSettings probe(fileName, QSettings::IniFormat);
        if (probe.status() == QSettings::NoError && IsSettingsText(bytes))
            return true;
    }
    const QString aside = fileName + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool moved = QFile::rename(fileName, aside);
    {
        QMutexLocker lock(&g_damagedMutex);
        g_damaged.insert(fileName, moved ? aside : fileName);
    }
    const QString notice =
        moved ? CxTr()("Файл настроек «{file}» повреждён и не прочитан. Он перенесён в "
                       "«{aside}»; настройки, которые в нём хранились (в том числе параметры "
                       "подключения к базе данных), нужно задать снова.",
                       "msgSettingsFileDamaged")
                    .replace(QLatin1String("{aside}"), QDir::toNativeSeparators(aside))
              : CxTr()("Файл настроек «{file}» повреждён и не прочитан, а перенести его не "
                       "удалось; настройки, которые в нём хранились (в том числе параметры "
                       "подключения к базе данных), нужно задать снова.",
                       "msgSettingsFileDamagedStays");
    const QString text =
        QString(notice).replace(QLatin1String("{file}"), QDir::toNativeSeparators(fileName));
    CTarvikApp::AddErrorMessage(text);
    CTarvikApp::AddAppQuery(QStringLiteral("messagebox:48:") + text);
    return moved;
}
} // namespace

QString CxProfileManager::DamagedCopy(const QString& fileName) {
    QMutexLocker lock(&g_damagedMutex);
    return g_damaged.value(fileName);
}

CxProfileManager::CxProfileManager(const QString& fileName) : m_fileName(fileName) {
    if (!CheckSettingsFile(m_fileName))
        return;
    QSettings file(m_fileName, QSettings::IniFormat);
    for (const QString& key : file.allKeys()) {
        QString path = key;
        path.replace(u'/', u'\\');
        m_values.insert(path, file.value(key).toString());
    }
}

QString CxProfileManager::GetProfileString(const QString& section, const QString& entry,
                                           const QString& defaultValue) {
    return m_values.value(MakePath(section, entry), defaultValue);
}

bool CxProfileManager::WriteProfileString(const QString& section, const QString& entry,
                                          const QString& value) {
    const QString path = MakePath(section, entry);
    m_values.insert(path, value);
    if (m_fileName.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSettings file(m_fileName, QSettings::IniFormat);
    file.setValue(FileKey(path), value);
    file.sync();
    return file.status() == QSettings::NoError;
}

QString CxProfileManager::DefaultFile() {
    const QString app = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           (organisation.isEmpty() ? app : organisation) + u'/' + app + QStringLiteral(".conf");
}

// --- the database store ---

CxSQLProfileManager::CxSQLProfileManager(CxSQL* sql, const QString& table, const QString& user)
    : m_sql(sql), m_table(table), m_user(user) {
    if (!m_sql)
        return;
    m_sql->WatchTable(m_table);
    RequestForNotify(QStringLiteral("SQL"), m_table);
}

void CxSQLProfileManager::OnNotify(const QString&, const QString&) {
    QMutexLocker lock(&m_keptLock);
    m_kept.clear();
}

QString CxSQLProfileManager::StoredPath(const QString& path) {
    bool fits = path.size() <= kPathLength && !path.endsWith(u' ');
    for (QChar c : path)
        fits = fits && !c.isSurrogate();
    if (fits)
        return path;
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
    QString start = path.left(kPathLength - digest.size() - 1);
    for (QChar& c : start)
        if (c.isSurrogate())
            c = QChar(QChar::ReplacementCharacter);
    return start + u'#' + digest;
}

QString CxSQLProfileManager::GetProfileString(const QString& section, const QString& entry,
                                              const QString& defaultValue) {
    if (!m_sql)
        return defaultValue;
    const QString path = StoredPath(MakePath(section, entry));
    {
        QMutexLocker lock(&m_keptLock);
        if (const auto kept = m_kept.constFind(path); kept != m_kept.cend())
            return kept->value_or(defaultValue);
    }
    CxResult res =
        m_sql->Execute(QStringLiteral("SELECT cValue FROM %1 WHERE cUser=%2 AND cPath=%3")
                           .arg(SafeSQLName(m_table), SafeSQL(m_user), SafeSQL(path)));
    // A read that failed is not kept: the next one asks again.
    if (!res.isValid())
        return defaultValue;
    std::optional<QString> value;
    if (res.FetchRow() && !res.IsNull(0))
        value = res.SFieldValue(0);
    QMutexLocker lock(&m_keptLock);
    m_kept.insert(path, value);
    return value.value_or(defaultValue);
}

bool CxSQLProfileManager::WriteProfileString(const QString& section, const QString& entry,
                                             const QString& value) {
    if (!m_sql)
        return false;
    const QString path = StoredPath(MakePath(section, entry));
    {
        // The table holds that value already, as far as this copy knows (a
        // change by another copy drops what is kept): a window storing its
        // unchanged state as it closes sends nothing and does not wait for a
        // busy server.
        QMutexLocker lock(&m_keptLock);
        if (const auto kept = m_kept.constFind(path); kept != m_kept.cend() && *kept == value)
            return true;
    }
    // One statement, so that two running copies writing the same setting
    // leave one row (the unique key on cUser, cPath).
    const CxSQLWrites writes(m_sql, {m_table});
    CxResult res = m_sql->Execute(
        QStringLiteral("INSERT INTO %1 (cUser,cPath,cValue) VALUES "
                       "(%2,%3,%4) ON DUPLICATE KEY UPDATE "
                       "cValue=VALUES(cValue)")
            .arg(SafeSQLName(m_table), SafeSQL(m_user), SafeSQL(path), SafeSQL(value)));
    QMutexLocker lock(&m_keptLock);
    // A refused write leaves the row as it was, which the next read asks.
    if (res.isValid())
        m_kept.insert(path, value);
    else
        m_kept.remove(path);
    return res.isValid();
}
