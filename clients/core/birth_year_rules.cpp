/*
 * Reads the birth-year field in two ways: ParseBirthYear turns finished text into a four-digit
 * year, and ReadBirthYearInput sorts text still being typed into a year, a whole date, an
 * unfinished entry or a refused one. CheckClientAge and ParticipationStartDoubt both read the
 * field through ParseBirthYear, so a two-digit year means the same to the age check, the
 * start-date question and a finished date. ClientAgeText renders the CClientAge that
 * CheckClientAge fills.
 */
#include "birth_year_rules.h"

#include <QRegularExpression>

CBirthYear ParseBirthYear(const QString& text) {
    CBirthYear result;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return result;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok) {
        result.valid = false;
        return result;
    }
    result.year = value;
    // Two-digit values get a century: 87 gives 1987, 30 gives 2030 and 0 gives 2000. Values of 100
    // and up, and negative values, are kept as typed.
    if (value >= 0 && value < 100)
        result.year = value > 30 ? 1900 + value : 2000 + value;
    // A year of 0 or below leaves birthDate null.
    if (result.year > 0)
        result.birthDate = QDate(result.year, 1, 1);
    return result;
}

CBirthYearInput ReadBirthYearInput(const QString& text, bool finished) {
    CBirthYearInput input;
    input.text = text;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return input;
    // Sets kind to Date and shows only the year when day, month and year form a real calendar
    // date. Otherwise the kind stays as the caller set it: "31021990" reads day 31 of month 2 and
    // stays Partial.
    const auto date = [&](int day, int month, int year) {
        if (!QDate(year, month, day).isValid())
            return false;
        input.kind = EBirthYearInput::Date;
        input.text = QString::number(year);
        return true;
    };
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (digits.match(t).hasMatch()) {
        input.kind = EBirthYearInput::Partial;
        // One or two digits, or four digits without a leading zero, are a year. Eight digits are
        // read as DDMMYYYY, so "05031990" gives "1990". More than eight are refused. Three digits,
        // five to seven digits, or four digits starting with 0 stay Partial.
        if (t.size() <= 2 || (t.size() == 4 && t[0] != u'0'))
            input.kind = EBirthYearInput::Year;
        else if (t.size() == 8)
            date(t.left(2).toInt(), t.mid(2, 2).toInt(), t.mid(4).toInt());
        else if (t.size() > 8)
            input.kind = EBirthYearInput::Invalid;
        return input;
    }
    // Day, month and year apart: by dots, slashes or dashes.
    static const QRegularExpression parts(
        QStringLiteral("^(\\d{1,2})[./-](?:(\\d{1,2})(?:[./-](\\d{0,4}))?)?$"));
    const QRegularExpressionMatch m = parts.match(t);
    if (!m.hasMatch()) {
        input.kind = EBirthYearInput::Invalid;
        return input;
    }
    // A match with no year or a short year, such as "05." or "05.03.19", stays Partial. A
    // two-digit year counts only once typing is finished, and it goes through ParseBirthYear, so
    // "05.03.90" becomes 1990.
    input.kind = EBirthYearInput::Partial;
    const QString year = m.captured(3);
    if (year.size() == 4)
        date(m.captured(1).toInt(), m.captured(2).toInt(), year.toInt());
    else if (finished && year.size() == 2)
        date(m.captured(1).toInt(), m.captured(2).toInt(), ParseBirthYear(year).year);
    return input;
}

QString BirthYearInputHint() {
    return ClientRuleText("Введите год рождения (1990) или дату рождения (05.03.1990)",
                          "msgBirthYearHint");
}

CClientAge CheckClientAge(const QString& birthYearText, const QDate& today, int minAge,
                          int maxAge) {
    CClientAge age;
    const CBirthYear birth = ParseBirthYear(birthYearText);
    // The age is a plain difference of calendar years, with the birthday ignored: today in 2024
    // and "87" give 37. It is computed even for an unreadable field.
    age.years = today.year() - birth.year;
    // An empty field is no birth year, whatever ages the options allow.
    const bool missing = birthYearText.trimmed().isEmpty();
    // The fixed limits are tested before the options. So an age of 3 reports BelowFixedMinimum
    // even when MinAge is 5, and only the first failing rule is recorded.
    if (!birth.valid || missing)
        age.bound = CClientAge::EBound::Unreadable;
    else if (age.years < kClientAgeFixedMin)
        age.bound = CClientAge::EBound::BelowFixedMinimum;
    else if (age.years > kClientAgeFixedMax)
        age.bound = CClientAge::EBound::AboveFixedMaximum;
    else if (age.years < minAge)
        age.bound = CClientAge::EBound::BelowMinimum;
    else if (age.years > maxAge)
        age.bound = CClientAge::EBound::AboveMaximum;
    if (age.bound != CClientAge::EBound::None) {
        age.verdict = CRuleVerdict::Refuse(
            EClientField::BirthYear,
            ClientRuleText("Год рождения содержит ошибку", "CDClientsBase::DoDataExchange"),
            QString());
    }
    return age;
}

QString ParticipationStartDoubt(const QDate& start, const QString& birthYearText) {
    const CBirthYear birth = ParseBirthYear(birthYearText);
    // Example: a start of 05.03.1985 with birth text "90" (1990) gives the question. A start
    // anywhere in 1990 or later gives empty text.
    if (!start.isValid() || !birth.valid || birth.year <= 0 || start.year() >= birth.year)
        return QString();
    return ClientRuleText("Дата начала участия в программе {start} раньше года рождения "
                          "клиента ({year}). Сохранить карточку как есть?",
                          "CDClientsBase::DoDataExchange")
        .replace(QLatin1String("{start}"), start.toString(QStringLiteral("dd.MM.yyyy")))
        .replace(QLatin1String("{year}"), QString::number(birth.year));
}

QString ClientAgeText(const CClientAge& age) {
    // Below 3 years the template with a {month} slot is used, and age.months fills it.
    QString text = age.years < 3 ? ClientRuleText("Возраст клиента {age} ({month} мес.)",
                                                  "msgClientAgeYearMonth")
                                 : ClientRuleText("Возраст клиента {age}", "msgClientAgeYear");
    text.replace(QLatin1String("{age}"), QString::number(age.years))
        .replace(QLatin1String("{month}"), QString::number(age.months));
    if (!age.verdict.ok)
        text = ClientRuleText("Ошибка", "msgError") + QStringLiteral("!!! ") + text;
    return text;
}
