// The client register's rules as tables of cases: the client code and its
// save decision, the suggestion, the birth year and age, the vulnerable
// groups, the drug-use start, the health grid, the dated pages' save plan,
// the training audiences, the participant list's entries and check line.
#include "clients/core/birth_year_rules.h"
#include "clients/core/client_code_rules.h"
#include "clients/core/client_history_store.h"
#include "clients/core/drug_start_rules.h"
#include "clients/core/health_rules.h"
#include "clients/core/training_rules.h"
#include "clients/core/vulnerable_group_rules.h"

#include "framework/core/strings/cx_string.h"

#include <QTest>
#include <algorithm>

Q_DECLARE_METATYPE(ECodeSaveAction)
Q_DECLARE_METATYPE(EClientField)
Q_DECLARE_METATYPE(CClientAge::EBound)
Q_DECLARE_METATYPE(EBirthYearInput)

namespace {
// Reads the tables' compact yyyyMMdd dates; an empty text gives an invalid QDate, which the pages
// use for a missing date.
QDate D(const char* yyyymmdd) {
    return QDate::fromString(QString::fromLatin1(yyyymmdd), QStringLiteral("yyyyMMdd"));
}

// "1@20200101,2@20210101"
QList<CHistoryStoredRow> StoredRows(const QString& text) {
    QList<CHistoryStoredRow> rows;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(u'@');
        // Each item is "id@date": the row id before the at sign, the date after it.
        rows.append({parts[0].toLongLong(), D(parts[1].toLatin1().constData())});
    }
    return rows;
}

// "1@20200101, 2@20220101m, -1@" (m: modified; no date after @: none)
QList<CHistoryPage> Pages(const QString& text) {
    QList<CHistoryPage> pages;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        QString s = item.trimmed();
        CHistoryPage page;
        // A trailing m marks the page modified and is chopped before the split, so it never
        // reaches the date.
        page.modified = s.endsWith(u'm');
        if (page.modified)
            s.chop(1);
        const QStringList parts = s.split(u'@');
        page.rowId = parts[0].toLongLong();
        // value(1) gives an empty text when nothing follows the id, so "-1@" and "-1" both carry
        // an invalid date.
        page.date = D(parts.value(1).toLatin1().constData());
        pages.append(page);
    }
    return pages;
}

// Joins numbers with commas to match the expected texts; an empty list gives an empty text, as in
// the rows with nothing to write.
template <class T> QString Join(const QList<T>& values) {
    QStringList texts;
    for (const T& v : values)
        texts << QString::number(v);
    return texts.join(u',');
}

// "1:EN:2010" = disease 1, ever tested, knows negative, year 2010 (flags E S N P)
QList<CHealthGridRow> Grid(const QString& text) {
    QList<CHealthGridRow> grid;
    // Rows are cut at semicolons and each row's fields at colons; a missing flags or year field
    // reads as empty.
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        CHealthGridRow row;
        row.disease = parts[0].toInt();
        const QString flags = parts.value(1);
        row.testedEver = flags.contains(u'E');
        row.tested6Months = flags.contains(u'S');
        row.knowsNegative = flags.contains(u'N');
        row.knowsPositive = flags.contains(u'P');
        // The treatment year stays text, so an unreadable year such as abc reaches BuildHealthRows
        // to be refused.
        row.treatmentYear = parts.value(2);
        grid.append(row);
    }
    return grid;
}
} // namespace

class TestClientRules : public QObject {
    Q_OBJECT
private slots:
    void clientCode_data();
    void clientCode();
    void codeSave_data();
    void codeSave();
    void refusalExplainsTheCoding();
    void suggestion_data();
    void suggestion();
    void birthYear_data();
    void birthYear();
    void birthYearInput_data();
    void birthYearInput();
    void age_data();
    void age();
    void participationStart_data();
    void participationStart();
    void ageText_data();
    void ageText();
    void vulnerableGroups_data();
    void vulnerableGroups();
    void hiddenGroupsKept_data();
    void hiddenGroupsKept();
    void drugStart_data();
    void drugStart();
    void healthRows_data();
    void healthRows();
    void healthGridRowShowsStatus();
    void historyPlan_data();
    void historyPlan();
    void newestPage_data();
    void newestPage();
    void audience_data();
    void audience();
    void checkLine_data();
    void checkLine();
    void peopleCount_data();
    void peopleCount();
    void entries_data();
    void entries();
};

void TestClientRules::clientCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("birthYear");
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("key"); // empty: passes

    // The message keys CheckClientCode answers with; a code is three letters, a two-digit day, the
    // birth year's last two digits and a sex letter, as the conforming row shows.
    const QString length = "msgInvalidCodeLength", year = "msgInalidClientCodeYear",
                  other = "msgInvalidClientCodeOther", sex = "msgInvalidClientCodeSex";
    QTest::newRow("conforming") << "АБВ0587ч"
                                << "1987" << kSexMale << "";
    // The sex letter is compared without regard to case.
    QTest::newRow("upper-case Cyrillic sex letter") << "АБВ0587Ч"
                                                    << "1987" << kSexMale << "";
    QTest::newRow("female") << "АБВ0587Ж"
                            << "1987" << kSexFemale << "";
    QTest::newRow("trans") << "АБВ0587т"
                           << "1987" << kSexTrans << "";
    // A trans card needs the letter т; a male letter on it is refused with the sex key.
    QTest::newRow("trans card, male code") << "АБВ0587ч"
                                           << "1987" << kSexTrans << sex;
    // The Latin T looks like the Cyrillic Т but is another character, so it is refused.
    QTest::newRow("Latin T is not Т") << "АБВ0587T"
                                      << "1987" << kSexTrans << sex;
    // Whatever follows a backquote is left out of the check, even when nothing follows it.
    QTest::newRow("organisation suffix ignored") << "АБВ0587ч`12"
                                                 << "1987" << kSexMale << "";
    QTest::newRow("empty suffix") << "АБВ0587ч`"
                                  << "1987" << kSexMale << "";
    // A backquote at the start leaves nothing to check, so the length key answers.
    QTest::newRow("nothing before the quote") << "`АБВ0587ч"
                                              << "1987" << kSexMale << length;
    // Both 87 and 1987 match the code's year digits 87, while 1986 does not.
    QTest::newRow("two-digit birth year") << "АБВ0587ч"
                                          << "87" << kSexMale << "";
    QTest::newRow("year differs") << "АБВ0587ч"
                                  << "1986" << kSexMale << year;
    QTest::newRow("non-digit day") << "АБВx587ч"
                                   << "1987" << kSexMale << other;
    // Non-digits in the digit positions give the other key even where the year also differs, so
    // that key wins over the year key.
    QTest::newRow("non-digit day, year differs") << "АБВx587ч"
                                                 << "1986" << kSexMale << other;
    QTest::newRow("letters in the digits") << "123ab87ч"
                                           << "1987" << kSexMale << other;
    QTest::newRow("sign in the day") << "АБВ+587ч"
                                     << "1987" << kSexMale << other;
    QTest::newRow("blank in the day") << "АБВ 587ч"
                                      << "1987" << kSexMale << other;
    QTest::newRow("minus in the day") << "АБВ-587ч"
                                      << "1987" << kSexMale << other;
    QTest::newRow("minus in the year, birth year -1") << "АБВ05-1ч"
                                                      << "-1" << kSexMale << other;
    QTest::newRow("7 characters") << "АБВ587ч"
                                  << "1987" << kSexMale << length;
    QTest::newRow("9 characters") << "АБВГ0587ч"
                                  << "1987" << kSexMale << length;
    // With no sex chosen a sex letter is refused, while a dash in its place passes.
    QTest::newRow("no sex chosen") << "АБВ0587ч"
                                   << "1987" << kSexNone << sex;
    QTest::newRow("no sex chosen, dash") << "АБВ0587-"
                                         << "1987" << kSexNone << "";
    // Both the year and the sex are wrong here; the sex key is the one reported.
    QTest::newRow("year and sex wrong: the later message") << "АБВ0587ж"
                                                           << "1986" << kSexMale << sex;
    // An empty birth year passes with year digits 00.
    QTest::newRow("empty birth year, year 00") << "АБВ0500ч"
                                               << "" << kSexMale << "";
}

void TestClientRules::clientCode() {
    QFETCH(QString, code);
    QFETCH(QString, birthYear);
    QFETCH(int, sex);
    QFETCH(QString, key);
    const CRuleVerdict v = CheckClientCode(code, birthYear, sex);
    // A pass has an empty key; every refusal names the code field and carries a text.
    QCOMPARE(v.ok, key.isEmpty());
    QCOMPARE(v.key, key);
    if (!v.ok) {
        QCOMPARE(v.field, EClientField::ClientCode);
        QVERIFY(!v.text.isEmpty());
    }
}

void TestClientRules::codeSave_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<bool>("force");
    QTest::addColumn<ECodeSaveAction>("action");
    // bNewCode is 1 for a conforming code and 0 otherwise; oClientCode is the old code where one
    // is given and the typed code otherwise.
    QTest::addColumn<int>("bNewCode");
    QTest::addColumn<QString>("oClientCode");

    // Birth year 1987, male.
    const auto save = ECodeSaveAction::Save, ask = ECodeSaveAction::Ask,
               refuse = ECodeSaveAction::Refuse;
    QTest::newRow("new client, conforming") << "АБВ0587ч"
                                            << "" << false << save << 1 << "АБВ0587ч";
    QTest::newRow("saved again unchanged: old code kept")
        << "АБВ0587ч"
        << "АБВ0587ч" << false << save << 1 << "АБВ0587ч";
    QTest::newRow("code changed later: old code kept")
        << "ГДЕ0587ч"
        << "АБВ0587ч" << false << save << 1 << "АБВ0587ч";
    QTest::newRow("typed with blanks") << "  АБВ0587ч "
                                       << "" << false << save << 1 << "АБВ0587ч";
    QTest::newRow("non-conforming, new") << "АБВ05ч"
                                         << "" << false << refuse << 0 << "АБВ05ч";
    // Forcing turns the refusal of a non-conforming code into a question.
    QTest::newRow("non-conforming, forced") << "АБВ05ч"
                                            << "" << true << ask << 0 << "АБВ05ч";
    // A non-conforming code equal to the stored old code is saved without a question.
    QTest::newRow("non-conforming, equal to the old code")
        << "АБВ05ч"
        << "АБВ05ч" << false << save << 0 << "АБВ05ч";
    // The comparison with the old code takes in the suffix, so the suffixed code counts as new and
    // is refused.
    QTest::newRow("old code compared with its suffix")
        << "АБВ05ч`12"
        << "АБВ05ч" << false << refuse << 0 << "АБВ05ч";
    // Forcing a conforming code asks nothing.
    QTest::newRow("conforming, forced: no question") << "АБВ0587ч"
                                                     << "" << true << save << 1 << "АБВ0587ч";
    // Control and direction characters are refused, also where the user
    // would save the card as it is.
    const QString withNul = QStringLiteral("АБВ05") + QChar(0) + QStringLiteral("87ч");
    // These characters refuse the save even when it is forced or the code equals the old one; no
    // question is offered.
    QTest::newRow("NUL, forced") << withNul << "" << true << refuse << 0 << withNul;
    QTest::newRow("line break inside, forced") << "АБВ05\r\n87ч"
                                               << "" << true << refuse << 0 << "АБВ05\r\n87ч";
    QTest::newRow("right-to-left override") << QString::fromUtf16(u"АБВ\u202E0587ч") << "" << false
                                            << refuse << 0 << QString::fromUtf16(u"АБВ\u202E0587ч");
    QTest::newRow("direction mark, equal to the old code")
        << QString::fromUtf16(u"АБВ0587ч\u200F") << QString::fromUtf16(u"АБВ0587ч\u200F") << true
        << refuse << 0 << QString::fromUtf16(u"АБВ0587ч\u200F");
}

void TestClientRules::codeSave() {
    QFETCH(QString, typed);
    QFETCH(QString, oldCode);
    QFETCH(bool, force);
    QFETCH(ECodeSaveAction, action);
    QFETCH(int, bNewCode);
    QFETCH(QString, oClientCode);
    const CClientCodeSave s = DecideClientCodeSave(typed, "1987", kSexMale, oldCode, force);
    // The decision works on the typed code trimmed of its surrounding blanks.
    QCOMPARE(s.code, typed.trimmed());
    QCOMPARE(s.action, action);
    QCOMPARE(s.bNewCode, bNewCode);
    QCOMPARE(s.oClientCode, oClientCode);
    // Only an Ask carries a question and only a Refuse carries the error list.
    QCOMPARE(s.question.isEmpty(), action != ECodeSaveAction::Ask);
    QCOMPARE(s.errorListHtml.isEmpty(), action != ECodeSaveAction::Refuse);
    // A refusal shows the code's characters, never obeys them.
    QVERIFY(std::none_of(s.check.text.begin(), s.check.text.end(), IsControlOrDirection));
    QCOMPARE(VisibleControls(s.errorListHtml), s.errorListHtml);
    // A right-to-left override appears in the text as its code point in brackets.
    if (s.code.contains(QChar(0x202E)))
        QVERIFY2(s.check.text.contains(QStringLiteral("[U+202E]")), qPrintable(s.check.text));
}

void TestClientRules::refusalExplainsTheCoding() {
    // A code of six characters is refused by length; the list opens with that message, goes on
    // with the explanation of the coding and links the forceapply command.
    const CClientCodeSave s = DecideClientCodeSave("АБВ05ч", "1987", kSexMale, "", false);
    QVERIFY(s.errorListHtml.startsWith("<h3>Длина кода клиента должна быть равна 8 "
                                       "символам.</h3>\r\n\r\nНовый код клиентов"));
    QVERIFY(s.errorListHtml.contains("<a href='command:forceapply'>"));
    // The explanation of the new coding spans 13 lines.
    QCOMPARE(NewCodeExplanation().split(u'\n').size(), 13);
    QCOMPARE(QString::fromUtf16(kForceApplyCommand), QString("command:forceapply"));
}

void TestClientRules::suggestion_data() {
    QTest::addColumn<QString>("mother");
    QTest::addColumn<QDate>("birthDate");
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("birthYear");
    QTest::addColumn<QString>("code");

    // Born 3 May 1987: the day gives 03 and the year 87.
    const QDate born(1987, 5, 3);
    // The suggestion takes the first letter of each of the three names, upper-cased and with the
    // leading blank of the first skipped, then the day, the year digits and an upper-case sex
    // letter.
    QTest::newRow("male") << "мария" << born << kSexMale << "1987"
                          << "ИМП0387Ч";
    QTest::newRow("female") << "мария" << born << kSexFemale << "1987"
                            << "ИМП0387Ж";
    // A two-digit card year of 87 agrees with the birth date's 1987.
    QTest::newRow("trans") << "мария" << born << kSexTrans << "87"
                           << "ИМП0387Т";
    // No suggestion is made without a mother's name starting with a letter, a birth date or a sex,
    // nor when the card's year differs from the date's.
    QTest::newRow("no mother's name") << "" << born << kSexMale << "1987"
                                      << "";
    QTest::newRow("name not a letter") << "1мария" << born << kSexMale << "1987"
                                       << "";
    QTest::newRow("no birth date") << "мария" << QDate() << kSexMale << "1987"
                                   << "";
    QTest::newRow("no sex") << "мария" << born << kSexNone << "1987"
                            << "";
    QTest::newRow("card's year differs") << "мария" << born << kSexMale << "1986"
                                         << "";
}

void TestClientRules::suggestion() {
    QFETCH(QString, mother);
    QFETCH(QDate, birthDate);
    QFETCH(int, sex);
    QFETCH(QString, birthYear);
    QFETCH(QString, code);
    const QString suggested = SuggestClientCode(" иван", mother, "петр", birthDate, sex, birthYear);
    QCOMPARE(suggested, code);
    // Every suggestion made passes the code check for the same year and sex.
    if (!suggested.isEmpty())
        QVERIFY(CheckClientCode(suggested, birthYear, sex).ok);
}

void TestClientRules::birthYear_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("birthDate");

    // An empty text is valid, with year 0 and no date.
    QTest::newRow("empty") << "" << true << 0 << QDate();
    // Two digits up to 30 fall in the 2000s and from 31 in the 1900s: 30 gives 2030, 31 gives
    // 1931, 0 gives 2000.
    QTest::newRow("87") << "87" << true << 1987 << QDate(1987, 1, 1);
    QTest::newRow("30") << "30" << true << 2030 << QDate(2030, 1, 1);
    QTest::newRow("31") << "31" << true << 1931 << QDate(1931, 1, 1);
    QTest::newRow("0") << "0" << true << 2000 << QDate(2000, 1, 1);
    // Negative years are kept as typed and get no birth date.
    QTest::newRow("-1 stays") << "-1" << true << -1 << QDate();
    QTest::newRow("other negative stays") << "-5" << true << -5 << QDate();
    QTest::newRow("1987 with blanks") << " 1987 " << true << 1987 << QDate(1987, 1, 1);
    // Three digits are taken as they stand: 100 is the year 100, dated 1 January.
    QTest::newRow("100 stays") << "100" << true << 100 << QDate(100, 1, 1);
    // Any non-digit makes the text invalid, with year 0 and no date.
    QTest::newRow("letters") << "abc" << false << 0 << QDate();
    QTest::newRow("letter inside") << "19x7" << false << 0 << QDate();
}

void TestClientRules::birthYear() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, year);
    QFETCH(QDate, birthDate);
    const CBirthYear b = ParseBirthYear(text);
    QCOMPARE(b.valid, valid);
    QCOMPARE(b.year, year);
    QCOMPARE(b.birthDate, birthDate);
}

// What the birth-year field does with each text as it is typed (and when
// the typing is done): a whole date gives its year, a date on its way is
// kept as typed, anything but digits and date separators is refused.
void TestClientRules::birthYearInput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<EBirthYearInput>("kind");
    QTest::addColumn<QString>("shown");
    using K = EBirthYearInput;
    // Each case gives its tag, the text, whether typing is done, the kind read and the text shown.
    const struct {
        const char* tag;
        const char* text;
        bool finished;
        K kind;
        const char* shown;
    } cases[] = {
        {"empty", "", false, K::Empty, ""},
        {"year", "1990", false, K::Year, "1990"},
        {"two digits", "87", false, K::Year, "87"},
        {"date with dots", "05.03.1990", false, K::Date, "1990"},
        {"date of eight digits", "05031990", false, K::Date, "1990"},
        {"date with slashes, one-digit day", "5/3/1990", false, K::Date, "1990"},
        {"date on its way", "05.03.19", false, K::Partial, "05.03.19"},
        {"two-digit year once typed", "05.03.90", true, K::Date, "1990"},
        {"date's first digits", "0503", false, K::Partial, "0503"},
        {"three digits", "199", false, K::Partial, "199"},
        {"seven digits", "0503199", true, K::Partial, "0503199"},
        {"eight digits no date", "31021990", false, K::Partial, "31021990"},
        {"no such date", "31.02.1990", true, K::Partial, "31.02.1990"},
        {"nine digits", "050319900", false, K::Invalid, ""},
        {"letters", "19a0", false, K::Invalid, ""},
        {"sign", "-1", false, K::Invalid, ""},
        {"year after the date", "05.03.19901", false, K::Invalid, ""},
    };
    // Among the cases, eight digits make a date only where that day exists (31021990 stays
    // partial), a two-digit year makes a date only once typing is done, and nine digits or digits
    // after a whole year are refused.
    for (const auto& c : cases)
        QTest::newRow(c.tag) << QString::fromUtf8(c.text) << c.finished << c.kind
                             << QString::fromUtf8(c.shown);
}

void TestClientRules::birthYearInput() {
    QFETCH(QString, text);
    QFETCH(bool, finished);
    QFETCH(EBirthYearInput, kind);
    QFETCH(QString, shown);
    const CBirthYearInput read = ReadBirthYearInput(text, finished);
    QCOMPARE(read.kind, kind);
    // An invalid text is refused, so what it would show is not compared.
    if (kind != EBirthYearInput::Invalid)
        QCOMPARE(read.text, shown);
}

void TestClientRules::age_data() {
    using B = CClientAge::EBound;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minAge");
    QTest::addColumn<int>("maxAge");
    QTest::addColumn<B>("bound");
    QTest::addColumn<int>("years");

    // Today is 1 June 2025.
    QTest::newRow("adult") << "1987" << 10 << 100 << B::None << 38;
    QTest::newRow("two digits") << "87" << 10 << 100 << B::None << 38;
    // Both option limits are inclusive: 10 at MinAge 10 and 60 at MaxAge 60 pass.
    QTest::newRow("at MinAge") << "2015" << 10 << 100 << B::None << 10;
    QTest::newRow("below MinAge") << "2016" << 10 << 100 << B::BelowMinimum << 9;
    QTest::newRow("at MaxAge") << "1965" << 10 << 60 << B::None << 60;
    QTest::newRow("above MaxAge") << "1964" << 10 << 60 << B::AboveMaximum << 61;
    QTest::newRow("options allow a child of 6") << "2019" << 4 << 100 << B::None << 6;
    QTest::newRow("options cap at 60") << "1960" << 10 << 60 << B::AboveMaximum << 65;
    // The fixed limits of 4 and 75 years hold whatever the options say; an
    // age past one is told by it even where an option refuses it too.
    for (const int maxAge : {100, 60}) {
        // Adds a row for the given age at this maximum, with the birth year 2025 minus the age and
        // a minimum of 0.
        const auto row = [&](int years, B expected) {
            QTest::addRow("%d years, MaxAge %d", years, maxAge)
                << QString::number(2025 - years) << 0 << maxAge << expected << years;
        };
        row(3, B::BelowFixedMinimum);
        row(4, B::None);
        // 75 is within the fixed limit, so only an option maximum below it refuses it.
        row(75, maxAge >= 75 ? B::None : B::AboveMaximum);
        // 76 is past the fixed maximum, and that bound is the one told even when the option
        // maximum of 60 refuses it too.
        row(76, B::AboveFixedMaximum);
    }
    QTest::newRow("80, MaxAge 100") << "1945" << 10 << 100 << B::AboveFixedMaximum << 80;
    // An age of 3 under MinAge 10 is told by the fixed minimum rather than by the option.
    QTest::newRow("3, MinAge 10") << "2022" << 10 << 100 << B::BelowFixedMinimum << 3;
    // A minimum stored above the maximum refuses by the minimum first.
    QTest::newRow("minimum above maximum") << "1989" << 90 << 20 << B::BelowMinimum << 36;
    // An empty or unreadable year gives years of 2025, the current year minus 0, and is refused
    // whatever the options allow.
    QTest::newRow("empty") << "" << 10 << 100 << B::Unreadable << 2025;
    QTest::newRow("empty, options allow any age") << "" << 0 << 3000 << B::Unreadable << 2025;
    QTest::newRow("unreadable") << "abc" << 0 << 3000 << B::Unreadable << 2025;
}

void TestClientRules::age() {
    QFETCH(QString, text);
    QFETCH(int, minAge);
    QFETCH(int, maxAge);
    QFETCH(CClientAge::EBound, bound);
    QFETCH(int, years);
    const CClientAge a = CheckClientAge(text, QDate(2025, 6, 1), minAge, maxAge);
    QCOMPARE(a.bound, bound);
    // Only a bound of None passes; every refusal names the birth-year field with one fixed text.
    QCOMPARE(a.verdict.ok, bound == CClientAge::EBound::None);
    QCOMPARE(a.years, years);
    if (!a.verdict.ok) {
        QCOMPARE(a.verdict.field, EClientField::BirthYear);
        QCOMPARE(a.verdict.text, QString("Год рождения содержит ошибку"));
    }
}

void TestClientRules::participationStart_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("birthYear");
    QTest::addColumn<QString>("question");

    // The question shows the start as dd.MM.yyyy and the birth year as read.
    const QString asked = QStringLiteral("Дата начала участия в программе %1 раньше года "
                                         "рождения клиента (%2). Сохранить карточку как есть?");
    QTest::newRow("birth date typed as the start")
        << QDate(1990, 3, 5) << "1991" << asked.arg(QStringLiteral("05.03.1990"), "1991");
    // 87 is read as 1987, so 31 December 1986 lies before it.
    QTest::newRow("two-digit year read as the card reads it")
        << QDate(1986, 12, 31) << "87" << asked.arg(QStringLiteral("31.12.1986"), "1987");
    // A start on 1 January of the birth year is not earlier, so nothing is asked.
    QTest::newRow("within the birth year") << QDate(1990, 1, 1) << "1990" << QString();
    QTest::newRow("usual") << QDate(2024, 5, 1) << "1985" << QString();
    // Without a start date or a readable year there is nothing to compare and no question.
    QTest::newRow("no start") << QDate() << "1985" << QString();
    QTest::newRow("no year") << QDate(1980, 1, 1) << "" << QString();
    QTest::newRow("unreadable year") << QDate(1980, 1, 1) << "19г0" << QString();
}

void TestClientRules::participationStart() {
    QFETCH(QDate, start);
    QFETCH(QString, birthYear);
    QFETCH(QString, question);
    QCOMPARE(ParticipationStartDoubt(start, birthYear), question);
}

void TestClientRules::ageText_data() {
    QTest::addColumn<int>("years");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("adult") << 38 << true << "Возраст клиента 38";
    // A refused age is prefixed with the error mark.
    QTest::newRow("3, refused") << 3 << false << "Ошибка!!! Возраст клиента 3";
    // An age below 3 adds the months in brackets, 0 here as only years is set; an age of 3 gets
    // none.
    QTest::newRow("2, refused, months") << 2 << false << "Ошибка!!! Возраст клиента 2 (0 мес.)";
    QTest::newRow("2, allowed") << 2 << true << "Возраст клиента 2 (0 мес.)";
}

void TestClientRules::ageText() {
    QFETCH(int, years);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    CClientAge a;
    a.years = years;
    if (!ok)
        a.verdict = CRuleVerdict::Refuse(EClientField::BirthYear, "x", QString());
    QCOMPARE(ClientAgeText(a), text);
}

void TestClientRules::vulnerableGroups_data() {
    QTest::addColumn<int>("mainGroup");
    QTest::addColumn<int>("additional");
    QTest::addColumn<int>("sex");
    QTest::addColumn<EClientField>("field"); // None: accepted

    // The groups are bits, as the rows' tags and values pair them: IDU 0x1, WCS 0x2, MSM 0x4, PRIS
    // 0x8, SOZ 0x20, OTH 0x40.
    const auto ok = EClientField::None, msm = EClientField::GroupMsm,
               mix = EClientField::GroupCombination;
    QTest::newRow("MSM, woman") << 4 << 0 << kSexFemale << msm;
    // An MSM bit among the additional groups refuses a woman as well.
    QTest::newRow("MSM among the additional, woman") << 1 << 4 << kSexFemale << msm;
    QTest::newRow("MSM, trans") << 4 << 0 << kSexTrans << ok;
    QTest::newRow("MSM, man") << 4 << 0 << kSexMale << ok;
    // Any two of WCS, MSM and PRIS together are refused as a combination.
    QTest::newRow("WCS and MSM") << 6 << 0 << kSexMale << mix;
    QTest::newRow("WCS and PRIS") << 0xA << 0 << kSexMale << mix;
    QTest::newRow("MSM and PRIS") << 0xC << 0 << kSexMale << mix;
    QTest::newRow("SOZ alone") << 0x20 << 0 << kSexMale << ok;
    QTest::newRow("OTH alone") << 0x40 << 0 << kSexMale << ok;
    // SOZ or OTH alone passes, but either with IDU is refused.
    QTest::newRow("SOZ with IDU") << 0x21 << 0 << kSexMale << mix;
    QTest::newRow("OTH with IDU") << 0x41 << 0 << kSexMale << mix;
    // 0x3FFFFB sets every bit up to 0x200000 except 0x4, so with no MSM bit a woman passes, and
    // the additional groups meet no combination rule.
    QTest::newRow("any additional groups") << 1 << 0x3FFFFB << kSexFemale << ok;
    // A woman with WCS and MSM is told the MSM refusal, not the combination.
    QTest::newRow("MSM woman before the combination") << 6 << 0 << kSexFemale << msm;
}

void TestClientRules::vulnerableGroups() {
    QFETCH(int, mainGroup);
    QFETCH(int, additional);
    QFETCH(int, sex);
    QFETCH(EClientField, field);
    const CRuleVerdict v = CheckVulnerableGroups(mainGroup, additional, sex);
    QCOMPARE(v.ok, field == EClientField::None);
    QCOMPARE(v.field, field);
    if (field == EClientField::GroupMsm)
        QCOMPARE(v.text, QString("МСМ не может быть женщиной"));
    if (field == EClientField::GroupCombination)
        QCOMPARE(v.text, QString("Такое сочетание уязвимых групп недопустимо"));
}

void TestClientRules::hiddenGroupsKept_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("result");
    // The stored bits 0x10, 0x100 and 0x40 survive the merge, while 0x1 and 0x2000 follow the
    // chosen value, so unticking one clears it.
    QTest::newRow("new page") << 0 << 0x8001 << 0x8001;
    QTest::newRow("hidden LJV and orphan kept")
        << (0x10 | 0x100 | 0x1) << 0x4 << (0x10 | 0x100 | 0x4);
    QTest::newRow("shown box cleared") << (0x2000 | 0x40) << 0 << 0x40;
}

void TestClientRules::hiddenGroupsKept() {
    QFETCH(int, stored);
    QFETCH(int, chosen);
    QFETCH(int, result);
    QCOMPARE(MergeAdditionalGroups(stored, chosen), result);
}

void TestClientRules::drugStart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("startYear");
    QTest::addColumn<QString>("label");

    // The current year is 2025.
    QTest::newRow("empty stays empty") << "" << true << true << 0 << "";
    QTest::newRow("blanks stay empty") << "  " << true << true << 0 << "";
    // A number of up to two digits counts years back from 2025: 0 gives 2025, 5 gives 2020, 99
    // gives 1926.
    QTest::newRow("0: less than a year") << "0" << false << true << 2025 << "2025 год (0)";
    QTest::newRow("5 years") << "5" << false << true << 2020 << "2020 год (5)";
    QTest::newRow("99 years like any two digits")
        << "99" << false << true << 1926 << "1926 год (99)";
    // Four digits are a year, shown with its years back: 1998 is 27 years ago.
    QTest::newRow("a year") << "1998" << false << true << 1998 << "1998 год (27)";
    QTest::newRow("99 years back") << "1926" << false << true << 1926 << "1926 год (99)";
    // A refused start says why, in the field's message and beside it.
    QTest::newRow("100 years back")
        << "1925" << false << false << 1925 << "1925 год (больше 99 лет назад)";
    // Three digits are read as a year, so 100 is the year 100 and too far back.
    QTest::newRow("three digits: the year 100")
        << "100" << false << false << 100 << "100 год (больше 99 лет назад)";
    QTest::newRow("future") << "2030" << false << false << 2030 << "2030 год (еще не наступил)";
    // -1 is read as years back and gives 2026, which has not come yet.
    QTest::newRow("negative") << "-1" << false << false << 2026 << "2026 год (еще не наступил)";
    // A text that is no number gives year 0 and an empty label.
    QTest::newRow("not a number") << "abc" << false << false << 0 << "";
}

void TestClientRules::drugStart() {
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QFETCH(bool, ok);
    QFETCH(int, startYear);
    QFETCH(QString, label);
    const CDrugStart s = ParseDrugStart(text, 2025);
    QCOMPARE(s.empty, empty);
    QCOMPARE(s.verdict.ok, ok);
    QCOMPARE(s.startYear, startYear);
    QCOMPARE(DrugStartLabel(s), label);
    if (!ok) {
        QCOMPARE(s.verdict.field, EClientField::DrugStart);
        QCOMPARE(s.verdict.title, QString("Год начала употребления наркотиков"));
        // The reason each refusal gives, chosen by the row's tag.
        const QString why =
            QTest::currentDataTag() == QLatin1String("future") ? "2030 год еще не наступил"
            : QTest::currentDataTag() == QLatin1String("negative")
                ? "число лет употребления не может быть отрицательным"
            : QTest::currentDataTag() == QLatin1String("not a number") ? "«abc» — не число"
                                                                       : "больше 99 лет назад";
        QVERIFY2(s.verdict.text.startsWith(QString("Ошибочное значение: ")) &&
                     s.verdict.text.contains(why),
                 qPrintable(s.verdict.text));
        // The allowed ranges follow from the current year: from 2025 minus 99, which is 1926, up
        // to 2025, or 0 to 99 years.
        QVERIFY2(s.verdict.text.endsWith(QString("Введите год начала употребления (от 1926 до "
                                                 "2025) или число лет употребления (от 0 до 99).")),
                 qPrintable(s.verdict.text));
    }
}

void TestClientRules::healthRows_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("statuses"); // per row "status/year"; empty when refused
    QTest::addColumn<EClientField>("field");
    QTest::addColumn<int>("row");

    // The status is a bit sum, as the rows show: E 1, S 2, P 4, N 8, and a known result sets E
    // too, so P alone gives 5 and N alone gives 9.
    const auto none = EClientField::None, status = EClientField::HealthStatus,
               year = EClientField::HealthTreatmentYear;
    QTest::newRow("knows +: tested too") << "1:P:"
                                         << "5/0" << none << -1;
    QTest::newRow("knows -: tested too") << "2:N:"
                                         << "9/0" << none << -1;
    // Knowing both a negative and a positive result is refused on the status field.
    QTest::newRow("both bits") << "1:NP:"
                               << "" << status << 0;
    QTest::newRow("tests only") << "3:ES:"
                                << "3/0" << none << -1;
    QTest::newRow("nothing ticked") << "4::"
                                    << "0/0" << none << -1;
    // The treatment year is checked for disease 1 only: it must be empty, 0, or from 1900 to 2100,
    // and it needs a known positive.
    QTest::newRow("treatment 2010, positive") << "1:P:2010"
                                              << "5/2010" << none << -1;
    QTest::newRow("treatment 1899") << "1:P:1899"
                                    << "" << year << 0;
    QTest::newRow("treatment 2101") << "1:P:2101"
                                    << "" << year << 0;
    QTest::newRow("treatment 1900 and 2100") << "1:P:1900;1:P:2100"
                                             << "5/1900,5/2100" << none << -1;
    QTest::newRow("treatment 0") << "1:P:0"
                                 << "5/0" << none << -1;
    QTest::newRow("treatment without positive") << "1:E:2010"
                                                << "" << year << 0;
    QTest::newRow("other disease's year not checked") << "2:E:2010"
                                                      << "1/2010" << none << -1;
    // An unreadable year is refused for any disease.
    QTest::newRow("unreadable year") << "2::abc"
                                     << "" << year << 0;
    // The index of the refused row is reported, here 1; a refusal builds no rows at all.
    QTest::newRow("second row refused") << "1:P:;2:NP:"
                                        << "" << status << 1;
}

void TestClientRules::healthRows() {
    QFETCH(QString, grid);
    QFETCH(QString, statuses);
    QFETCH(EClientField, field);
    QFETCH(int, row);
    QList<CHealthRow> rows;
    const CRuleVerdict v = BuildHealthRows(Grid(grid), &rows);
    QCOMPARE(v.field, field);
    QCOMPARE(v.row, row);
    QStringList got;
    for (const CHealthRow& r : rows)
        got << QString("%1/%2").arg(r.status).arg(r.treatmentYear);
    QCOMPARE(got.join(u','), statuses);
}

void TestClientRules::healthGridRowShowsStatus() {
    // Status 13 is 8 + 4 + 1: knows negative, knows positive and ever tested, but not tested in
    // six months.
    const CHealthGridRow row = HealthGridRow(1, 13, 2010);
    QVERIFY(row.testedEver && !row.tested6Months && row.knowsNegative && row.knowsPositive);
    QCOMPARE(row.treatmentYear, QString("2010"));
    QList<CHealthRow> rows;
    // A stored row read back unchanged builds the same row (0 shows as "0").
    QVERIFY(BuildHealthRows({HealthGridRow(2, 3, 0)}, &rows).ok);
    QCOMPARE(rows, QList<CHealthRow>({{2, 3, 0}}));
}

void TestClientRules::historyPlan_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("removed");
    // deletes lists row ids, while updates and inserts list indexes into the pages; park is the
    // plan's parkDates flag.
    QTest::addColumn<QString>("deletes");
    QTest::addColumn<QString>("updates");
    QTest::addColumn<QString>("inserts");
    QTest::addColumn<bool>("park");
    QTest::addColumn<QString>("refusal"); // message key
    QTest::addColumn<int>("row");

    const QString two = "1@20200101,2@20210101";
    // Pages equal to the stored rows write nothing.
    QTest::newRow("nothing changed: nothing written") << two << "1@20200101,2@20210101"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "" << false << "" << -1;
    QTest::newRow("new page") << two << "1@20200101,2@20210101,-1@20250601"
                              << ""
                              << ""
                              << ""
                              << "2" << false << "" << -1;
    // A new page may not take the date of a stored row; the refusal names the page's index.
    QTest::newRow("second page dated as a stored one") << two << "1@20200101,2@20210101,-1@20210101"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "" << false << "msgHistoryDateTaken" << 2;
    QTest::newRow("two new pages on one date") << ""
                                               << "-1@20250601,-1@20250601"
                                               << ""
                                               << ""
                                               << ""
                                               << "" << false << "msgHistoryDateTaken" << 1;
    // Stored row 2 is neither shown nor removed, so it still holds its date and a new page on that
    // date is refused.
    QTest::newRow("date of a row not shown") << two << "1@20200101,-1@20210101"
                                             << ""
                                             << ""
                                             << ""
                                             << "" << false << "msgHistoryDateTaken" << 1;
    // Once row 2 is removed its date is free: the plan deletes row 2 and inserts page 1.
    QTest::newRow("removed, then a new page on its date") << two << "1@20200101,-1@20210101"
                                                          << "2"
                                                          << "2"
                                                          << ""
                                                          << "1" << false << "" << -1;
    QTest::newRow("changed page keeps its row") << two << "1@20200101m,2@20210101"
                                                << ""
                                                << ""
                                                << "0"
                                                << "" << false << "" << -1;
    // A modified page moved onto another stored row's date is refused just as a new one would be.
    QTest::newRow("changed page moved onto another's date")
        << two << "1@20210101m,2@20210101"
        << ""
        << ""
        << ""
        << "" << false << "msgHistoryDateTaken" << 0;
    QTest::newRow("one date moved") << two << "1@20190101m,2@20210101"
                                    << ""
                                    << ""
                                    << "0"
                                    << "" << false << "" << -1;
    // Two rows exchanging dates are both updated, and the plan sets parkDates.
    QTest::newRow("two rows swap dates") << two << "1@20210101m,2@20200101m"
                                         << ""
                                         << ""
                                         << "0,1"
                                         << "" << true << "" << -1;
    // A modified page whose row is not among the stored ones is inserted as new; an unmodified one
    // is left alone.
    QTest::newRow("changed page whose row has gone") << "1@20200101"
                                                     << "1@20200101,5@20220101m"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "1" << false << "" << -1;
    QTest::newRow("unchanged page whose row has gone") << "1@20200101"
                                                       << "1@20200101,5@20220101"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "" << false << "" << -1;
    // A removed id that is not among the stored rows deletes nothing.
    QTest::newRow("removed id of another client ignored") << two << "1@20200101,2@20210101"
                                                          << "77"
                                                          << ""
                                                          << ""
                                                          << "" << false << "" << -1;
    // A removed row is deleted and not updated, even when a modified page names it.
    QTest::newRow("removal wins over a page naming the row") << two << "1@20200101,2@20210101m"
                                                             << "2"
                                                             << "2"
                                                             << ""
                                                             << "" << false << "" << -1;
    // A new page without a date is refused with the missing-date key.
    QTest::newRow("new page without a date") << two << "1@20200101,-1@"
                                             << ""
                                             << ""
                                             << ""
                                             << "" << false << "msgHistoryDateMissing" << 1;
}

void TestClientRules::historyPlan() {
    QFETCH(QString, stored);
    QFETCH(QString, pages);
    QFETCH(QString, removed);
    QFETCH(QString, deletes);
    QFETCH(QString, updates);
    QFETCH(QString, inserts);
    QFETCH(bool, park);
    QFETCH(QString, refusal);
    QFETCH(int, row);
    QList<qint64> removedIds;
    for (const QString& id : removed.split(u',', Qt::SkipEmptyParts))
        removedIds << id.toLongLong();
    const CHistorySavePlan plan = PlanHistorySave(Pages(pages), removedIds, StoredRows(stored));
    QCOMPARE(plan.verdict.key, refusal);
    QCOMPARE(plan.verdict.row, row);
    if (!refusal.isEmpty()) {
        QCOMPARE(plan.verdict.field, EClientField::PageDate);
        // A refusal plans no writes at all.
        QVERIFY(plan.deletes.isEmpty() && plan.updates.isEmpty() && plan.inserts.isEmpty());
        return;
    }
    QCOMPARE(Join(plan.deletes), deletes);
    QCOMPARE(Join(plan.updates), updates);
    QCOMPARE(Join(plan.inserts), inserts);
    QCOMPARE(plan.parkDates, park);
}

void TestClientRules::newestPage_data() {
    QTest::addColumn<QList<QDate>>("dates");
    QTest::addColumn<int>("newest");
    // The answer is the index of the latest valid date; equal dates keep the earlier page, invalid
    // dates never count, and with none valid the answer is -1.
    QTest::newRow("none") << QList<QDate>() << -1;
    QTest::newRow("latest in the middle")
        << QList<QDate>{D("20200101"), D("20220101"), D("20210101")} << 1;
    QTest::newRow("equal dates: the earlier page")
        << QList<QDate>{D("20220101"), D("20220101")} << 0;
    QTest::newRow("invalid never wins") << QList<QDate>{QDate(), D("20200101")} << 1;
    QTest::newRow("only invalid") << QList<QDate>{QDate()} << -1;
}

void TestClientRules::newestPage() {
    QFETCH(QList<QDate>, dates);
    QFETCH(int, newest);
    QCOMPARE(NewestHistoryPage(dates), newest);
}

void TestClientRules::audience_data() {
    QTest::addColumn<int>("forType");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("autoAdd");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("filter");

    // Clients and workers come from their own tables with a fixed filter and no adding; the other
    // audiences use strtoid filtered by nGroupID.
    QTest::newRow("clients") << 1 << -1 << false << "Коды клиентов:"
                             << "clientdata"
                             << "bIsFolder=0";
    QTest::newRow("workers") << 2 << -1 << false << "Фамилии социальных работников:"
                             << "dir"
                             << "nDirType=2 AND bIsFolder=0";
    QTest::newRow("police") << 3 << 3 << true << "Фамилии:"
                            << "strtoid"
                            << "nGroupID=3";
    QTest::newRow("doctors") << 4 << 4 << true << "Фамилии:"
                             << "strtoid"
                             << "nGroupID=4";
    QTest::newRow("colony staff") << 8 << 8 << true << "Фамилии:"
                                  << "strtoid"
                                  << "nGroupID=8";
    // Types 9 and 0 both take the group 999 with adding on.
    QTest::newRow("stakeholders: no button") << 9 << 999 << true << "Фамилии:"
                                             << "strtoid"
                                             << "nGroupID=999";
    QTest::newRow("none") << 0 << 999 << true << "Фамилии:"
                          << "strtoid"
                          << "nGroupID=999";
}

void TestClientRules::audience() {
    QFETCH(int, forType);
    QFETCH(int, group);
    QFETCH(bool, autoAdd);
    QFETCH(QString, label);
    QFETCH(QString, table);
    QFETCH(QString, filter);
    QCOMPARE(TrainingAudienceGroup(forType), group);
    QCOMPARE(TrainingAudienceAutoAdd(forType), autoAdd);
    QCOMPARE(TrainingParticipantsLabel(forType), label);
    const CEditListLookup lookup = TrainingParticipantLookup(forType);
    QCOMPARE(lookup.table, table);
    QCOMPARE(lookup.filter, filter);
    // A group column is set exactly where adding is on.
    QCOMPARE(lookup.groupColumn.isEmpty(), !autoAdd);
}

void TestClientRules::checkLine_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("html");
    // The error's first line holds the entries not found and its second the duplicated ones; each
    // non-empty line is shown in its colour after the label, and the two are joined by a comma.
    const QString red = " <font color=red>Не найдены: <b>",
                  blue = " <font color=blue>Дублируются: <b>";
    // An empty error leaves the label alone.
    QTest::newRow("nothing to report") << ""
                                       << "Коды клиентов:";
    QTest::newRow("both") << "АБВ0587ч; ГДЕ0190ж\nЖЗИ0285ч"
                          << "Коды клиентов:" + red + "АБВ0587ч; ГДЕ0190ж</b></font>, " + blue +
                                 "ЖЗИ0285ч</b></font>";
    QTest::newRow("duplicated only") << "\nЖЗИ0285ч"
                                     << "Коды клиентов:" + blue + "ЖЗИ0285ч</b></font>";
    // Entries are escaped for HTML, so a<b shows as text.
    QTest::newRow("not found only") << "a<b\n"
                                    << "Коды клиентов:" + red + "a&lt;b</b></font>";
}

void TestClientRules::checkLine() {
    QFETCH(QString, error);
    QFETCH(QString, html);
    QCOMPARE(TrainingCheckLineHtml("Коды клиентов:", error), html);
}

void TestClientRules::peopleCount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("listCount");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("count");
    // Empty or blank text leaves the count to the user; any other character, even a lone ";",
    // locks the field, here with a count of 0.
    QTest::newRow("empty list: typed by the user") << "" << 0 << true << 0;
    QTest::newRow("blanks only") << " \n\t" << 0 << true << 0;
    QTest::newRow("delimiters only: nobody, locked") << " ;\n" << 0 << false << 0;
    QTest::newRow("one code") << "АБВ0587ч" << 1 << false << 1;
}

void TestClientRules::peopleCount() {
    QFETCH(QString, text);
    QFETCH(int, listCount);
    QFETCH(bool, editable);
    QFETCH(int, count);
    const CTrainingPeople p = TrainingPeopleCount(text, listCount);
    QCOMPARE(p.editable, editable);
    QCOMPARE(p.count, count);
}

void TestClientRules::entries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blanksSeparate");
    QTest::addColumn<QStringList>("entries");
    // Semicolons, tabs, line breaks of either form and commas all end entries.
    QTest::newRow("every delimiter")
        << "a;b\tc\nd\r\ne,f" << false << QStringList{"a", "b", "c", "d", "e", "f"};
    // Entries are trimmed and empty ones dropped.
    QTest::newRow("blanks and empty entries") << " a ; ;b; " << false << QStringList{"a", "b"};
    // Without blanksSeparate a name keeps its inner blank.
    QTest::newRow("inner blanks kept") << "Иванов Иван; Петров, Сидоров" << false
                                       << QStringList{"Иванов Иван", "Петров", "Сидоров"};
    // With blanksSeparate, blanks end entries too, and runs such as "  ,; " leave no empty
    // entries.
    QTest::newRow("codes: commas, semicolons, blanks and lines alike")
        << "ЗШИ1178ж, ОЛЯ1592ж;АБВ0190Ч ГДЕ1585Ж\nЖЗИ0101Ж  ,; ЯЯЯ0000Я" << true
        << QStringList{"ЗШИ1178ж", "ОЛЯ1592ж", "АБВ0190Ч", "ГДЕ1585Ж", "ЖЗИ0101Ж", "ЯЯЯ0000Я"};
    // An empty text gives no entries.
    QTest::newRow("empty") << "" << true << QStringList{};
}

void TestClientRules::entries() {
    QFETCH(QString, text);
    QFETCH(bool, blanksSeparate);
    QFETCH(QStringList, entries);
    QCOMPARE(CSQLEditListCore::SplitEntries(text, blanksSeparate), entries);
}

QTEST_GUILESS_MAIN(TestClientRules)
#include "test_client_rules.moc"
