#include "sql_lexer.h"

#include <algorithm>
#include <initializer_list>

namespace {
bool IsWordChar(QChar c) {
    // Surrogate halves count as word characters, so a character outside the basic plane stays
    // inside its word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.isSurrogate();
}
} // namespace

// Only an unquoted word matches; a backtick-quoted `SET` is a name, never the keyword.
bool CxSQLToken::Is(QLatin1StringView keyword) const {
    return kind == Word && text.compare(keyword, Qt::CaseInsensitive) == 0;
}

QList<CxSQLToken> SQLTokens(const QString& statement, qsizetype limit) {
    QList<CxSQLToken> tokens;
    const qsizetype n = statement.size();
    qsizetype i = 0;
    int executableComments = 0; // open /*! ... */ whose text is code
    auto add = [&](CxSQLToken::Kind kind, QString text) {
        tokens.append(CxSQLToken{kind, std::move(text)});
        // True once `limit` tokens exist, which stops the scan; a negative limit means no limit.
        // With limit 32 the 32nd token ends it.
        return limit >= 0 && tokens.size() >= limit;
    };
    while (i < n) {
        const QChar c = statement[i];
        const QChar next = i + 1 < n ? statement[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == u'#' ||
                   (c == u'-' && next == u'-' && (i + 2 >= n || statement[i + 2].isSpace()))) {
            // # always starts a line comment; -- does so only before whitespace or the end, so
            // 5--3 stays an expression. The comment runs up to the newline, which the whitespace
            // branch then skips.
            while (i < n && statement[i] != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            i += 2;
            const bool executable = i < n && statement[i] == u'!';
            const bool mariaExecutable =
                i + 1 < n && statement[i] == u'M' && statement[i + 1] == u'!';
            if (executable || mariaExecutable) {
                i += executable ? 1 : 2;
                while (i < n && statement[i].isDigit())
                    ++i;
                ++executableComments;
                continue;
            }
            while (i + 1 < n && !(statement[i] == u'*' && statement[i + 1] == u'/'))
                ++i;
            i += 2;
        } else if (c == u'*' && next == u'/' && executableComments > 0) {
            --executableComments;
            i += 2;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            // A backslash skips the next character except inside backticks, and a doubled quote
            // stands for one quote. Only a backtick name keeps its other characters, so `a``b`
            // gives a`b. An unterminated quote runs to the end and is still added.
            QString text;
            ++i;
            while (i < n) {
                const QChar q = statement[i];
                if (q == u'\\' && c != u'`' && i + 1 < n) {
                    i += 2;
                    continue;
                }
                if (q == c) {
                    if (i + 1 < n && statement[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == u'`')
                    text += q;
                ++i;
            }
            if (add(c == u'`' ? CxSQLToken::QuotedName : CxSQLToken::Literal, text))
                break;
        } else if (IsWordChar(c)) {
            const qsizetype start = i;
            while (i < n && IsWordChar(statement[i]))
                ++i;
            if (add(CxSQLToken::Word, statement.mid(start, i - start)))
                break;
        } else {
            ++i;
            if (add(CxSQLToken::Symbol, QString(c)))
                break;
        }
    }
    return tokens;
}

// Leading "(" are skipped so "(SELECT …) UNION …" yields SELECT. The result is upper-cased, with
// *next just past it. With no word there, the result is empty and *next is the token count.
QString SQLStatementVerb(const QList<CxSQLToken>& tokens, qsizetype* next) {
    qsizetype i = 0;
    while (i < tokens.size() && tokens[i].IsSymbol('('))
        ++i;
    // SET STATEMENT var=value[,...] FOR <statement>: the statement is the verb.
    if (i + 1 < tokens.size() && tokens[i].Is(QLatin1StringView("SET")) &&
        tokens[i + 1].Is(QLatin1StringView("STATEMENT"))) {
        // "SET STATEMENT x=1 FOR UPDATE t …" gives UPDATE; without FOR, i passes the end and the
        // verb is empty.
        i += 2;
        while (i < tokens.size() && !tokens[i].Is(QLatin1StringView("FOR")))
            ++i;
        ++i;
    }
    if (i >= tokens.size() || tokens[i].kind != CxSQLToken::Word) {
        if (next)
            *next = tokens.size();
        return QString();
    }
    if (next)
        *next = i + 1;
    return tokens[i].text.toUpper();
}

// START only with TRANSACTION is Begin, and BEGIN is Begin unless followed by NOT. Any COMMIT is
// Commit. ROLLBACK is Rollback unless a TO appears anywhere after it, as in ROLLBACK WORK TO
// SAVEPOINT s.
SQLTransactionControl SQLTransactionControlOf(const QList<CxSQLToken>& tokens) {
    qsizetype i = 0;
    const QString verb = SQLStatementVerb(tokens, &i);
    if (verb == QLatin1String("START"))
        return i < tokens.size() && tokens[i].Is(QLatin1StringView("TRANSACTION"))
                   ? SQLTransactionControl::Begin
                   : SQLTransactionControl::None;
    if (verb == QLatin1String("BEGIN")) // BEGIN NOT ATOMIC opens a compound statement
        return i < tokens.size() && tokens[i].Is(QLatin1StringView("NOT"))
                   ? SQLTransactionControl::None
                   : SQLTransactionControl::Begin;
    if (verb == QLatin1String("COMMIT"))
        return SQLTransactionControl::Commit;
    if (verb == QLatin1String("ROLLBACK")) {
        for (; i < tokens.size(); ++i)
            if (tokens[i].Is(QLatin1StringView("TO")))
                return SQLTransactionControl::None; // back to a savepoint: still open
        return SQLTransactionControl::Rollback;
    }
    return SQLTransactionControl::None;
}

bool SQLWritesValues(const QString& verb) {
    return verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE") ||
           verb == QLatin1String("REPLACE");
}

namespace {
// A name at tokens[i], past a database prefix ("db.t" names t); empty when
// there is none. Moves i past it.
QString TableAt(const QList<CxSQLToken>& tokens, qsizetype* i) {
    // "db.t" yields t and moves i by three; a bare name moves it by one. Without a name at i, the
    // result is empty and i stays.
    if (*i >= tokens.size() || !tokens[*i].IsName())
        return QString();
    QString name = tokens[*i].text;
    ++*i;
    if (*i + 1 < tokens.size() && tokens[*i].IsSymbol('.') && tokens[*i + 1].IsName()) {
        name = tokens[*i + 1].text;
        *i += 2;
    }
    return name;
}

void SkipWords(const QList<CxSQLToken>& tokens, qsizetype* i,
               std::initializer_list<QLatin1StringView> words) {
    // Skips any run of the listed words in any order, e.g. IF NOT EXISTS.
    while (*i < tokens.size() &&
           std::any_of(words.begin(), words.end(), [&](auto word) { return tokens[*i].Is(word); }))
        ++*i;
}
} // namespace

namespace {
// A table a statement names, and the alias it goes by there (empty for
// none); a derived table (a subquery) has an alias and no table.
struct TableRef {
    QString table;
    QString alias;
};

bool IsAnyOf(const CxSQLToken& token, std::initializer_list<QLatin1StringView> words) {
    return std::any_of(words.begin(), words.end(), [&](auto word) { return token.Is(word); });
}

// Words that end a table reference or stand between two of them, never an
// alias.
bool IsJoinWord(const CxSQLToken& token) {
    return IsAnyOf(
        token,
        {QLatin1StringView("JOIN"), QLatin1StringView("STRAIGHT_JOIN"), QLatin1StringView("INNER"),
         QLatin1StringView("LEFT"), QLatin1StringView("RIGHT"), QLatin1StringView("OUTER"),
         QLatin1StringView("CROSS"), QLatin1StringView("NATURAL"), QLatin1StringView("ON"),
         QLatin1StringView("USING"), QLatin1StringView("WHERE"), QLatin1StringView("SET"),
         QLatin1StringView("ORDER"), QLatin1StringView("LIMIT"), QLatin1StringView("PARTITION"),
         QLatin1StringView("USE"), QLatin1StringView("FORCE"), QLatin1StringView("IGNORE"),
         QLatin1StringView("RETURNING")});
}

// Moves i past the parenthesis at tokens[i] and everything inside it.
void SkipParentheses(const QList<CxSQLToken>& tokens, qsizetype* i) {
    // Expects "(" at tokens[i] and counts nesting to its match; when unbalanced, i ends at the
    // token count.
    int depth = 0;
    for (; *i < tokens.size(); ++*i) {
        if (tokens[*i].IsSymbol('('))
            ++depth;
        else if (tokens[*i].IsSymbol(')') && --depth == 0) {
            ++*i;
            return;
        }
    }
}

// The tables of a FROM-like list (t1 [AS] a, t2 JOIN t3 ON ...) from
// tokens[i] up to one of `stops` outside parentheses.
QList<TableRef> TableReferences(const QList<CxSQLToken>& tokens, qsizetype* i,
                                std::initializer_list<QLatin1StringView> stops) {
    // expectTable is true at the start and after a comma or JOIN, and false after a table, a
    // derived table, ON or USING. Names are taken as tables only while it is true. For "t1 a, t2
    // JOIN t3 b ON a.x=b.x WHERE" this gives {t1,a}, {t2,}, {t3,b} and leaves i on WHERE.
    QList<TableRef> refs;
    bool expectTable = true;
    while (*i < tokens.size()) {
        const CxSQLToken& token = tokens[*i];
        // Whole parentheses are skipped first, so a stop word or comma inside a subquery or a
        // condition never counts.
        if (token.IsSymbol('(')) {
            SkipParentheses(tokens, i);
            if (expectTable) {
                // A derived table: its alias names no table of ours.
                TableRef derived;
                if (*i < tokens.size() && tokens[*i].Is(QLatin1StringView("AS")))
                    ++*i;
                if (*i < tokens.size() && tokens[*i].IsName() && !IsJoinWord(tokens[*i]))
                    derived.alias = tokens[(*i)++].text;
                refs << derived;
                expectTable = false;
            }
            continue;
        }
        if (IsAnyOf(token, stops))
            break;
        if (token.IsSymbol(',') || token.Is(QLatin1StringView("JOIN")) ||
            token.Is(QLatin1StringView("STRAIGHT_JOIN"))) {
            expectTable = true;
            ++*i;
            continue;
        }
        if (token.Is(QLatin1StringView("ON")) || token.Is(QLatin1StringView("USING")))
            expectTable = false; // a join's condition: its names are columns
        if (expectTable && token.IsName() && !IsJoinWord(token)) {
            TableRef ref;
            ref.table = TableAt(tokens, i);
            if (*i < tokens.size() && tokens[*i].Is(QLatin1StringView("AS")))
                ++*i;
            if (*i < tokens.size() && tokens[*i].IsName() && !IsJoinWord(tokens[*i]))
                ref.alias = tokens[(*i)++].text;
            refs << ref;
            expectTable = false;
            continue;
        }
        ++*i;
    }
    return refs;
}

// The table a name of a multi-table statement stands for: an alias or a
// table of the references; empty for a derived table.
QString Resolve(const QString& name, const QList<TableRef>& refs) {
    // A matching alias gives its table, which is empty for a derived table; any other name is
    // taken as a table itself.
    for (const TableRef& ref : refs)
        if (!ref.alias.isEmpty() && ref.alias.compare(name, Qt::CaseInsensitive) == 0)
            return ref.table;
    return name;
}

void AddOnce(QStringList* tables, const QString& table) {
    // Skips empty names, such as derived tables, and duplicates compared case-insensitively.
    if (!table.isEmpty() && !tables->contains(table, Qt::CaseInsensitive))
        *tables << table;
}

// DELETE [opts] FROM t ... (one table); DELETE [opts] t1[.*],... FROM refs;
// DELETE [opts] FROM t1[.*],... USING refs.
QStringList DeletedTables(const QList<CxSQLToken>& tokens, qsizetype i) {
    // "DELETE FROM t WHERE …" gives t. "DELETE a FROM t1 a JOIN t2 b …" resolves a to t1. "DELETE
    // FROM a, b USING t1 a JOIN t2 b" gives t1 and t2.
    SkipWords(tokens, &i,
              {QLatin1StringView("LOW_PRIORITY"), QLatin1StringView("QUICK"),
               QLatin1StringView("IGNORE")});
    const bool fromFirst = i < tokens.size() && tokens[i].Is(QLatin1StringView("FROM"));
    if (fromFirst)
        ++i;
    QStringList targets;
    while (i < tokens.size()) {
        const QString name = TableAt(tokens, &i);
        if (name.isEmpty())
            break;
        targets << name;
        // Steps over a target's ".*", which TableAt leaves because "*" is no name.
        if (i + 1 < tokens.size() && tokens[i].IsSymbol('.') && tokens[i + 1].IsSymbol('*'))
            i += 2;
        if (i >= tokens.size() || !tokens[i].IsSymbol(','))
            break;
        ++i;
    }
    const bool multi = i < tokens.size() && (fromFirst ? tokens[i].Is(QLatin1StringView("USING"))
                                                       : tokens[i].Is(QLatin1StringView("FROM")));
    if (!multi)
        return targets.mid(0, 1);
    ++i;
    const QList<TableRef> refs =
        TableReferences(tokens, &i,
                        {QLatin1StringView("WHERE"), QLatin1StringView("ORDER"),
                         QLatin1StringView("LIMIT"), QLatin1StringView("RETURNING")});
    QStringList tables;
    for (const QString& target : std::as_const(targets))
        AddOnce(&tables, Resolve(target, refs));
    return tables;
}

// UPDATE [opts] refs SET [t.]col=expr,...: the tables whose columns the SET
// assigns; a bare column of a statement over several tables may be any of
// them.
QStringList UpdatedTables(const QList<CxSQLToken>& tokens, qsizetype i) {
    // With one reference, that table is the answer whatever SET says.
    SkipWords(tokens, &i, {QLatin1StringView("LOW_PRIORITY"), QLatin1StringView("IGNORE")});
    const QList<TableRef> refs = TableReferences(tokens, &i, {QLatin1StringView("SET")});
    QStringList tables;
    if (refs.size() == 1) {
        AddOnce(&tables, refs.first().table);
        return tables;
    }
    auto all = [&] {
        for (const TableRef& ref : refs)
            AddOnce(&tables, ref.table);
    };
    // No SET found: every referenced table may be written.
    if (i >= tokens.size()) {
        all();
        return tables;
    }
    ++i; // SET
    while (i < tokens.size()) {
        // The assigned column, with the names before it.
        QStringList parts;
        // Collects "db.a.col" as db, a, col; the name before the column (a) is resolved, and a
        // bare column counts for all tables. "UPDATE t1 a JOIN t2 b ON … SET b.x=1, y=2" gives t2,
        // then t1.
        while (i < tokens.size() && tokens[i].IsName()) {
            parts << tokens[i++].text;
            if (i < tokens.size() && tokens[i].IsSymbol('.'))
                ++i;
            else
                break;
        }
        if (parts.size() >= 2)
            AddOnce(&tables, Resolve(parts[parts.size() - 2], refs));
        else
            all();
        // To the next assignment, or the end of the list.
        bool end = true;
        // The value is skipped up to a comma outside parentheses, or up to WHERE, ORDER or LIMIT,
        // which ends the list.
        while (i < tokens.size()) {
            if (tokens[i].IsSymbol('(')) {
                SkipParentheses(tokens, &i);
                continue;
            }
            if (IsAnyOf(tokens[i], {QLatin1StringView("WHERE"), QLatin1StringView("ORDER"),
                                    QLatin1StringView("LIMIT")}))
                break;
            if (tokens[i].IsSymbol(',')) {
                ++i;
                end = false;
                break;
            }
            ++i;
        }
        if (end)
            break;
    }
    return tables;
}
} // namespace

QStringList SQLWrittenTables(const QString& statement) {
    // 32 tokens are enough to find the verb and, for INSERT, REPLACE and TRUNCATE, the table that
    // directly follows the verb and its options.
    QList<CxSQLToken> tokens = SQLTokens(statement, 32);
    qsizetype i = 0;
    const QString verb = SQLStatementVerb(tokens, &i);
    QStringList tables;
    if (verb == QLatin1String("DELETE") || verb == QLatin1String("UPDATE")) {
        // Several tables may be written, named anywhere in the statement.
        tokens = SQLTokens(statement);
        return verb == QLatin1String("DELETE") ? DeletedTables(tokens, i)
                                               : UpdatedTables(tokens, i);
    }
    // Only INSERT and REPLACE reach here, since UPDATE has already returned. "INSERT IGNORE INTO
    // db.t (a) …" gives t.
    if (SQLWritesValues(verb)) {
        SkipWords(tokens, &i,
                  {QLatin1StringView("LOW_PRIORITY"), QLatin1StringView("HIGH_PRIORITY"),
                   QLatin1StringView("IGNORE"), QLatin1StringView("DELAYED"),
                   QLatin1StringView("INTO")});
        const QString table = TableAt(tokens, &i);
        if (!table.isEmpty())
            tables << table;
    } else if (verb == QLatin1String("TRUNCATE")) {
        SkipWords(tokens, &i, {QLatin1StringView("TABLE")});
        const QString table = TableAt(tokens, &i);
        if (!table.isEmpty())
            tables << table;
    } else if (verb == QLatin1String("RENAME") && i < tokens.size() &&
               tokens[i].Is(QLatin1StringView("TABLE"))) {
        // RENAME TABLE a TO b, c TO d: the tables b and d now hold other rows.
        tokens = SQLTokens(statement);
        // Takes the name after each TO of the full list: RENAME TABLE a TO b, c TO d gives b and
        // d.
        for (; i < tokens.size(); ++i) {
            if (!tokens[i].Is(QLatin1StringView("TO")))
                continue;
            ++i;
            const QString table = TableAt(tokens, &i);
            if (!table.isEmpty())
                tables << table;
            // TableAt left i past the name; stepping back lets the loop's ++i land on the token
            // after it.
            --i;
        }
    }
    return tables;
}

// *created is set from the verb alone, so it is true for any CREATE, even one that lists no
// temporary table.
QStringList SQLTemporaryTables(const QString& statement, bool* created) {
    const QList<CxSQLToken> tokens = SQLTokens(statement, 16);
    qsizetype i = 0;
    const QString verb = SQLStatementVerb(tokens, &i);
    *created = verb == QLatin1String("CREATE");
    if ((verb != QLatin1String("CREATE") && verb != QLatin1String("DROP")) ||
        i + 1 >= tokens.size() || !tokens[i].Is(QLatin1StringView("TEMPORARY")) ||
        !tokens[i + 1].Is(QLatin1StringView("TABLE")))
        return {};
    i += 2;
    SkipWords(tokens, &i,
              {QLatin1StringView("IF"), QLatin1StringView("NOT"), QLatin1StringView("EXISTS")});
    QStringList tables;
    // CREATE names one table, found within the 16-token prefix. DROP may list many and uses the
    // full statement: DROP TEMPORARY TABLE IF EXISTS a, b gives a and b.
    const QList<CxSQLToken> all = *created ? tokens : SQLTokens(statement);
    while (true) {
        const QString table = TableAt(all, &i);
        if (table.isEmpty())
            break;
        tables << table;
        if (*created || i >= all.size() || !all[i].IsSymbol(','))
            break;
        ++i;
    }
    return tables;
}
