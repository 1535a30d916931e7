// Report presets: both XML versions read and written, the preset lists of
// the report windows, saving and deleting user presets, and the preset
// commands of the report document.
#include "framework/core/app/record_commands.h"
#include "framework/core/record/rows_fingerprint.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/xml/xml_parser.h"
#include "rep_test_support.h"
#include "reports/base/core/preset_list.h"
#include "reports/base/core/rep_base.h"

#include <QTest>

namespace {
// Serialises anything with a BuildXML method into a CXMLOut and returns the text. The tests
// compare this text whole, so attribute order, escaping and empty sections are all fixed by the
// expected strings.
template <class T> QString Xml(T& tag) {
    CXMLOut out;
    tag.BuildXML(out);
    return out.ToString();
}

// Reads the raw profile text that user presets are kept in, entry "KDPresets2" under "Reports".
// The tests compare it before and after a refused save to show that the save left it untouched.
QString UserStore() {
    return CTarvikApp::GetProfileString(QStringLiteral("Reports"), QStringLiteral("KDPresets2"));
}

// Overwrites that raw entry directly. The tests use it to act as another copy that deleted the
// list (empty text) or damaged it (cut-off XML).
void SetUserStore(const QString& text) {
    CTarvikApp::WriteProfileString(QStringLiteral("Reports"), QStringLiteral("KDPresets2"), text);
}

// Renders the list as "Title/RecordType" pairs joined by spaces, e.g. "Alpha/2 beta/0". As the
// expected strings show, the list reports user entries with RecordType 2 even when they were saved
// with 7, and configuration entries with 0.
QString Titles(const CRepPresetList2& list) {
    QStringList titles;
    for (int i = 0; i < list.GetCount(); ++i)
        titles << QStringLiteral("%1/%2").arg(list.GetAt(i)->Title).arg(list.GetAt(i)->RecordType);
    return titles.join(u' ');
}

// The configuration's presets: "Охват" and "beta".
const QString kConfigPresets = QStringLiteral(
    "<KDREPORTPRESETS2>"
    "<KDREPPRESET2 Title='Охват' Comment='по точкам'><SUMROWS><Item ID='20581'/></SUMROWS>"
    "</KDREPPRESET2>"
    "<KDREPPRESET2 Title='beta'/>"
    "</KDREPORTPRESETS2>"
    "<KDREPORTPRESETS><KDREPPRESET Title='Визиты'><SUMMARY><Item ID='1797'/></SUMMARY>"
    "</KDREPPRESET></KDREPORTPRESETS>");
} // namespace

// Each slot runs after init, so every test starts from the same configuration presets. The user
// store is whatever the test itself writes with SaveToProfile or SetUserStore.
class TestPresets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void version2RoundTrip();
    void version1RoundTrip();
    void lenientReading();
    void copyKeepsEverything();
    void listOrder();
    void checkedPresetAndRefill();
    void saveUserPreset_data();
    void saveUserPreset();
    void unreadableStoreIsKeptAside();
    void presetChangedByOtherCopy();
    void deleteUserPreset();
    void presetCommands();
    void version1List();
};

// Installs the version-2 presets "Охват" and "beta" and the version-1 preset "Визиты" as the
// configuration before every test.
void TestPresets::init() {
    InstallConfig(kConfigPresets);
}

// The preset fields are set to values that stress the writer. The title mixes ', <, &, > and ";
// the comment holds a newline; ClipCodes is negative; the SumRows list carries a -1 ID.
void TestPresets::version2RoundTrip() {
    KDRepPresetEx2 preset;
    preset.RepGrp = 3;
    preset.PivotMode = 1;
    preset.PeriodMode = 2;
    preset.Title = QStringLiteral("O'Neil <&> \"Охват\"");
    preset.Comment = QStringLiteral("две\nстроки");
    preset.RecordType = 2;
    preset.ClipCodes = -1;
    preset.DirOnly = 7;
    preset.ProjectStartDate = QStringLiteral("01.02.2012");
    preset.SumRows.SetIDs({20439, -1, 20581});
    preset.SumCols2.SetIDs({20441});
    // The expected text pins the writer's rules. The attributes come in a fixed order and ' < & >
    // " are written as entities. The newline becomes &#10;. DETAILED, SUMCOLS and SUMGROUP are
    // written even when empty. The -1 ID is kept in place.
    const QString written = Xml(preset);
    QCOMPARE(written,
             QStringLiteral("<KDREPPRESET2 RepGrp='3' PivotMode='1' PeriodMode='2' "
                            "Title='O&apos;Neil &lt;&amp;&gt; &quot;Охват&quot;' "
                            "Comment='две&#10;строки' RecordType='2' ClipCodes='-1' DirOnly='7' "
                            "ProjectStartDate='01.02.2012'><DETAILED></DETAILED><SUMROWS><Item "
                            "ID='20439'/><Item ID='-1'/><Item ID='20581'/></SUMROWS><SUMCOLS>"
                            "</SUMCOLS><SUMCOLS2><Item ID='20441'/></SUMCOLS2><SUMGROUP>"
                            "</SUMGROUP></KDREPPRESET2>"));
    // Parsing the written text and writing it again must give the same string, and the escaped
    // title, the comment and the IDs must come back unchanged.
    KDRepPresetEx2 back;
    XML2Parser parser;
    QVERIFY(parser.Parse(written, &back));
    QCOMPARE(Xml(back), written);
    QCOMPARE(back.Title, preset.Title);
    QCOMPARE(back.Comment, preset.Comment);
    QCOMPARE(back.SumRows.GetIDs(), QList<long>({20439, -1, 20581}));
}

// The version-1 input gives only Title and DirOnly, and its SUMMARY comes before DETAILED. The
// output adds Comment='', RecordType='0', ClipCodes='0' and ProjectStartDate=''. It also writes
// DETAILED before SUMMARY whatever the input order.
void TestPresets::version1RoundTrip() {
    xKDReportPresets list;
    XML2Parser parser;
    QVERIFY(parser.Parse(QStringLiteral("<KDREPORTPRESETS><KDREPPRESET Title='A' DirOnly='1'>"
                                        "<SUMMARY><Item ID='1797'/><Item ID='1139'/></SUMMARY>"
                                        "<DETAILED><Item ID='1010'/></DETAILED></KDREPPRESET>"
                                        "</KDREPORTPRESETS>"),
                         &list));
    const QString written = Xml(list);
    QCOMPARE(written, QStringLiteral("<KDREPORTPRESETS><KDREPPRESET Title='A' Comment='' "
                                     "RecordType='0' ClipCodes='0' DirOnly='1' "
                                     "ProjectStartDate=''><DETAILED><Item ID='1010'/></DETAILED>"
                                     "<SUMMARY><Item ID='1797'/><Item ID='1139'/></SUMMARY>"
                                     "</KDREPPRESET></KDREPORTPRESETS>"));
    xKDReportPresets again;
    QVERIFY(parser.Parse(written, &again));
    QCOMPARE(Xml(again), written);
    // The version-1 list neither loads from nor saves to the profile: both calls return false.
    QVERIFY(!again.LoadFromProfile());
    QVERIFY(!again.SaveToProfile());
}

// Tag and attribute names are accepted in any case. For numbers, ' -4z' reads as -4 (the leading
// space is skipped and the trailing junk dropped), while 'abc' reads as 0. The unknown attribute
// Extra and the unknown element Note survive and are written back inside the upper-case
// KDREPPRESET2.
void TestPresets::lenientReading() {
    xKDReportPresets2 list;
    XML2Parser parser;
    QVERIFY(
        parser.Parse(QStringLiteral("<kdreportpresets2><kdrepPreset2 title='x' pivotmode=' -4z' "
                                    "periodmode='abc' Extra='keep'><sumrows><item id='5'/>"
                                    "</sumrows><Note>kept</Note></kdrepPreset2>"
                                    "</kdreportpresets2>"),
                     &list));
    QCOMPARE(list.GetCount(), 1);
    const KDRepPresetEx2* p = list.GetAt(0);
    QCOMPARE(p->Title, QStringLiteral("x"));
    QCOMPARE(p->PivotMode, -4L);
    QCOMPARE(p->PeriodMode, 0L);
    QCOMPARE(p->SumRows.GetIDs(), QList<long>({5}));
    const QString written = Xml(list);
    QVERIFY(written.contains(QStringLiteral(" Extra='keep'>")));
    QVERIFY(written.contains(QStringLiteral("<Note>kept</Note></KDREPPRESET2>")));
    // Named access, names in any case.
    KDRepPresetEx2 named;
    // SetFieldValue matches the field name without regard to case and returns 1, or 0 for an
    // unknown name. GetFieldValue returns an empty QString for an unknown name.
    QCOMPARE(named.SetFieldValue(QStringLiteral("periodMODE"), QStringLiteral("2")), 1);
    QCOMPARE(named.SetFieldValue(QStringLiteral("Nothing"), QStringLiteral("2")), 0);
    QCOMPARE(named.GetFieldValue(QStringLiteral("PeriodMode")), QStringLiteral("2"));
    QCOMPARE(named.GetFieldValue(QStringLiteral("Nothing")), QString());
}

// Copy replaces the whole target. The old Title and the SumRows {1,2} disappear, and the source's
// unknown attribute Extra and element X are carried over, so both write the same XML.
void TestPresets::copyKeepsEverything() {
    KDRepPresetEx2 source;
    XML2Parser parser;
    QVERIFY(parser.Parse(QStringLiteral("<KDREPPRESET2 Title='t' Extra='1'><SUMCOLS><Item "
                                        "ID='9'/></SUMCOLS><X/></KDREPPRESET2>"),
                         &source));
    KDRepPresetEx2 copy;
    copy.Title = QStringLiteral("old");
    copy.SumRows.SetIDs({1, 2});
    copy.Copy(source);
    QCOMPARE(Xml(copy), Xml(source));
    QCOMPARE(copy.SumCols.GetIDs(), QList<long>({9}));
    QCOMPARE(copy.SumRows.GetCount(), 0);
}

void TestPresets::listOrder() {
    // User presets first, then the configuration's; titles in ordinal order
    // (upper-case Latin, lower-case Latin, Cyrillic); a configuration preset
    // hides the user's of its title.
    xKDReportPresets2 user;
    // The five user titles, all with RecordType 7, include "Охват" and "beta", which are also
    // configuration titles.
    for (const char* title : {"zeta", "Охват", "Alpha", "beta", "Бета"}) {
        KDRepPresetEx2 p;
        p.Title = QString::fromUtf8(title);
        p.RecordType = 7;
        user.AddCopy(p);
    }
    QVERIFY(user.SaveToProfile());
    CRepPresetList2 list;
    list.Fill(-1);
    // The expected line is a single ordinal-sorted list with both kinds mixed. "beta/0" and
    // "Охват/0" show that the configuration entries took the place of the user ones of the same
    // title. Five user titles plus two configuration titles give five entries.
    QCOMPARE(Titles(list), QStringLiteral("Alpha/2 beta/0 zeta/2 Бета/2 Охват/0"));
    // Index 1 is the configuration's "beta", drawn green; index 0 is the user's "Alpha", drawn
    // black.
    QVERIFY(list.GetItemHTML(1).contains(QStringLiteral("color:green")));
    QVERIFY(list.GetItemHTML(0).contains(QStringLiteral("color:black")));
    // Fill(-1) leaves no entry checked.
    QCOMPARE(list.GetChecked(), -1);
}

void TestPresets::checkedPresetAndRefill() {
    CRepPresetList2 list;
    // With the configuration entries alone ("beta", "Охват"), Fill(1) checks index 1, which is
    // "Охват".
    list.Fill(1);
    QCOMPARE(list.GetChecked(), 1);
    KDRepPresetEx2 chosen;
    // GetSelectedPreset hands back a full copy of the checked entry, including its SumRows IDs.
    QVERIFY(list.GetSelectedPreset(chosen));
    QCOMPARE(chosen.Title, QStringLiteral("Охват"));
    QCOMPARE(chosen.SumRows.GetIDs(), QList<long>({20581}));
    // Radio behaviour: one checked entry; a click beside the entries changes nothing.
    list.OnItemClick(0);
    QCOMPARE(list.GetChecked(), 0);
    list.OnItemClick(-1);
    QCOMPARE(list.GetChecked(), 0);
    // A refill keeps the checked title.
    list.Fill(-1);
    QCOMPARE(list.GetAt(list.GetChecked())->Title, QStringLiteral("beta"));
    QVERIFY(list.SelectByName(QStringLiteral("Охват")));
    // SelectByName compares exactly: the lower-case "охват" is not found, and the check stays
    // where it was.
    QVERIFY(!list.SelectByName(QStringLiteral("охват")));
    QCOMPARE(list.GetAt(list.GetChecked())->Title, QStringLiteral("Охват"));
    // A fresh list filled with -1 has entries but none checked, so GetSelectedPreset returns
    // false.
    CRepPresetList2 empty;
    empty.Fill(-1);
    QVERIFY(!empty.GetSelectedPreset(chosen));
}

// Each row gives the title typed in the editor, the title the editor was opened with (empty means
// a new preset), whether the save must succeed, and the store's titles afterwards. The rows cover:
// a new title added; the same title saved in place; a rename that replaces "Мой"; a new preset
// taking an existing user title; a configuration title, whether new or edited; and a title of
// blanks. Every refused row leaves "Мой" alone.
void TestPresets::saveUserPreset_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("titlesAfter");
    QTest::newRow("new") << "Новый"
                         << "" << true << "Мой Новый";
    QTest::newRow("edited in place") << "Мой"
                                     << "Мой" << true << "Мой";
    QTest::newRow("renamed") << "Другой"
                             << "Мой" << true << "Другой";
    QTest::newRow("name of another user preset") << "Мой"
                                                 << "" << false << "Мой";
    QTest::newRow("name of a configuration preset") << "Охват"
                                                    << "" << false << "Мой";
    QTest::newRow("configuration name kept on edit") << "Охват"
                                                     << "Мой" << false << "Мой";
    QTest::newRow("empty name") << "  "
                                << "" << false << "Мой";
}

// Every row starts from a store holding "Мой" alone. PresetText(mine) is the text of the preset as
// it was opened, which SaveUserPreset checks against the store.
void TestPresets::saveUserPreset() {
    QFETCH(QString, title);
    QFETCH(QString, opening);
    QFETCH(bool, saved);
    QFETCH(QString, titlesAfter);
    KDRepPresetEx2 mine;
    mine.Title = QStringLiteral("Мой");
    xKDReportPresets2 store;
    store.AddCopy(mine);
    QVERIFY(store.SaveToProfile());
    KDRepPresetEx2 edited;
    edited.Title = title;
    edited.Comment = QStringLiteral("c");
    edited.SumCols2.SetIDs({20441});
    QString error;
    QCOMPARE(
        CRepPresetList2::SaveUserPreset(edited, opening, CRepPresetList2::PresetText(mine), &error),
        saved);
    // The error text is filled exactly when the save is refused.
    QCOMPARE(error.isEmpty(), saved);
    xKDReportPresets2 after;
    QVERIFY(after.LoadFromProfile());
    QStringList titles;
    for (int i = 0; i < after.GetCount(); ++i)
        titles << after.GetAt(i)->Title;
    QCOMPARE(titles.join(u' '), titlesAfter);
    // On success, the stored preset under the new title carries the edited SumCols2 IDs.
    if (saved)
        QCOMPARE(after.FindByTitle(title)->SumCols2.GetIDs(), QList<long>({20441}));
}

// Two copies open the user preset "Мой"; the first saves its change, the
// second's save is refused and leaves the first's change; opened anew, the
// second saves, and saves again from what it stored.
void TestPresets::presetChangedByOtherCopy() {
    KDRepPresetEx2 mine;
    mine.Title = QStringLiteral("Мой");
    xKDReportPresets2 store;
    store.AddCopy(mine);
    QVERIFY(store.SaveToProfile());
    // Both copies opened the same stored text. A save is refused once the stored preset no longer
    // matches it, as the second copy's refusal below shows.
    const QString opened = CRepPresetList2::PresetText(mine);

    KDRepPresetEx2 first;
    first.Copy(mine);
    first.Comment = QStringLiteral("первая копия");
    QString error;
    QVERIFY2(CRepPresetList2::SaveUserPreset(first, mine.Title, opened, &error), qPrintable(error));
    const QString afterFirst = UserStore();

    KDRepPresetEx2 second;
    second.Copy(mine);
    second.Comment = QStringLiteral("вторая копия");
    // The first copy changed the comment, so the stored "Мой" differs from what the second copy
    // opened. The error holds the shared changed-meanwhile words and the quoted title.
    QVERIFY(!CRepPresetList2::SaveUserPreset(second, mine.Title, opened, &error));
    QVERIFY2(error.contains(CxRowsFingerprint::ChangedMeanwhileText()), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("'Мой'")), qPrintable(error));
    // The refused save leaves the raw store exactly as the first copy wrote it.
    QCOMPARE(UserStore(), afterFirst);

    // Opening anew means taking the text the first copy stored, which now matches the store.
    const QString reopened = CRepPresetList2::PresetText(first);
    QVERIFY(CRepPresetList2::SaveUserPreset(second, mine.Title, reopened, &error));
    // After a save, the saved preset's own text is what the next save must be opened from; the
    // second save below passes because of it.
    const QString stored = CRepPresetList2::PresetText(second);
    second.Comment = QStringLiteral("ещё раз");
    QVERIFY(CRepPresetList2::SaveUserPreset(second, mine.Title, stored, &error));
    xKDReportPresets2 after;
    QVERIFY(after.LoadFromProfile());
    QCOMPARE(after.GetCount(), 1);
    QCOMPARE(after.GetAt(0)->Comment, QStringLiteral("ещё раз"));

    // Deleted by another copy meanwhile: the save does not bring it back.
    const QString last = CRepPresetList2::PresetText(second);
    // An empty store stands for a list deleted by another copy. The save from "last" is then
    // refused as changed meanwhile and does not write the preset back.
    SetUserStore(QString());
    second.Comment = QStringLiteral("после удаления");
    error.clear();
    QVERIFY(!CRepPresetList2::SaveUserPreset(second, mine.Title, last, &error));
    QVERIFY2(error.contains(CxRowsFingerprint::ChangedMeanwhileText()), qPrintable(error));
    QCOMPARE(UserStore(), QString());
}

// Reads any entry under "Reports", here the entries that unreadable lists are moved to.
QString KeptStore(const QString& entry) {
    return CTarvikApp::GetProfileString(QStringLiteral("Reports"), entry);
}

void TestPresets::unreadableStoreIsKeptAside() {
    // The XML is cut off before its closing tags, so the store cannot be read.
    const QString broken = QStringLiteral("<KDREPORTPRESETS2><KDREPPRESET2 Title='a'>");
    SetUserStore(broken);
    CRepPresetList2 list;
    // The unreadable store contributes nothing, so only "beta" and "Охват" show.
    list.Fill(-1); // shows the configuration's presets alone
    QCOMPARE(Titles(list), QStringLiteral("beta/0 Охват/0"));

    // Saving warns, keeps the unreadable text under its own entry and starts an empty list.
    const quint64 mark = CTarvikApp::ErrorMessageMark();
    KDRepPresetEx2 edited;
    edited.Title = QStringLiteral("b");
    QString error;
    // An empty opening title and empty opened text make this a new preset. The save succeeds and
    // starts a fresh list in place of the unreadable one.
    QVERIFY2(CRepPresetList2::SaveUserPreset(edited, QString(), QString(), &error),
             qPrintable(error));
    const QString warning = CTarvikApp::ErrorMessagesSince(mark).join(u'\n');
    QVERIFY2(warning.contains(QStringLiteral("Список отчетов будет очищен.")), qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("KDPresets2Unreadable")), qPrintable(warning));
    // The unreadable text is kept byte for byte under "KDPresets2Unreadable", and the warning
    // names that entry.
    QCOMPARE(KeptStore(QStringLiteral("KDPresets2Unreadable")), broken);
    list.Fill(-1);
    QCOMPARE(Titles(list), QStringLiteral("b/2 beta/0 Охват/0"));
    // Deleting "b" empties the list again before the second damaged store is written.
    QVERIFY(list.DeleteUserPreset(0, &error));

    // A second damaged list never replaces the text kept from the first.
    const QString brokenAgain = QStringLiteral("<KDREPORTPRESETS2><KDREPPRESET2 Title='c'");
    SetUserStore(brokenAgain);
    const quint64 again = CTarvikApp::ErrorMessageMark();
    // The second unreadable text goes to "KDPresets2Unreadable2", named in the new warning,
    // because the first entry is already taken. The first entry keeps "broken".
    QVERIFY(CRepPresetList2::SaveUserPreset(edited, QString(), QString(), &error));
    QVERIFY(CTarvikApp::ErrorMessagesSince(again).join(u'\n').contains(
        QStringLiteral("KDPresets2Unreadable2")));
    QCOMPARE(KeptStore(QStringLiteral("KDPresets2Unreadable")), broken);
    QCOMPARE(KeptStore(QStringLiteral("KDPresets2Unreadable2")), brokenAgain);
    xKDReportPresets2 after;
    QVERIFY(after.LoadFromProfile());
    // The new store holds just the saved "b".
    QCOMPARE(after.GetCount(), 1);
}

// The list's entries are deleted and saved over as the list shows them;
// one that another copy changed or deleted since the list was filled is
// refused with the words of every such refusal, and the store stays.
void TestPresets::deleteUserPreset() {
    // The three user presets "a", "b" and "ba" sort ahead of the configuration's "beta" and
    // "Охват".
    xKDReportPresets2 store;
    for (const char* title : {"a", "b", "ba"}) {
        KDRepPresetEx2 p;
        p.Title = QString::fromLatin1(title);
        store.AddCopy(p);
    }
    QVERIFY(store.SaveToProfile());
    CRepPresetList2 list;
    list.Fill(-1);
    QCOMPARE(Titles(list), QStringLiteral("a/2 b/2 ba/2 beta/0 Охват/0"));
    // Opened from the list (the entry marked as the user's), "ba" saves.
    KDRepPresetEx2 edited;
    // Entry 2 is the user's "ba". Its list text is the opened text, so the save matches the store.
    edited.Copy(*list.GetAt(2));
    edited.Comment = QStringLiteral("изменена здесь");
    QString error;
    QVERIFY2(CRepPresetList2::SaveUserPreset(edited, edited.Title,
                                             CRepPresetList2::PresetText(*list.GetAt(2)), &error),
             qPrintable(error));
    // The list is not refilled, so its entries still hold the texts from the fill. "a" is
    // unchanged and is deleted.
    QVERIFY(list.DeleteUserPreset(0, &error));

    // Another copy changes "b"; "ba" was saved since the list was filled.
    xKDReportPresets2 other;
    QVERIFY(other.LoadFromProfile());
    other.FindByTitle(QStringLiteral("b"))->Comment = QStringLiteral("другая копия");
    QVERIFY(other.SaveToProfile());
    const QString stored = UserStore();
    // Each of the first three entries is now stale: "a" was deleted, "b" was changed by the other
    // list and "ba" was saved over. Each refusal names its entry's quoted title and leaves the raw
    // store as it was.
    for (int index : {0, 1, 2}) {
        error.clear();
        QVERIFY(!list.DeleteUserPreset(index, &error)); // "a" is gone, "b" and "ba" changed
        QVERIFY2(error.contains(CxRowsFingerprint::ChangedMeanwhileText()), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("'%1'").arg(list.GetAt(index)->Title)),
                 qPrintable(error));
        QCOMPARE(UserStore(), stored);
    }
    // After a refill the entries match the store again, so deleting index 0 ("b") succeeds.
    list.Fill(-1);
    QCOMPARE(Titles(list), QStringLiteral("b/2 ba/2 beta/0 Охват/0"));
    QVERIFY(list.DeleteUserPreset(0, &error));
    list.Fill(-1);
    QCOMPARE(Titles(list), QStringLiteral("ba/2 beta/0 Охват/0"));
}

void TestPresets::presetCommands() {
    KDRepPresetEx2 mine;
    mine.Title = QStringLiteral("mine");
    xKDReportPresets2 store;
    store.AddCopy(mine);
    QVERIFY(store.SaveToProfile());

    // A minimal report document: only the title is supplied, and the rest comes from CRepBase.
    struct Doc : CRepBase {
        QString GetReportTitle() override { return QStringLiteral("t"); }
    } doc;
    CRepPresetList2& list = doc.GetPresetList();
    list.Fill(-1);
    QCOMPARE(Titles(list), QStringLiteral("beta/0 mine/2 Охват/0"));
    int edits = 0;
    bool answer = false;
    QString opened; // the title of the preset the editor was given
    doc.SetPresetEditor([&](KDRepPresetEx2& preset, bool deleting) {
        ++edits;
        opened = preset.Title;
        if (!deleting && answer) {
            preset.Title += QStringLiteral("2");
            return CRepPresetList2::SaveUserPreset(preset, QString(), QString(), nullptr);
        }
        return answer;
    });
    // Nothing selected: only "new" may run.
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_NEW, 1), 1);
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_EDIT, 1), 0);
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_DELETE, 1), 0);
    // A configuration preset is run, never changed.
    list.SetSelected(0);
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_EDIT, 1), 0);
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_DELETE, 0), 0);
    QCOMPARE(edits, 0);
    // A user preset: cancelling the editor changes nothing.
    list.SetSelected(1);
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_EDIT, 1), 1);
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_DELETE, 0), 1);
    QCOMPARE(edits, 1);
    QCOMPARE(Titles(list), QStringLiteral("beta/0 mine/2 Охват/0"));
    // A new preset starts empty, whatever is selected: the editor saves over
    // the preset whose title it was given.
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_NEW, 0), 1);
    QCOMPARE(edits, 2);
    QCOMPARE(opened, QString());
    QCOMPARE(Titles(list), QStringLiteral("beta/0 mine/2 Охват/0"));
    // Confirmed: the delete removes it and the list is filled again.
    answer = true;
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_DELETE, 0), 1);
    QCOMPARE(Titles(list), QStringLiteral("beta/0 Охват/0"));
    // The saved preset is the one ticked, for the next build.
    list.SetItemCheck(1, true);
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_NEW, 0), 1);
    QCOMPARE(Titles(list), QStringLiteral("2/2 beta/0 Охват/0"));
    QCOMPARE(list.GetChecked(), 0);
    // Edited under a new name, it stays ticked under that name.
    list.SetSelected(0);
    list.SetItemCheck(2, true);
    list.SetItemCheck(0, true);
    QCOMPARE(doc.ProcessRepViewCommand(ID_RECORD_EDIT, 0), 1);
    QCOMPARE(Titles(list), QStringLiteral("2/2 22/2 beta/0 Охват/0"));
    QCOMPARE(list.GetAt(list.GetChecked())->Title, QStringLiteral("22"));
    // An unknown command ID is not handled and returns 0.
    QCOMPARE(doc.ProcessRepViewCommand(999, 1), 0);
}

void TestPresets::version1List() {
    // The version-1 list shows the configuration's single version-1 preset, "Визиты", with
    // RecordType 0. Fill(0) checks it, so GetSelectedPreset returns its SUMMARY ID 1797.
    CRepPresetList list;
    list.Fill(0);
    QCOMPARE(list.GetCount(), 1);
    QCOMPARE(list.GetAt(0)->RecordType, 0L);
    KDRepPresetEx chosen;
    QVERIFY(list.GetSelectedPreset(chosen));
    QCOMPARE(chosen.Summary.GetIDs(), QList<long>({1797}));
}

QTEST_GUILESS_MAIN(TestPresets)
#include "test_presets.moc"
