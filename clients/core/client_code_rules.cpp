/*
 * Checks and builds client codes. CheckClientCode tests the part before the back-quote for its
 * length, its two-digit day and year fields and its sex letter. DecideClientCodeSave turns that
 * verdict into the save's action, question or error list, plus the bNewCode and cOClientCode
 * values. SuggestClientCode builds a code from the names and the birth date, and keeps it only
 * when CheckClientCode accepts it. FindOtherClientWithCode queries clientdata for another row with
 * the same code, and CheckClientCodeFree turns a hit into a refusal on the code field.
 */
#include "client_code_rules.h"

#include "sql_run.h"

#include "framework/core/strings/cx_string.h"
#include "framework/core/table/safe_sql.h"

#include <algorithm>

#include <limits>

namespace {
// The C library's decimal conversion, which the code check was defined by:
// leading blanks and a sign are taken, the number ends at the first
// non-digit, no digits give 0.
long long CInt(QStringView text) {
    // Skips the same six whitespace characters that isspace accepts in the C locale.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' ||
                               text[i] == u'\r' || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    // Once value reaches a tenth of the long long maximum, further digits are dropped. A very long
    // run of digits therefore keeps its leading part instead of overflowing.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (value < std::numeric_limits<long long>::max() / 10)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

QString FirstLetterUpper(const QString& name) {
    const QString trimmed = name.trimmed();
    // Empty when the trimmed name is empty or starts with something other than a letter. That
    // shortens the three letters, so SuggestClientCode gives up.
    if (trimmed.isEmpty() || !trimmed[0].isLetter())
        return QString();
    return trimmed.left(1).toUpper();
}
} // namespace

QString ClientCodeForRules(const QString& code) {
    const qsizetype quote = code.indexOf(u'`');
    // Without a back-quote the whole code is returned. With one, only the text before the first
    // back-quote is returned.
    return quote < 0 ? code : code.left(quote);
}

QString CardSexLetter(int sex) {
    switch (sex) {
    case kSexFemale:
        return QStringLiteral("ж");
    case kSexMale:
        return QStringLiteral("ч");
    case kSexTrans:
        return QStringLiteral("т");
    default:
        return QStringLiteral("-");
    }
}

CRuleVerdict CheckClientCode(const QString& code, const QString& birthYearText, int sex) {
    const QString checked = ClientCodeForRules(code);
    // The size counts the UTF-16 units of the part before the back-quote.
    if (checked.size() != 8)
        return CRuleVerdict::Refuse(
            EClientField::ClientCode,
            ClientRuleText("Длина кода клиента должна быть равна 8 символам.",
                           "msgInvalidCodeLength"),
            QStringLiteral("msgInvalidCodeLength"));

    CRuleVerdict verdict;
    // Day digits, year digits, sex letter.
    const QString tail = checked.right(5);
    // tail holds positions 3 to 7. For "ABC0587Ж" the day is "05", the year is "87" and the letter
    // is "Ж".
    const long long day = CInt(QStringView(tail).mid(0, 2));
    const long long yearDigits = CInt(QStringView(tail).mid(2, 2));
    const QString codeSex = tail.right(1).toLower();

    // Compares as numbers, so birth-year text of "1987" or "87" both give 87. Non-numeric text
    // gives 0. This verdict stands unless a later test replaces it.
    if (yearDigits != CInt(birthYearText) % 100)
        verdict = CRuleVerdict::Refuse(
            EClientField::ClientCode,
            ClientRuleText("Год рождения указанный в коде клиента, не соответствует году "
                           "рождения в карточке.",
                           "msgInalidClientCodeYear"),
            QStringLiteral("msgInalidClientCodeYear"));

    // Rebuilding the digits catches anything but two plain digits in each place,
    // except a minus before one digit ("-5" reads as -5 and prints as "-5"):
    // a negative number is no day and no year either.
    const QString rebuilt = QString::asprintf("%02lld%02lld", day, yearDigits) + tail.right(1);
    // " 5" reads as 5 and is rebuilt as "05", and "+5" behaves the same way, so both differ from
    // the tail and are refused. This return also drops any earlier year verdict.
    if (rebuilt != tail || day < 0 || yearDigits < 0)
        return CRuleVerdict::Refuse(EClientField::ClientCode,
                                    ClientRuleText("Ошибка в первых буквах или дате рождения.",
                                                   "msgInvalidClientCodeOther"),
                                    QStringLiteral("msgInvalidClientCodeOther"));

    // codeSex is lower-cased, so both "Ж" and "ж" match kSexFemale. kSexNone gives "-", which
    // always fails here and replaces the year verdict.
    if (CardSexLetter(sex) != codeSex)
        verdict = CRuleVerdict::Refuse(
            EClientField::ClientCode,
            ClientRuleText("Пол клиента в карточке, не соответствует полу указанному в коде.",
                           "msgInvalidClientCodeSex"),
            QStringLiteral("msgInvalidClientCodeSex"));
    return verdict;
}

QString NewCodeExplanation() {
    // Line breaks, tabs and blanks as the text has always been shown.
    static const char text[] =
        "Новый код клиентов строится следующим образом:\t\t\n"
        "<b>И М О ДР ГР П</b>\n"
        "\n"
        "<b>И</b> – первая буква полного имени клиента\t\t\n"
        "<b>М</b> – первая буква полного имени матери клиента\t\t\n"
        " <b>О</b> – первая буква полного имени отца клиента\t\t\n"
        " <b>ДР</b> – две цифры – число рождения клиента\t\t\n"
        "<b>ГР</b> – две цифры – две последние цифры года рождения клиента\t\t\n"
        " <b>П</b> - буква, пол клиента (Ч/Ж/Т)\t\t\n"
        "Язык - украинский \n"
        "\n"
        "Если Вы уверены, что код введен правильно, Вы можете <a "
        "href='command:forceapply'>сохранить карточку как есть</a>.  \n"
        "<font color='red'>Важно! В дальнейшем, этих клиентов необходимо перекодировать "
        "согласно новой кодировкие.</font>";
    return ClientRuleText(text, "msgNewCodeMSG");
}

CClientCodeSave DecideClientCodeSave(const QString& typedCode, const QString& birthYearText,
                                     int sex, const QString& oldCode, bool forceApply) {
    CClientCodeSave save;
    // The code is trimmed before every test and stored trimmed.
    save.code = typedCode.trimmed();
    // A NUL, a line break or a direction mark never belongs to a code: it
    // would hide or turn the code round in every list and report, and no
    // "as it is" saves one.
    if (std::any_of(save.code.begin(), save.code.end(), IsControlOrDirection)) {
        save.check = CRuleVerdict::Refuse(
            EClientField::ClientCode,
            ClientRuleText("Код клиента содержит управляющие знаки ({code}); уберите их.",
                           "msgClientCodeControlCharacters")
                .replace(QLatin1String("{code}"), VisibleControls(save.code, false)));
        // Sets bNewCode to 0 and oClientCode as on a normal save. The message is HTML-escaped
        // because it prints the control characters.
        save.bNewCode = 0;
        save.action = ECodeSaveAction::Refuse;
        save.errorListHtml =
            QStringLiteral("<h3>") + SafeHTML(save.check.text) + QStringLiteral("</h3>");
        save.oClientCode = oldCode.isEmpty() ? save.code : oldCode;
        return save;
    }
    save.check = CheckClientCode(save.code, birthYearText, sex);
    // bNewCode records only the check's result. A failing code that is saved as the old code, or
    // after a Yes answer, is stored with 0.
    save.bNewCode = save.check.ok ? 1 : 0;
    // The whole code, suffix included, is compared with the old code.
    if (!save.check.ok && save.code != oldCode) {
        if (forceApply) {
            save.action = ECodeSaveAction::Ask;
            save.question = ClientRuleText("Код клиента не соответствует установленной "
                                           "кодировке, Вы действительно желаете сохранить "
                                           "карточку?",
                                           "msgInvalidClientCodeShure");
        } else {
            save.action = ECodeSaveAction::Refuse;
            save.errorListHtml = QStringLiteral("<h3>") + save.check.text +
                                 QStringLiteral("</h3>\r\n\r\n") + NewCodeExplanation();
        }
    }
    // oldCode wins whenever it is set, so cOClientCode keeps the first saved code. For a new
    // client it takes the trimmed code.
    save.oClientCode = oldCode.isEmpty() ? save.code : oldCode;
    return save;
}

QString SuggestClientCode(const QString& clientName, const QString& motherName,
                          const QString& fatherName, const QDate& birthDate, int sex,
                          const QString& birthYearText) {
    const QString letters =
        FirstLetterUpper(clientName) + FirstLetterUpper(motherName) + FirstLetterUpper(fatherName);
    // Example: names starting with I, M and P, birth date 05.03.1987 and kSexFemale give
    // "IMP0587Ж". A missing name, an invalid date or kSexNone gives empty text.
    if (letters.size() != 3 || !birthDate.isValid() || birthDate.year() < 1 ||
        (sex != kSexMale && sex != kSexFemale && sex != kSexTrans))
        return QString();
    const QString code = letters +
                         QString::asprintf("%02d%02d", birthDate.day(), birthDate.year() % 100) +
                         CardSexLetter(sex).toUpper();
    // Checked against the typed birth-year text. A birth date in 1987 while the field says 1988
    // therefore gives empty text.
    return CheckClientCode(code, birthYearText, sex).ok ? code : QString();
}

bool FindOtherClientWithCode(CxSQL* sql, const QString& code, qint64 ownClientId, qint64* otherId,
                             QString* error) {
    *otherId = 0;
    CxResult r;
    // Looks for any row other than ownClientId that holds this code. The code is quoted through
    // SafeSQL, and one row is enough.
    if (!RunSQL(sql,
                QStringLiteral("SELECT ROWID FROM clientdata WHERE cClientCode=") + SafeSQL(code) +
                    QStringLiteral(" AND ROWID<>") + QString::number(ownClientId) +
                    QStringLiteral(" LIMIT 1"),
                &r, error))
        return false;
    // When no row comes back, *otherId stays 0, which callers read as a free code.
    if (r.FetchRow())
        *otherId = r.LFieldValue(0);
    return true;
}

QString DuplicateCodeWarningHtml() {
    return QStringLiteral("<h2><font color=red><b>%1</b></font></h2>")
        .arg(ClientRuleText("Клиент уже есть в базе данных", "CDClientsBase::OnXFocus"));
}

bool CheckClientCodeFree(CxSQL* sql, const QString& code, qint64 ownClientId, CRuleVerdict* verdict,
                         QString* error) {
    *verdict = CRuleVerdict();
    qint64 otherId = 0;
    // If the query fails, *verdict stays the passing default and false is returned with error set.
    if (!FindOtherClientWithCode(sql, code, ownClientId, &otherId, error))
        return false;
    if (otherId) {
        QString text = ClientRuleText("Клиент с кодом {code} уже есть в базе данных. Сохранить "
                                      "карточку с таким же кодом нельзя: измените код клиента.",
                                      "msgClientCodeTaken");
        // The code is put into the message exactly as passed in.
        text.replace(QLatin1String("{code}"), code);
        *verdict = CRuleVerdict::Refuse(EClientField::ClientCode, text,
                                        QStringLiteral("msgClientCodeTaken"));
    }
    return true;
}
