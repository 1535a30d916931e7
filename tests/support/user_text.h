#pragma once
// What a message for the user may not hold: a statement, the name of a table,
// or the server's English words without a Russian reason before them. The
// server's own words may follow the reason (for whoever helps the user), as
// ServerErrorText puts them: in brackets on a line of their own, or on the
// line after "Сервер базы данных не выполнил запрос."
#include "tests/support/html_text.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The text of an HTML page as it reads (no head, line breaks kept).
inline QString UserTextOfHtml(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<head>.*</head>"),
                                   QRegularExpression::DotMatchesEverythingOption));
    html.replace(QRegularExpression(QStringLiteral("<br\\s*/?>")), QStringLiteral("\n"));
    return CellText(html);
}

// Empty when `shown` reads as a message for the user, else what is wrong
// with it. `hidden`: the tables and statements of the failed work, which may
// appear only within the server's words.
inline QString UserTextFault(const QString& shown, const QStringList& hidden = {}) {
    static const QRegularExpression letter(QStringLiteral("[A-Za-zА-Яа-яЁё]"));
    const QRegularExpressionMatch first = letter.match(shown);
    if (!first.hasMatch() || first.captured().at(0).unicode() < 0x400)
        return QStringLiteral("does not begin in Russian: ") + shown;
    static const QRegularExpression statement(
        QStringLiteral("\\b(SELECT|INSERT INTO|UPDATE|DELETE FROM|REPLACE INTO|CREATE "
                       "(TEMPORARY )?TABLE|ALTER TABLE|DROP TABLE|RENAME TABLE|SHOW "
                       "(COLUMNS|TABLES|INDEX)|START TRANSACTION|LOCK TABLES?)\\s+[\\w`*(]"),
        QRegularExpression::CaseInsensitiveOption);
    if (statement.match(shown).hasMatch())
        return QStringLiteral("holds a statement: ") + shown;
    QStringList own;
    const QStringList lines = shown.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u'(') && line.endsWith(u')'))
            continue;
        if (i > 0 && lines[i - 1].trimmed().endsWith(
                         QStringLiteral("Сервер базы данных не выполнил запрос.")))
            continue;
        own << line;
    }
    const QString ours = own.join(u'\n');
    for (const QString& word : hidden)
        if (ours.contains(word, Qt::CaseInsensitive))
            return QStringLiteral("names «%1» outside the server's words: ").arg(word) + shown;
    static const QRegularExpression english(QStringLiteral("\\b[A-Za-z]+\\s+[A-Za-z]+\\b"));
    const QRegularExpressionMatch words = english.match(ours);
    if (words.hasMatch())
        return QStringLiteral("English words «%1» outside the server's: ").arg(words.captured()) +
               shown;
    return QString();
}
