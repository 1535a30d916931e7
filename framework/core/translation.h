#pragma once
// The program's texts pass through the dictionary with the context they
// belong to: a class and method ("CSQLRestore::Restore"), or a message key
// ("msgName") that names the text itself. A file whose texts share one
// context keeps one CxTr, named Tr, bound to it; a file that names the
// context at each call keeps an unbound one. Either way a text the
// dictionary does not hold comes back as written.
#include <QList>
#include <QString>

class CxTr {
public:
    constexpr CxTr() = default;
    explicit constexpr CxTr(const char* context) : m_context(context) {}

    // The text (UTF-8 in the source) in the bound context.
    QString operator()(const char* text) const;
    QString operator()(const QString& text) const;
    // The text in the context or under the message key given here.
    QString operator()(const char* text, const char* context) const;
    QString operator()(const QString& text, const char* context) const;
    QString operator()(const char* text, const QString& context) const;
    QString operator()(const QString& text, const QString& context) const;
    // A count in its phrase, in the form Russian gives it for that number:
    // one for 1, 21, 101 ("добавлена %1 строка"), few for 2-4, 22-24
    // ("добавлены %1 строки"), many for 0, 5-20, 25 ("добавлено %1 строк");
    // the number stands for %1. Only the form used passes through the
    // dictionary, in the bound context.
    QString Plural(qint64 count, const char* one, const char* few, const char* many) const;

private:
    const char* m_context = nullptr;
};

// The dictionary as the localisation form edits it: every text the program
// has passed through it in this run, each with its context (for a message
// key: the key) and the translation the user gave it. Translations are kept
// in "translations.tsv" beside the program's settings file and read at start
// (Load): a translation edited now is used from the next start, in place of
// the text whatever the dictionary would give.
struct CxTrEntry {
    QString context;
    QString text;
    QString translation; // empty: none
};

class CxTrDictionary {
public:
    // The texts shown so far in this run (those passed through CxTr),
    // ordered by context and text.
    static QList<CxTrEntry> Entries();
    // Keeps the translation of the text in that context (an empty one drops
    // it); false with the reason when the file could not be written.
    static bool SetTranslation(const QString& context, const QString& text,
                               const QString& translation, QString* error);
    // The same for the text in each of the contexts, in one write.
    static bool SetTranslation(const QList<QString>& contexts, const QString& text,
                               const QString& translation, QString* error);
    // Reads the kept translations, the ones texts use from now on; a missing
    // file holds none. False with the reason when the file cannot be read.
    static bool Load(QString* error = nullptr);
    static QString StoreFile();
    // Another file in place of the one beside the settings (tests).
    static void SetStoreFile(const QString& path);
};
