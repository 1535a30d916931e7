#pragma once
// The birth year of the client card: how a typed year is read, and the age
// check that refuses a save with an age outside the client-data options
// MinAge..MaxAge (the caller passes the options' values) or outside the
// card's own limits of 4 to 75 years.
#include "rule_verdict.h"

#include <QDate>
#include <QString>

struct CBirthYear {
    bool valid = true; // false for a text that is not a whole number
    int year = 0;      // 0 for an empty field
    // 1 January of the year (the card stores dBirthDate so), null when the
    // year is not a positive number.
    QDate birthDate;
};

// Reads the birth-year field: empty gives 0; 0..30 mean 2000..2030 and 31..99
// mean 1931..1999; other numbers stay as typed (-1 stays -1). On save the
// card writes a non-zero year back as typed here, so 87 is stored as 1987.
CBirthYear ParseBirthYear(const QString& text);

// What the birth-year field holds as the user types into it. The field takes
// digits only, but people type the birth date there too: a whole date
// ("05.03.1990", "05031990") becomes its year, a date on its way stays as
// typed (its year cannot be known yet).
enum class EBirthYearInput {
    Empty,
    Year,    // a year, as ParseBirthYear reads it
    Date,    // a whole birth date: `text` is its year
    Partial, // digits or a date not finished (or no date): saved nowhere
    Invalid, // what the field refuses at the keystroke (letters, signs)
};
struct CBirthYearInput {
    EBirthYearInput kind = EBirthYearInput::Empty;
    QString text; // what the field shows: the typed text, or a date's year
};
// `finished`: the user is done typing (the save), so a date with a two-digit
// year ("05.03.90") is whole too; while typing it may still grow to four.
CBirthYearInput ReadBirthYearInput(const QString& text, bool finished);
// The longest text the field takes ("05.03.1990").
inline constexpr int kBirthYearInputMax = 10;
// What the card says beside a field whose text is not a year yet.
QString BirthYearInputHint();

// The ages the card takes whatever the options say.
inline constexpr int kClientAgeFixedMin = 4;
inline constexpr int kClientAgeFixedMax = 75;

struct CClientAge {
    // Which rule refused the age: the field (empty or unreadable), the
    // card's fixed limits, or the option MinAge or MaxAge, which the card
    // names with where it is set. An age past a fixed limit is told so even
    // when an option refuses it too: no option lets it through.
    enum class EBound {
        None,
        Unreadable,
        BelowFixedMinimum,
        AboveFixedMaximum,
        BelowMinimum,
        AboveMaximum
    };
    int years = 0;
    int months = 0;
    CRuleVerdict verdict; // refused: "Год рождения содержит ошибку" on the birth year
    EBound bound = EBound::None;
};

// The age on `today` from the birth-year field, checked against the options
// MinAge and MaxAge and against the fixed 4 to 75 years (all inclusive). An
// empty or unreadable field always fails. An age above 75 fails whatever
// MaxAge says, and one below 4 whatever MinAge says.
CClientAge CheckClientAge(const QString& birthYearText, const QDate& today, int minAge, int maxAge);

// A participation start dated before the year the client was born is a slip
// of the keyboard (the birth date typed into the start, a year mistyped) more
// often than not, so the card asks before it saves one: the question, or an
// empty text when the start is missing, the year unreadable, or the start
// within or after the birth year.
QString ParticipationStartDoubt(const QDate& start, const QString& birthYearText);

// The age line of the card: "Возраст клиента 25", with the months below 3
// years, preceded by "Ошибка!!! " when the age fails the check.
QString ClientAgeText(const CClientAge& age);
