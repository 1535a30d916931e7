#include "translation.h"

#include "framework/core/app/profile_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <tuple>

// The texts of the message keys in the program's language: one line per key,
// the key and its text separated by a tab; "\n" in a text stands for a line
// break.
namespace {
QHash<QString, QString> LoadDictionary() {
    QHash<QString, QString> dictionary;
    QFile file(QStringLiteral(":/translate/ru.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return dictionary;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QStringView line : QStringTokenizer(text, u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        QString value = line.mid(tab + 1).toString();
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        dictionary.insert(line.left(tab).toString(), value);
    }
    return dictionary;
}

const QHash<QString, QString>& Dictionary() {
    static const QHash<QString, QString> dictionary = LoadDictionary();
    return dictionary;
}

bool IsMessageKey(const QString& text) {
    return text.startsWith(QLatin1String("msg")) && !text.contains(u' ');
}

// The user's translations and the texts seen in this run, by context and
// text. Texts are translated on report builds' threads too.
struct UserDictionary {
    QMutex lock;
    QHash<QString, QString> translations; // from the file read at start
    QHash<QString, CxTrEntry> seen;
    QString file;
};

UserDictionary& User() {
    static UserDictionary user;
    return user;
}

QString EntryKey(const QString& context, const QString& text) {
    return context + u'\x1f' + text;
}

// One line of the file: context, text and translation separated by tabs; a
// tab, a line break and a back-slash in them are written as \t, \n and \\.
QString Escaped(QString text) {
    return text.replace(u'\\', QLatin1String("\\\\"))
        .replace(u'\t', QLatin1String("\\t"))
        .replace(u'\n', QLatin1String("\\n"));
}

QString Unescaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next;
    }
    return out;
}

// A caller gives the default text (or a bare key) and the message key or its
// "Class::Method" context. A known message key answers its text (and is the
// text's context from then on, wherever it is asked for); anything else
// answers the text the caller gave. Contexts name places, not texts, so they
// are never looked up in the program's dictionary.
QString DictionaryText(const QString& textOrKey, QString* context) {
    const auto& dictionary = Dictionary();
    for (const QString& key : {*context, textOrKey})
        if (IsMessageKey(key)) {
            auto it = dictionary.constFind(key);
            if (it != dictionary.constEnd()) {
                *context = key;
                return *it;
            }
        }
    return textOrKey;
}

// The text as the program's dictionary gives it, unless the user translated
// it (in its context); each text is remembered for the localisation form.
QString Translate(const QString& textOrKey, const QString& givenContext) {
    QString context = givenContext;
    const QString text = DictionaryText(textOrKey, &context);
    if (text.isEmpty())
        return text;
    const QString key = EntryKey(context, text);
    UserDictionary& user = User();
    QMutexLocker locker(&user.lock);
    if (!user.seen.contains(key))
        user.seen.insert(key, CxTrEntry{context, text, QString()});
    const auto it = user.translations.constFind(key);
    return it != user.translations.constEnd() ? *it : text;
}

bool WriteStore(const QString& path, const QHash<QString, CxTrEntry>& kept, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QList<CxTrEntry> entries = kept.values();
    std::sort(entries.begin(), entries.end(), [](const CxTrEntry& a, const CxTrEntry& b) {
        return std::tie(a.context, a.text) < std::tie(b.context, b.text);
    });
    QString text;
    for (const CxTrEntry& e : std::as_const(entries))
        text +=
            Escaped(e.context) + u'\t' + Escaped(e.text) + u'\t' + Escaped(e.translation) + u'\n';
    file.write(text.toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Reads the file's lines (a line without its three parts is passed over).
bool ReadStore(const QString& path, QHash<QString, CxTrEntry>* kept, QString* error) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (const QStringView line : QStringTokenizer(text, u'\n', Qt::SkipEmptyParts)) {
        const QList<QStringView> parts = line.split(u'\t');
        if (parts.size() != 3 || parts[2].isEmpty())
            continue;
        CxTrEntry entry{Unescaped(parts[0]), Unescaped(parts[1]), Unescaped(parts[2])};
        kept->insert(EntryKey(entry.context, entry.text), entry);
    }
    return true;
}
} // namespace

QList<CxTrEntry> CxTrDictionary::Entries() {
    // The texts shown in this run alone: a text the run never showed (a
    // message of a work not done, one translated in an earlier run) is not
    // listed, whatever the dictionary or the file holds.
    QHash<QString, CxTrEntry> kept;
    ReadStore(StoreFile(), &kept, nullptr);
    UserDictionary& user = User();
    QList<CxTrEntry> entries;
    {
        QMutexLocker locker(&user.lock);
        entries = user.seen.values();
    }
    for (CxTrEntry& entry : entries)
        entry.translation = kept.value(EntryKey(entry.context, entry.text)).translation;
    std::sort(entries.begin(), entries.end(), [](const CxTrEntry& a, const CxTrEntry& b) {
        return std::tie(a.context, a.text) < std::tie(b.context, b.text);
    });
    return entries;
}

bool CxTrDictionary::SetTranslation(const QString& context, const QString& text,
                                    const QString& translation, QString* error) {
    return SetTranslation(QList<QString>{context}, text, translation, error);
}

bool CxTrDictionary::SetTranslation(const QList<QString>& contexts, const QString& text,
                                    const QString& translation, QString* error) {
    const QString path = StoreFile();
    QHash<QString, CxTrEntry> kept;
    if (!ReadStore(path, &kept, error))
        return false;
    for (const QString& context : contexts) {
        const QString key = EntryKey(context, text);
        if (translation.isEmpty())
            kept.remove(key);
        else
            kept.insert(key, CxTrEntry{context, text, translation});
    }
    return WriteStore(path, kept, error);
}

bool CxTrDictionary::Load(QString* error) {
    QHash<QString, CxTrEntry> kept;
    const bool read = ReadStore(StoreFile(), &kept, error);
    QHash<QString, QString> translations;
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        translations.insert(it.key(), it->translation);
    UserDictionary& user = User();
    QMutexLocker locker(&user.lock);
    user.translations = translations;
    return read;
}

QString CxTrDictionary::StoreFile() {
    UserDictionary& user = User();
    QMutexLocker locker(&user.lock);
    if (!user.file.isEmpty())
        return user.file;
    return QFileInfo(CxProfileManager::DefaultFile()).absolutePath() +
           QStringLiteral("/translations.tsv");
}

void CxTrDictionary::SetStoreFile(const QString& path) {
    UserDictionary& user = User();
    QMutexLocker locker(&user.lock);
    user.file = path;
}

QString CxTr::operator()(const char* text) const {
    return Translate(QString::fromUtf8(text), QString::fromLatin1(m_context));
}

QString CxTr::operator()(const QString& text) const {
    return Translate(text, QString::fromLatin1(m_context));
}

QString CxTr::operator()(const char* text, const char* context) const {
    return Translate(QString::fromUtf8(text), QString::fromLatin1(context));
}

QString CxTr::operator()(const QString& text, const char* context) const {
    return Translate(text, QString::fromLatin1(context));
}

QString CxTr::operator()(const QString& text, const QString& context) const {
    return Translate(text, context);
}

QString CxTr::operator()(const char* text, const QString& context) const {
    return Translate(QString::fromUtf8(text), context);
}

QString CxTr::Plural(qint64 count, const char* one, const char* few, const char* many) const {
    const qint64 n = count < 0 ? -count : count;
    const qint64 lastTwo = n % 100, last = n % 10;
    const char* form = lastTwo >= 11 && lastTwo <= 14 ? many
                       : last == 1                    ? one
                       : last >= 2 && last <= 4       ? few
                                                      : many;
    return (*this)(form).arg(count);
}
