// The program's options: six groups in order, each option with its key and
// default, read and written through the settings store in use.
#include "framework/core/app/profile_manager.h"
#include "framework/core/tarvik_app.h"
#include "model/options/kelda_options.h"

#include <QTest>

// Each slot reads options through the global group pointers, so the first one to run builds the
// page.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. The new settings store means nothing
    // written by one row is seen by the next, so each row starts from the defaults.
    void init() { CTarvikApp::SetProfileManager(new CxProfileManager); }

    void pageLayout() {
        COptionsPage_Kelda* page = COptionsPage_Kelda::Instance();
        QCOMPARE(page->Key(), QStringLiteral("Kelda"));
        QCOMPARE(page->Title(), QStringLiteral("Параметры программы"));
        QStringList groups, options;
        // Groups and options come back in the order Init appends the groups and each group adds
        // its options.
        for (COptionsGroup* group : page->Groups()) {
            groups << group->Key() + u'=' + group->GetTitle();
            for (COption* option : group->Options())
                options << group->Key() + u'.' + option->Key();
        }
        QCOMPARE(groups,
                 (QStringList{"ClientData=Параметры данных клиента", "Diary=Ежедневный учет",
                              "Reminder=Предупреждать о наступлении даты за, дней",
                              "XMLExcel=Параметры XML-обмена",
                              "DiaryEdit=Редактирование ежедневной ведомости",
                              "RepParam=Параметры отчета"}));
        QCOMPARE(
            options,
            (QStringList{"ClientData.MinAge", "ClientData.MaxAge", "Diary.LoadLastSet",
                         "Diary.LoadLastPlace", "Diary.LoadLastWorker", "Diary.LoadLastProject",
                         "Reminder.ARTEndBefore", "Reminder.PregEnd", "Reminder.ZTMiss",
                         "XMLExcel.MaxClientsCountXML", "DiaryEdit.OldDiaryEditMode",
                         "DiaryEdit.MaxCount", "RepParam.ClipClientCode"}));
        // Captions and descriptions are compared with their source texts, which is what
        // translation returns here.
        QCOMPARE(g_pOption_ClientData->m_MinAge.Caption(),
                 QStringLiteral("Минимальный возраст клиента"));
        QCOMPARE(g_pOption_ClientData->m_MaxAge.Description(),
                 QStringLiteral("Программа не будет пропускать клиентов, возраст которых более "
                                "заданного"));
    }

    void defaultsAndStoredValues_data() {
        // which picks a getter from the list below; path is the option's place in the store,
        // Options\Kelda\<group>\<key>.
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("defaultValue");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("stored");
        QTest::newRow("MinAge") << 0 << 10 << "Options\\Kelda\\ClientData\\MinAge" << 1;
        QTest::newRow("MaxAge") << 1 << 100 << "Options\\Kelda\\ClientData\\MaxAge" << 60;
        QTest::newRow("ZTMiss") << 2 << 10 << "Options\\Kelda\\Reminder\\ZTMiss" << 1;
        QTest::newRow("MaxClientsCountXML")
            << 3 << 200 << "Options\\Kelda\\XMLExcel\\MaxClientsCountXML" << 1;
        QTest::newRow("ClipClientCode")
            << 4 << 0 << "Options\\Kelda\\RepParam\\ClipClientCode" << 1;
    }
    void defaultsAndStoredValues() {
        QFETCH(int, which);
        QFETCH(int, defaultValue);
        QFETCH(QString, path);
        QFETCH(int, stored);
        // The getters go through the global pointers, so each call reads the store as it is at
        // that moment.
        const QList<std::function<int()>> get{
            [] { return g_pOption_ClientData->m_MinAge.Get(); },
            [] { return g_pOption_ClientData->m_MaxAge.Get(); },
            [] { return g_pOption_Reminder->m_ZTMiss.Get(); },
            [] { return g_pOption_XMLExcel->m_MaxClientsCountXML.Get(); },
            [] { return g_pOption_RepParam->m_ClipClientCode.Get(); }};
        QCOMPARE(get[which](), defaultValue);
        // Splits the path at its last backslash: Options\Kelda\ClientData\MinAge gives the section
        // Options\Kelda\ClientData and the key MinAge.
        const qsizetype cut = path.lastIndexOf(u'\\');
        CTarvikApp::WriteProfileString(path.left(cut), path.mid(cut + 1), QString::number(stored));
        // The stored value is read back at once, despite the default read just before.
        QCOMPARE(get[which](), stored);
    }

    // The client ages of the options are ages a person can have: a stored
    // age outside reads as the nearest one allowed, named in the error list,
    // so that no card is refused for an age option set to 0.
    void agesOutOfRange_data() {
        QTest::addColumn<bool>("maximum");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        // MaxAge allows 10 to 150, so 0 and -1 read as 10 and 1000 reads as 150. MinAge allows 0
        // to 100, so -5 reads as 0 and 101 reads as 100. A clamped MaxAge of 10 is not below the
        // default minimum of 10, so no pair message is added.
        QTest::newRow("MaxAge 0") << true << "0" << 10;
        QTest::newRow("MaxAge -1") << true << "-1" << 10;
        QTest::newRow("MaxAge 1000") << true << "1000" << 150;
        QTest::newRow("MinAge -5") << false << "-5" << 0;
        QTest::newRow("MinAge 101") << false << "101" << 100;
    }
    void agesOutOfRange() {
        QFETCH(bool, maximum);
        QFETCH(QString, stored);
        QFETCH(int, read);
        const CIntOption& option =
            maximum ? g_pOption_ClientData->m_MaxAge : g_pOption_ClientData->m_MinAge;
        CTarvikApp::WriteProfileString(option.Section(), option.Key(), stored);
        // The mark means only messages written after it are counted.
        const quint64 mark = CTarvikApp::ErrorMessageMark();
        QCOMPARE(option.Get(), read);
        const QStringList said = CTarvikApp::ErrorMessagesSince(mark);
        // There must be exactly one message, and it names the option by its caption in guillemets.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(u'«' + option.Caption() + u'»'), qPrintable(said[0]));
    }

    // A stored pair of ages whose minimum is above its maximum (kept by an
    // older copy, or written by hand) would refuse every card: wherever
    // either is read, both read as their defaults, and the error list says
    // so once, naming both options and what they store.
    void agePairChecked_data() {
        QTest::addColumn<QString>("minStored");
        QTest::addColumn<QString>("maxStored");
        QTest::addColumn<int>("minRead");
        QTest::addColumn<int>("maxRead");
        QTest::addColumn<int>("told"); // lines in the error list
        QTest::addColumn<bool>("pairTold");
        QTest::newRow("nothing stored") << ""
                                        << "" << 10 << 100 << 0 << false;
        // 61 against 60 is enough for the pair message, while 60 and 60 are allowed. A maximum of
        // 5 first reads as 10, and 50 is still above that, so there is one line for the range and
        // one for the pair; 150 against 90 fails the same way from the other side. A minimum that
        // is not a number reads as its default 10, with one line that is not about the pair.
        QTest::newRow("minimum above maximum") << "70"
                                               << "60" << 10 << 100 << 1 << true;
        QTest::newRow("minimum one above") << "61"
                                           << "60" << 10 << 100 << 1 << true;
        QTest::newRow("equal") << "60"
                               << "60" << 60 << 60 << 0 << false;
        QTest::newRow("minimum at the default maximum") << "100"
                                                        << "" << 100 << 100 << 0 << false;
        QTest::newRow("maximum at the default minimum") << ""
                                                        << "10" << 10 << 10 << 0 << false;
        QTest::newRow("maximum raised into its range, still below")
            << "50"
            << "5" << 10 << 100 << 2 << true;
        QTest::newRow("minimum lowered into its range, still above")
            << "150"
            << "90" << 10 << 100 << 2 << true;
        QTest::newRow("minimum no number") << "x"
                                           << "60" << 10 << 60 << 1 << false;
    }
    void agePairChecked() {
        QFETCH(QString, minStored);
        QFETCH(QString, maxStored);
        QFETCH(int, minRead);
        QFETCH(int, maxRead);
        QFETCH(int, told);
        QFETCH(bool, pairTold);
        const CIntOption& minAge = g_pOption_ClientData->m_MinAge;
        const CIntOption& maxAge = g_pOption_ClientData->m_MaxAge;
        if (!minStored.isEmpty())
            CTarvikApp::WriteProfileString(minAge.Section(), minAge.Key(), minStored);
        if (!maxStored.isEmpty())
            CTarvikApp::WriteProfileString(maxAge.Section(), maxAge.Key(), maxStored);
        const quint64 mark = CTarvikApp::ErrorMessageMark();
        // Either may be read first; each reading gives the pair in use.
        QCOMPARE(maxAge.Get(), maxRead);
        QCOMPARE(minAge.Get(), minRead);
        QCOMPARE(maxAge.Get(), maxRead);
        const QStringList said = CTarvikApp::ErrorMessagesSince(mark);
        QCOMPARE(said.size(), told);
        // The pair message is the last line, and it gives the defaults 10 and 100 in parentheses.
        if (pairTold) {
            const QString line = said.last();
            QVERIFY2(line.contains(u'«' + minAge.Caption() + u'»') &&
                         line.contains(u'«' + maxAge.Caption() + u'»') &&
                         line.contains(QStringLiteral("(10 и 100)")),
                     qPrintable(line));
        }
        // Said once, not at every reading.
        const quint64 again = CTarvikApp::ErrorMessageMark();
        // A second reading returns the same values and adds nothing to the error list.
        QCOMPARE(minAge.Get(), minRead);
        QCOMPARE(maxAge.Get(), maxRead);
        QVERIFY(CTarvikApp::ErrorMessagesSince(again).isEmpty());
    }

    // A fresh store answers -1 for every last choice. A set returns its value and writes it under
    // AppState\LastState, where GetProfileInt finds it; LastProject stays unwritten.
    void lastState() {
        QCOMPARE(COption_Diary::GetLastUsedSet(), -1);
        QCOMPARE(COption_Diary::GetLastWorker(), -1);
        QCOMPARE(COption_Diary::SetLastWorker(9), 9);
        QCOMPARE(CTarvikApp::GetProfileInt(QStringLiteral("AppState\\LastState"),
                                           QStringLiteral("LastWorker"), -1),
                 9);
        QCOMPARE(COption_Diary::GetLastProject(), -1);
    }
};

QTEST_GUILESS_MAIN(TestOptions)
#include "test_options.moc"
