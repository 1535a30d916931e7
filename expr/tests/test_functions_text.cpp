/*
 * Checks the text functions of the expression function table: trimming, case and character
 * classes, code page conversion, searching, wildcard LIKE, replacing, cutting and padding. Each
 * row gives a function name, type-prefixed arguments and the expected rendered result or error
 * code, and is run by the shared table-driven body. Text is handled in Windows-1251, so Cyrillic
 * counts one character per letter. Memo input comes back as C. A separate slot checks that LIKE
 * stays fast on patterns with many stars.
 */
#include "expr_test_support.h"

using exprtest::row;

class TestFunctionsText : public QObject {
    Q_OBJECT
private slots:
    void calls_data();
    void calls() { EXPR_FUNCTION_TABLE_TEST }
    void wildcardsStayPolynomial();
};

void TestFunctionsText::calls_data() {
    exprtest::functionColumns();
    // Trimming: blanks only, never tabs.
    row("alltrim", "ALLTRIM", {"C:  ab c  "}, "C:ab c");
    // Only spaces are removed: the leading tab stays, so "\tab " becomes "\tab".
    row("alltrim keeps tab", "ALLTRIM", {"C:\tab "}, "C:\tab");
    row("alltrim empty", "ALLTRIM", {"C:"}, "C:");
    row("alltrim memo", "ALLTRIM", {"M: x "}, "C:x");
    row("alltrim null", "ALLTRIM", {"null"}, "null");
    row("alltrim number", "ALLTRIM", {"N:5"}, "E:3223");
    row("ltrim", "LTRIM", {"C:  ab  "}, "C:ab  ");
    row("rtrim", "RTRIM", {"C:  ab  "}, "C:  ab");
    // TRIM gives the same result as RTRIM, since both use the same handler.
    row("trim", "TRIM", {"C:  ab  "}, "C:  ab");
    // Case and classes follow Windows-1251 whatever the machine's locale.
    row("lower cyrillic", "LOWER", {"C:ПРИВЕТ Мир ABC Ёё Ўў"}, "C:привет мир abc ёё ўў");
    // Guillemets have no case and pass through unchanged, while the Latin x inside them is raised.
    row("upper cyrillic", "UPPER", {"C:ёжик Її ґ «x»"}, "C:ЁЖИК ЇЇ Ґ «X»");
    row("upper null", "UPPER", {"null"}, "null");
    // The class functions test only the first character: "Я1" is alphabetic, "1Я" is not, and
    // empty text gives false.
    row("isalpha cyrillic", "ISALPHA", {"C:Я1"}, "L:T");
    row("isalpha digit", "ISALPHA", {"C:1Я"}, "L:F");
    row("isalpha empty", "ISALPHA", {"C:"}, "L:F");
    row("isdigit", "ISDIGIT", {"C:7a"}, "L:T");
    row("islower yo", "ISLOWER", {"C:ё"}, "L:T");
    row("isupper yo", "ISUPPER", {"C:Ё"}, "L:T");
    row("isupper lower", "ISUPPER", {"C:ё"}, "L:F");
    row("isupper null", "ISUPPER", {"null"}, "null");
    // OEM (866) bytes read back as 1251: "А" is 0x80 ("Ђ"), "я" is 0xEF ("п").
    row("ansitooem", "ANSITOOEM", {"C:Ая"}, "C:Ђп");
    // Characters with no OEM counterpart become '?'.
    row("ansitooem unmapped", "ANSITOOEM", {"C:«x»"}, "C:?x?");
    row("oemtoansi", "OEMTOANSI", {"C:Ђп"}, "C:Ая");
    // LEN counts characters, so three Cyrillic letters give 3.
    row("len", "LEN", {"C:абв"}, "N:3");
    row("len empty", "LEN", {"C:"}, "N:0");
    row("len null", "LEN", {"null"}, "null");
    // Finding.
    row("at", "AT", {"C:b", "C:abcb"}, "N:2");
    // The third argument picks the occurrence; when there are not that many, the result is 0 (next
    // row).
    row("at second", "AT", {"C:b", "C:abcb", "N:2"}, "N:4");
    row("at none", "AT", {"C:b", "C:abcb", "N:3"}, "N:0");
    // After each hit the search moves on by one position, so matches overlap: the second "aa" in
    // "aaaa" starts at 2.
    row("at overlapping", "AT", {"C:aa", "C:aaaa", "N:2"}, "N:2");
    row("at cyrillic", "AT", {"C:б", "C:абвб", "N:2"}, "N:4");
    // An empty search text is never found and gives 0.
    row("at empty find", "AT", {"C:", "C:abc"}, "N:0");
    // An occurrence number of 0 is a range error.
    row("at zero occurrence", "AT", {"C:b", "C:abc", "N:0"}, "E:3224");
    row("at null", "AT", {"null", "C:abc"}, "null");
    // ATC ignores case for Cyrillic and Latin alike, while AT (237) does not.
    row("atc", "ATC", {"C:Б", "C:абв"}, "N:2");
    row("atc latin", "ATC", {"C:B", "C:abc"}, "N:2");
    row("at is case-sensitive", "AT", {"C:B", "C:abc"}, "N:0");
    row("rat", "RAT", {"C:b", "C:abcb"}, "N:4");
    // RAT counts occurrences from the end: the second b from the right in "abcb" is at 2.
    row("rat second", "RAT", {"C:b", "C:abcb", "N:2"}, "N:2");
    // OCCURS counts without overlap, so "aa" occurs twice in "aaaa", unlike the overlapping AT
    // search above.
    row("occurs", "OCCURS", {"C:aa", "C:aaaa"}, "N:2");
    row("occurs empty", "OCCURS", {"C:", "C:abc"}, "N:0");
    row("occurs null", "OCCURS", {"C:x", "null"}, "null");
    row("occurs number", "OCCURS", {"N:1", "C:a"}, "E:3223");
    row("like star", "LIKE", {"C:a*c", "C:abbbc"}, "L:T");
    row("like question", "LIKE", {"C:a?c", "C:abc"}, "L:T");
    // "?" needs exactly one character, so "ac" fails.
    row("like question needs one", "LIKE", {"C:a?c", "C:ac"}, "L:F");
    row("like star on empty", "LIKE", {"C:*", "C:"}, "L:T");
    row("like case-sensitive", "LIKE", {"C:A*", "C:abc"}, "L:F");
    row("like cyrillic", "LIKE", {"C:Иван*", "C:Иванов"}, "L:T");
    row("like null", "LIKE", {"null", "C:a"}, "null");
    row("like number", "LIKE", {"C:a", "N:1"}, "E:3223");
    // Replacing.
    row("chrtran", "CHRTRAN", {"C:абвгд", "C:бг", "C:Б"}, "C:аБвд");
    row("chrtran empty to deletes", "CHRTRAN", {"C:abcb", "C:b", "C:"}, "C:ac");
    // An empty text to work on or to look for counts as missing; an empty
    // replacement deletes.
    row("chrtran empty text", "CHRTRAN", {"C:", "C:a", "C:b"}, "null");
    row("chrtran empty from", "CHRTRAN", {"C:abc", "C:", "C:x"}, "null");
    row("chrtran null", "CHRTRAN", {"null", "C:a", "C:b"}, "null");
    // The fourth argument is the occurrence to start from, so only the second "." is replaced.
    row("strtran from second", "STRTRAN", {"C:a.b.c", "C:.", "C:-", "N:2"}, "C:a.b-c");
    // Matches are replaced left to right without overlap: "aaaa" holds two "aa", giving "bb".
    row("strtran pairs", "STRTRAN", {"C:aaaa", "C:aa", "C:b"}, "C:bb");
    // The fifth argument caps the number of replacements.
    row("strtran count", "STRTRAN", {"C:a.b.c", "C:.", "C:-", "N:1", "N:1"}, "C:a-b.c");
    row("strtran empty repl deletes", "STRTRAN", {"C:a.b.c", "C:.", "C:"}, "C:abc");
    // With the replacement omitted, matches are deleted.
    row("strtran omitted repl deletes", "STRTRAN", {"C:a.b.c", "C:."}, "C:abc");
    row("strtran empty find", "STRTRAN", {"C:abc", "C:", "C:x"}, "null");
    // A start occurrence beyond the matches leaves the text unchanged.
    row("strtran start past end", "STRTRAN", {"C:abc", "C:b", "C:x", "N:9"}, "C:abc");
    row("strtran zero count", "STRTRAN", {"C:abc", "C:b", "C:x", "N:1", "N:0"}, "E:3224");
    row("strtran empty text", "STRTRAN", {"C:", "C:b", "C:x"}, "null");
    // The empty text is checked before the zero count, so the result is null rather than the range
    // error of the row above.
    row("strtran empty text before the count", "STRTRAN", {"C:", "C:b", "C:x", "N:1", "N:0"},
        "null");
    row("strtran cyrillic", "STRTRAN", {"C:Мама", "C:а", "C:о"}, "C:Момо");
    row("strtran null find", "STRTRAN", {"C:abc", "null", "C:x"}, "null");
    // From position 3, two characters ("cd") are replaced by "XY".
    row("stuff", "STUFF", {"C:abcdef", "N:3", "N:2", "C:XY"}, "C:abXYef");
    row("stuff empty insert deletes", "STUFF", {"C:abcdef", "N:3", "N:2", "C:"}, "C:abef");
    row("stuff insert only", "STUFF", {"C:abc", "N:2", "N:0", "C:X"}, "C:aXbc");
    // A start of 0 acts like a start of 1.
    row("stuff start 0", "STUFF", {"C:abc", "N:0", "N:1", "C:X"}, "C:Xbc");
    // A start past the end appends the insertion.
    row("stuff past end", "STUFF", {"C:abc", "N:10", "N:1", "C:X"}, "C:abcX");
    row("stuff null count", "STUFF", {"C:abc", "N:1", "null", "C:X"}, "null");
    row("stuff empty text", "STUFF", {"C:", "N:1", "N:0", "C:X"}, "null");
    // A NaN length gives empty text, and a NaN start (next row) acts like start 1.
    row("substr length not a number", "SUBSTR", {"C:abc", "N:1", "N:nan"}, "C:");
    row("stuff start not a number", "STUFF", {"C:abc", "N:nan", "N:1", "C:X"}, "C:Xbc");
    // Cutting.
    row("substr start 0", "SUBSTR", {"C:abc", "N:0"}, "C:abc");
    row("substr past end", "SUBSTR", {"C:abc", "N:4"}, "C:");
    row("substr middle", "SUBSTR", {"C:abc", "N:2", "N:1"}, "C:b");
    row("substr rest", "SUBSTR", {"C:abc", "N:2"}, "C:bc");
    row("substr zero length", "SUBSTR", {"C:abc", "N:2", "N:0"}, "C:");
    // Empty input text gives null, not empty text.
    row("substr empty text", "SUBSTR", {"C:", "N:1"}, "null");
    row("substr cyrillic", "SUBSTR", {"C:привет", "N:3", "N:2"}, "C:ив");
    row("substr null start", "SUBSTR", {"C:abc", "null"}, "null");
    row("left", "LEFT", {"C:abc", "N:2"}, "C:ab");
    row("left long", "LEFT", {"C:abc", "N:5"}, "C:abc");
    row("left zero", "LEFT", {"C:abc", "N:0"}, "C:");
    // A currency count is accepted, and a fractional count is cut down: 2.9 gives two characters.
    row("left currency", "LEFT", {"C:abc", "Y:2"}, "C:ab");
    row("left fraction", "LEFT", {"C:abc", "N:2.9"}, "C:ab");
    row("left number text", "LEFT", {"N:1", "N:2"}, "E:3223");
    row("right", "RIGHT", {"C:abc", "N:2"}, "C:bc");
    // A negative count gives empty text instead of an error.
    row("right negative", "RIGHT", {"C:abc", "N:-1"}, "C:");
    row("right null", "RIGHT", {"C:abc", "null"}, "null");
    // Building.
    row("replicate", "REPLICATE", {"C:ab", "N:3"}, "C:ababab");
    row("replicate zero", "REPLICATE", {"C:ab", "N:0"}, "C:");
    // Negative and oversized counts are range errors rather than huge allocations.
    row("replicate negative", "REPLICATE", {"C:ab", "N:-1"}, "E:3224");
    row("replicate too large", "REPLICATE", {"C:ab", "N:1e9"}, "E:3224");
    row("space", "SPACE", {"N:3"}, "C:   ");
    row("space zero", "SPACE", {"N:0"}, "C:");
    row("space too large", "SPACE", {"N:1e12"}, "E:3224");
    // A width shorter than the text cuts it, keeping the left part even for PADL.
    row("padl cuts", "PADL", {"C:abc", "N:2"}, "C:ab");
    // PADC splits the three fill characters one on the left and two on the right.
    row("padc", "PADC", {"C:ab", "N:5", "C:*"}, "C:*ab**");
    // A multi-character fill repeats and is cut to the gap: three places take "xyx".
    row("padl fill run", "PADL", {"C:ab", "N:5", "C:xy"}, "C:xyxab");
    row("padr fill run", "PADR", {"C:ab", "N:5", "C:xy"}, "C:abxyx");
    row("padr blank", "PADR", {"C:ab", "N:4"}, "C:ab  ");
    // Non-text values are first rendered as text: 1.5 becomes "1.5", then padded to width 5. Dates
    // render as dd.mm.yyyy (next row).
    row("padl number", "PADL", {"N:1.5", "N:5"}, "C:  1.5");
    row("padr date", "PADR", {"D:2019-01-05", "N:12"}, "C:05.01.2019  ");
    // An empty fill text is a range error, and a logical value (317) is rejected.
    row("padl empty fill", "PADL", {"C:ab", "N:5", "C:"}, "E:3224");
    row("padl zero", "PADL", {"C:ab", "N:0"}, "C:");
    row("padl logical", "PADL", {"L:T", "N:3"}, "E:3223");
    row("padl too large", "PADL", {"C:ab", "N:1e9"}, "E:3224");
    row("padl null", "PADL", {"null", "N:3"}, "null");
}

void TestFunctionsText::wildcardsStayPolynomial() {
    // Twenty stars over two hundred characters that never match: a matcher
    // that retries every split would not finish.
    const QString pattern = QString("a*").repeated(20) + "b";
    // The text holds no "b", so a match fails only after every star has been tried.
    QCOMPARE(exprtest::call("LIKE", {"C:" + pattern, "C:" + QString(200, 'a')}), QString("L:F"));
    // The same pattern still matches once a final "b" is present.
    QCOMPARE(exprtest::call("LIKE", {"C:" + pattern, "C:" + QString(200, 'a') + "b"}),
             QString("L:T"));
}

QTEST_APPLESS_MAIN(TestFunctionsText)
#include "test_functions_text.moc"
