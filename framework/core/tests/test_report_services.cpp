// The services the report writers stand on: placeholder replacement, HTML
// escaping, cell numbers, sectioned templates, age groups and the pivot.
#include "framework/core/app/html_template.h"
#include "framework/core/report/age_groups.h"
#include "framework/core/report/tab_calc.h"
#include "framework/core/strings/cx_string.h"

#include <QStringEncoder>
#include <QTest>

class TestReportServices : public QObject {
    Q_OBJECT
private slots:
    void strTr_data();
    void strTr();
    void safeHTML();
    void visibleControls_data();
    void visibleControls();
    void doubleToString_data();
    void doubleToString();
    void templateSections();
    void templateInUtf16();
    void ageGroups();
    void pivotSumsAndLinks();
    void pivotKeepsOpenStates();
};

// QtTest calls this before strTr and runs strTr once for each row added here. Every row gives a
// template and the text expected once the four keys of strTr's fixed map are replaced.
void TestReportServices::strTr_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("each placeholder") << "<b>%TITLE%</b> %FROM%-%TO%"
                                      << "<b>T</b> 1-2";
    // A value is never searched again: a title holding a placeholder stays.
    QTest::newRow("value holds a placeholder") << "%BODY%|%TITLE%"
                                               << "%TITLE%|T";
    // Every occurrence of a key is replaced, not only the first, so "%TO%%TO%" becomes "22".
    QTest::newRow("repeated") << "%TO%%TO%"
                              << "22";
    // A percent sign that does not open a whole key from the map stays as written, including "%x"
    // and a trailing "%TO" that has no closing sign.
    QTest::newRow("lone percent signs") << "100% of %x %TO"
                                        << "100% of %x %TO";
    // The closing sign of %FROM% must not be read as the opening sign of another key, or %TO%
    // would be missed; the result is "12".
    QTest::newRow("adjacent") << "%FROM%%TO%"
                              << "12";
}

void TestReportServices::strTr() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // %BODY% maps to the literal text "%TITLE%". The row "value holds a placeholder" relies on
    // this to show that replacement runs in one pass over the template.
    QCOMPARE(CxString::StrTr(text, {{QStringLiteral("%TITLE%"), QStringLiteral("T")},
                                    {QStringLiteral("%BODY%"), QStringLiteral("%TITLE%")},
                                    {QStringLiteral("%FROM%"), QStringLiteral("1")},
                                    {QStringLiteral("%TO%"), QStringLiteral("2")}}),
             expected);
}

// Without flags, all five of < > & ' " are escaped, and the single quote becomes the numeric
// reference &#39;.
void TestReportServices::safeHTML() {
    QCOMPARE(SafeHTML(QStringLiteral("a<b & 'c' \"d\">")),
             QStringLiteral("a&lt;b &amp; &#39;c&#39; &quot;d&quot;&gt;"));
    // Without flags, line breaks pass through unchanged.
    QCOMPARE(SafeHTML(QStringLiteral("one\ntwo")), QStringLiteral("one\ntwo"));
    // With kSafeHTMLBreaks, a "\r\n" pair gives one <br/> and so does a lone "\n", so a Windows
    // line end never doubles the break.
    QCOMPARE(SafeHTML(QStringLiteral("one\r\ntwo\nthree"), kSafeHTMLBreaks),
             QStringLiteral("one<br/>two<br/>three"));
    // An XML attribute keeps its line breaks and tabs only as references.
    QCOMPARE(SafeHTML(QStringLiteral("a'b\r\n\tc<"), kSafeHTMLXmlAttribute),
             QStringLiteral("a&apos;b&#13;&#10;&#9;c&lt;"));
}

// What a message quotes keeps its line breaks; every other control or
// direction character shows as its number instead of acting.
void TestReportServices::visibleControls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Cyrillic text, digits and punctuation are shown as they are.
    QTest::newRow("plain") << QStringLiteral("Героин, 5 мл") << QStringLiteral("Героин, 5 мл");
    QTest::newRow("line breaks and tabs stay")
        << QStringLiteral("a\nb\r\nc\td") << QStringLiteral("a\nb\r\nc\td");
    // U+202E would reverse how the rest of the line is drawn. It is shown as "[U+" plus four
    // upper-case hex digits plus "]".
    QTest::newRow("right-to-left override")
        << QString::fromUtf16(u"Ко\u202Eкаин") << QStringLiteral("Ко[U+202E]каин");
    // A "\r" that is not followed by "\n" is not kept as a line break and is shown as [U+000D].
    // NUL is shown as [U+0000].
    QTest::newRow("NUL and a lone carriage return")
        << (QStringLiteral("a") + QChar(0) + QStringLiteral("b\rc"))
        << QStringLiteral("a[U+0000]b[U+000D]c");
    // The isolate marks U+2067 and U+2069 and the right-to-left mark U+200F are each shown in
    // their own brackets.
    QTest::newRow("isolates and marks") << QString::fromUtf16(u"\u2067x\u2069\u200F")
                                        << QStringLiteral("[U+2067]x[U+2069][U+200F]");
}

void TestReportServices::visibleControls() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(VisibleControls(text), shown);
}

void TestReportServices::doubleToString_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("fraction") << 2.5 << "2.5";
    // One third is rounded to three places: 0.333.
    QTest::newRow("three places") << 1.0 / 3 << "0.333";
    // Zero is printed as the fallback text "&nbsp;", not as "0".
    QTest::newRow("zero") << 0.0 << "&nbsp;";
    QTest::newRow("negative") << -4.25 << "-4.25";
    // -0.0001 rounds to zero at three places, so it also gets the fallback rather than "-0" or
    // "0".
    QTest::newRow("rounds to zero") << -0.0001 << "&nbsp;";
}

void TestReportServices::doubleToString() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    // With three places and both trim flags, 12.0 prints as "12" and 2.5 as "2.5", as the rows
    // above show; the last argument is the text used for zero.
    QCOMPARE(
        DoubleToString(value, 3, kDoubleTrimZeros | kDoubleTrimPoint, QStringLiteral("&nbsp;")),
        expected);
}

void TestReportServices::templateSections() {
    CHTMLTemplate t;
    // A line holding only [NAME] opens a section, even with blanks around it as in "  [FATAL]  ",
    // and a line holding only [] closes it. The [NOTE] that follows {--} and has no closing [] is
    // not listed.
    t.SetText(
        QStringLiteral("[SM.ROW]\n<tr class=\"b%CLASS%\">[x] a[href]</tr>\n[]\n"
                       "[SM.NOHEADER]\n[]\n  [FATAL]  \n<p>!</p>\n[]\n{--}\n[NOTE]\nnot read\n"));
    // Section names come back in the order they appear in the text.
    QCOMPARE(t.SectionNames(), QStringList({QStringLiteral("SM.ROW"), QStringLiteral("SM.NOHEADER"),
                                            QStringLiteral("FATAL")}));
    // Brackets inside a line are text, not markers.
    QCOMPARE(t.GetSection(QStringLiteral("SM.ROW")),
             QStringLiteral("<tr class=\"b%CLASS%\">[x] a[href]</tr>"));
    QVERIFY(t.HasSection(QStringLiteral("SM.NOHEADER")));
    // An empty section still exists, yet its text is an empty QString. Section text also drops its
    // last line break, as the SM.ROW result shows.
    QCOMPARE(t.GetSection(QStringLiteral("SM.NOHEADER")), QString());
    QCOMPARE(t.GetTemplate(QStringLiteral("FATAL")), QStringLiteral("<p>!</p>"));
    QVERIFY(!t.HasSection(QStringLiteral("NOTE")));
}

void TestReportServices::templateInUtf16() {
    const QString text = QStringLiteral("[BODY]\r\nПривет, %NAME%\r\n[]\r\n");
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    CHTMLTemplate t;
    // SetData takes raw bytes. UTF-16LE with a byte order mark and plain UTF-8 give the same
    // section, and the CRLF line ends are not part of the text.
    t.SetData(encoder.encode(text));
    QCOMPARE(t.GetSection(QStringLiteral("BODY")), QStringLiteral("Привет, %NAME%"));
    t.SetData(text.toUtf8());
    QCOMPARE(t.GetSection(QStringLiteral("BODY")), QStringLiteral("Привет, %NAME%"));
}

void TestReportServices::ageGroups() {
    CAgeGroups groups;
    groups.Add(18, QStringLiteral("%d-%d"));
    groups.Add(0, QStringLiteral("дети"));
    groups.Add(25, QStringLiteral("%d-%d"));
    groups.Add(60, QStringLiteral("%d и старше"));
    // Indexes keep the order of Add, so GetAt(1) is "дети". Each "%d-%d" title is filled with the
    // group's own bound and one less than the next higher bound wherever that group was added: 18
    // and 25 give "18-24", and 25 and 60 give "25-59".
    groups.ReformatTitles();
    QCOMPARE(groups.GetAt(0).title, QStringLiteral("18-24"));
    QCOMPARE(groups.GetAt(2).title, QStringLiteral("25-59"));
    QCOMPARE(groups.GetAt(3).title, QStringLiteral("60 и старше"));
    // GetAgeGroup returns the lower bound of the group that holds the age: 17 gives 0, 59 gives
    // 25, and 200 falls in the open last group 60. An age below every bound (-3) gives -1.
    QCOMPARE(groups.GetAgeGroup(17), 0L);
    QCOMPARE(groups.GetAgeGroup(18), 18L);
    QCOMPARE(groups.GetAgeGroup(59), 25L);
    QCOMPARE(groups.GetAgeGroup(200), 60L);
    QCOMPARE(groups.GetAgeGroup(-3), -1L);
    // 30 falls in group 25, and the name returned is that group's reformatted title.
    QCOMPARE(groups.GetGroupNameFromAge(30), QStringLiteral("25-59"));
    CAgeGroups last;
    last.Add(50, QStringLiteral("%d-%d"));
    last.ReformatTitles();
    // A lone "%d-%d" group has no higher bound, so its title becomes just "50".
    QCOMPARE(last.GetAt(0).title, QStringLiteral("50"));
}

// Rows and columns are trees built with Map(id, parent), where parent 0 is the root. Add puts a
// value into a leaf cell, and GetValue of any pair of nodes sums every cell below both of them.
void TestReportServices::pivotSumsAndLinks() {
    CxTabCalc pivot;
    // The setters return the node, so calls chain. Expand opens row 1, so its child row 2 is
    // drawn.
    pivot.GetRows()->Map(1, 0)->SetTitle(QStringLiteral("Всего"))->Expand();
    pivot.GetRows()->Map(2, 1)->SetTitle(QStringLiteral("Шприцы"));
    pivot.GetRows()->Map(3, 2)->SetTitle(QStringLiteral("Шприц 2мл"));
    pivot.GetRows()->Map(4, 2)->SetTitle(QStringLiteral("Шприц 5мл"));
    pivot.GetCols()->Map(10, 0)->SetTitle(QStringLiteral("По полу"));
    pivot.GetCols()->Map(11, 10)->SetTitle(QStringLiteral("Мужской"));
    pivot.GetCols()->Map(12, 10)->SetTitle(QStringLiteral("Женский"));
    pivot.Add(3, 11, 5);
    pivot.Add(4, 11, 2);
    pivot.Add(4, 12, 7);
    pivot.Add(-1, 11, 100); // an index without a line adds nothing
    // Column 99 was never mapped, so this value is also dropped.
    pivot.Add(3, 99, 100);
    // Worked totals: 5+2+7=14 under rows 1 and column 10; 5+2=7 for row 2 and column 11; 2+7=9 for
    // row 4 and column 10; nothing was added to cell (3,12), so it is 0.
    QCOMPARE(pivot.GetValue(1, 10), 14.0);
    QCOMPARE(pivot.GetValue(2, 11), 7.0);
    QCOMPARE(pivot.GetValue(4, 10), 9.0);
    QCOMPARE(pivot.GetValue(3, 12), 0.0);

    // With zero digits, the grand total prints as ">14</td>".
    pivot.GetReformater()->SetFloatDigitCount(0);
    CAccStringT<wchar_t> closed;
    pivot.BuildHTML(closed);
    QString html = closed.ToString();
    // Closed: the "Шприцы" row and the sex column show, their lines below not.
    QVERIFY(html.contains(QStringLiteral("<a href='tabcalc:row:2'>+</a>&nbsp;Шприцы")));
    QVERIFY(html.contains(QStringLiteral("<a href='tabcalc:col:10'>+</a>&nbsp;По полу")));
    QVERIFY(!html.contains(QStringLiteral("Шприц 2мл")));
    QVERIFY(!html.contains(QStringLiteral("Мужской")));
    QVERIFY(html.contains(QStringLiteral(">14</td>")));

    // OnProcessURL returns 1 when it toggles a mapped node named in a tabcalc:row: or tabcalc:col:
    // link. It returns 0 for any other scheme and for an unmapped id such as 77.
    QCOMPARE(pivot.OnProcessURL(QStringLiteral("tabcalc:row:2")), 1);
    QCOMPARE(pivot.OnProcessURL(QStringLiteral("tabcalc:col:10")), 1);
    QCOMPARE(pivot.OnProcessURL(QStringLiteral("opendoc:CRepVisitsDoc")), 0);
    QCOMPARE(pivot.OnProcessURL(QStringLiteral("tabcalc:row:77")), 0);
    CAccStringT<wchar_t> open;
    pivot.BuildHTML(open);
    html = open.ToString();
    QVERIFY(html.contains(QStringLiteral("Шприц 2мл")));
    QVERIFY(html.contains(QStringLiteral("Мужской")));
    // An open node's link shows &minus; where a closed one shows +.
    QVERIFY(html.contains(QStringLiteral("<a href='tabcalc:row:2'>&minus;</a>")));
    // The open sex column spans its own total and its two values.
    QVERIFY(html.contains(QStringLiteral("colspan='3'")));
    QCOMPARE(html.count(QStringLiteral("<tr>")), 2 + 4); // two header rows, four rows
}

void TestReportServices::pivotKeepsOpenStates() {
    CxTabCalc pivot;
    pivot.GetRows()->Map(1, 0)->SetTitle(QStringLiteral("A"));
    pivot.GetRows()->Map(2, 1)->SetTitle(QStringLiteral("B"));
    // Row 1 was never expanded, so this link opens it.
    pivot.OnProcessURL(QStringLiteral("tabcalc:row:1"));
    QVERIFY(pivot.GetRows()->Find(1)->IsExpanded());
    // The open ids are saved before Reset, which removes every node, as the null from Find(1)
    // below shows.
    pivot.KeepExpanded();
    pivot.Reset();
    QVERIFY(!pivot.GetRows()->Find(1));
    pivot.GetRows()->Map(1, 0)->SetTitle(QStringLiteral("A"));
    pivot.GetRows()->Map(2, 1)->SetTitle(QStringLiteral("B"));
    // Nodes that are mapped again start closed until RestoreExpanded reopens the saved ids.
    QVERIFY(!pivot.GetRows()->Find(1)->IsExpanded());
    pivot.RestoreExpanded();
    QVERIFY(pivot.GetRows()->Find(1)->IsExpanded());
    // ClearExpanded forgets the saved set, so the later RestoreExpanded leaves row 1 closed.
    pivot.ClearExpanded();
    pivot.Reset();
    pivot.GetRows()->Map(1, 0);
    pivot.RestoreExpanded();
    QVERIFY(!pivot.GetRows()->Find(1)->IsExpanded());
}

// This builds main on a QCoreApplication with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestReportServices)
#include "test_report_services.moc"
