#pragma once
// How much text a column holds, so that a field can take no more than its
// column stores and a write is refused before its statement, never cut by
// the server (which, without strict mode, cuts a long text with a mere
// warning, and then may even find the cut text a duplicate of another).
//
// Every writer of the program's text values (records and forms, the
// organisation card, the daily reports' store, the exchange load) asks
// CxColumnLimits of its table before its statement. The description of a
// table is read once per table and connection's database.
//
// The server counts a CHAR or VARCHAR column in characters (a character
// beyond the 16-bit range is one, as in utf8mb4), a TEXT column in bytes of
// the column's character set; the check counts the same way.
#include <QHash>
#include <QString>
#include <memory>

class CxSQL;

// The most a text field takes however large its column (a comment of about
// fifty pages).
inline constexpr int kCxLongTextLimit = 100000;

// The characters of a text as the server counts them for a CHAR or VARCHAR
// column: a character beyond the 16-bit range (a surrogate pair) is one.
qsizetype CxTextCharacters(QStringView text);

class CxColumnLimits {
public:
    // What the server says of the table's text columns; unknown (every text
    // fits) when there is no connection or the table cannot be read.
    static CxColumnLimits Of(CxSQL* sql, const QString& table);

    // The most characters a field of the column should take: the column's
    // size in characters (a TEXT column's bytes at their longest character),
    // never more than one statement carries nor kCxLongTextLimit; -1 when
    // the column is unknown or no text column.
    int FieldLimit(const QString& column) const;
    // Whether the text fits the column as the server measures it; false
    // with the refusal in `refusal`, which names the column by `caption`,
    // else by the caption the program registered for it (never by its
    // name in the database).
    bool Fits(const QString& column, const QString& text, QString* refusal,
              const QString& caption = QString()) const;
    // The same for a text in UTF-8.
    bool FitsUtf8(const QString& column, const QByteArray& text, QString* refusal,
                  const QString& caption = QString()) const;

    struct Column {
        qint64 characters = -1; // CHAR, VARCHAR: the server counts characters
        qint64 bytes = -1;      // TEXT: the server counts bytes...
        int bytesPerChar = 1;   // ...of the column's character set
        QString charset;
        int fieldLimit = -1;
    };

private:
    const Column* Find(const QString& column) const;
    QString m_table;
    std::shared_ptr<const QHash<QString, Column>> m_columns; // by lower-case name
};

// The limit of the column in characters for a field that edits it; -1 when
// it is unknown (no such column, no connection, not a text column).
int CxColumnTextLimit(CxSQL* sql, const QString& table, const QString& column);

// A count of characters with its noun as Russian says it for the number
// ("1 знак", "33 знака", "256 знаков").
QString CxCharacterCount(qint64 count);
// The refusal of a text of `length` characters where `limit` fit.
QString CxTextTooLongText(qsizetype length, int limit);
// The same for the field with that caption (none: the text alone).
QString CxTextTooLongText(const QString& caption, qsizetype length, qint64 limit);
