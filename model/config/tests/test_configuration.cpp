/*
 * Tests xKDConfiguration against whole documents and files. A document with mixed-case names,
 * duplicates, extra attributes and unknown elements must build to one fixed text, and that text
 * must read back to itself. Malformed, foreign, empty and attribute-crowded texts are refused with
 * the source name in the error. Bad material codes are reported and written back untouched, and
 * town full names follow their group chain with loops cut. On file loading, declared encodings are
 * honoured, while oversized, undecodable or cut-short files are moved aside as
 * config.xml.damaged-* and the default configuration takes over.
 */
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

namespace {
// The document has lower- and mixed-case names, an escaped ampersand, two prjlist items with ID 1,
// tool tips partly without IDs, towns out of ID order, and content no reader knows. kExpected
// shows how each comes out.
const char* kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<configuration version='3' UpdateUrl=\"http://x/?a=1&amp;b=2\" pdimode='1' Extra='keep'>\n"
    " <Periods backupreminder='14' ProjectStartDate='01.02.2012'/>\n"
    " <language id='1049' Name='Русский'>\n"
    "  <prjlist>\n"
    "   <item id='4' title='Третий' nosqlmap='yes'/>\n"
    "   <item id='1' title='Первый'/>\n"
    "   <ITEM ID='1' Title=\"Первый 'главный'\" Name='Main'/>\n"
    "  </prjlist>\n"
    "  <MatGroups><Item ID='510' Title='Шприцы'/><Item ID='65537' Title='Шприц 1мл' Group='510' "
    "Desc='a &lt; b'/></MatGroups>\n"
    "  <TOOLTIPS><Item Name='A' Title='Тип A'/><Item ID='10' Name='B' Title='Тип B'/><Item "
    "Name='C' Title='Тип C'/></TOOLTIPS>\n"
    "  <Towns><Item ID='5' Title='Город' Group='3'/><Item ID='3' Title='Область'/></Towns>\n"
    "  <KdReportPresets><KDREPPRESET Title='P1'><DETAILED><Item "
    "ID='1'/></DETAILED></KDREPPRESET></KdReportPresets>\n"
    "  <Custom a='1'>text</Custom>\n"
    " </language>\n"
    " <Unknown/>\n"
    "</configuration>\n";

// Each empty list is written as an opening and a closing tag with a newline between them.
QString EmptyLists(const QStringList& names) {
    QString text;
    for (const QString& name : names)
        text += QStringLiteral("<%1>\n</%1>").arg(name);
    return text;
}

// Items come out sorted by ID, and of the two items with ID 1 only the later one survives. Tool
// tips without an ID get 1 and 3. Desc stays before the Group attribute that WriteExtra appends.
// The preset gains its default attributes and an empty SUMMARY, and Custom and Unknown stay where
// the reader found them.
const QString kExpected =
    QStringLiteral("<CONFIGURATION Version='3' UpdateURL='http://x/?a=1&amp;b=2' PDIMode='1' "
                   "Extra='keep'><PERIODS BackupReminder='14' ProjectStartDate='01.02.2012'>"
                   "</PERIODS><LANGUAGE ID='1049' Name='Русский'>") +
    EmptyLists({"DIRECTIONANDCONSULTING", "DONORS", "PARTICIPANTPROGRAM", "SERVICES", "SPECIALITY",
                "WHODIRECT"}) +
    QStringLiteral("<MATGROUPS>\n<Item ID='510' Title='Шприцы'/><Item ID='65537' Title='Шприц "
                   "1мл' Desc='a &lt; b' Group='510'/></MATGROUPS>") +
    EmptyLists({"WORKERTYPE", "AGEGROUP"}) +
    QStringLiteral("<PRJLIST>\n<Item ID='1' Title='Первый &apos;главный&apos;' Name='Main'/>"
                   "<Item ID='4' Title='Третий' NoSQLMap='YES'/></PRJLIST>"
                   "<TOWNS>\n<Item ID='3' Title='Область'/><Item ID='5' Title='Город' "
                   "Group='3'/></TOWNS>"
                   "<KDREPORTPRESETS><KDREPPRESET Title='P1' Comment='' RecordType='0' "
                   "ClipCodes='0' DirOnly='0' ProjectStartDate=''><DETAILED><Item ID='1'/>"
                   "</DETAILED><SUMMARY></SUMMARY></KDREPPRESET></KDREPORTPRESETS>"
                   "<KDREPORTPRESETS2></KDREPORTPRESETS2>"
                   "<TOOLTIPS>\n<Item ID='1' Title='Тип A' Name='A'/><Item ID='3' Title='Тип C' "
                   "Name='C'/><Item ID='10' Title='Тип B' Name='B'/></TOOLTIPS>"
                   "<Custom a='1'>text</Custom></LANGUAGE><Unknown/></CONFIGURATION>");
} // namespace

class TestConfiguration : public QObject {
    Q_OBJECT
private slots:
    // Standard paths point to test locations, so loading never touches the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void roundTrip() {
        xKDConfiguration config;
        QVERIFY(config.ParseConfig(QString::fromUtf8(kDocument), QStringLiteral("test")));
        // The exact text is compared, so any change of order, case or escaping in BuildXML shows
        // here.
        QCOMPARE(config.BuildText(), kExpected);
        // What was written reads back to the same text.
        xKDConfiguration again;
        QVERIFY(again.ParseConfig(kExpected, QStringLiteral("again")));
        // Reading the written text and writing it again must change nothing.
        QCOMPARE(again.BuildText(), kExpected);

        xLanguage* language = config.GetCurrentLanguage();
        // Three items were read but two IDs were distinct, so the later duplicate replaced the
        // earlier one.
        QCOMPARE(language->PrjList.GetCount_sEnum2(), 2);
        QVERIFY(language->PrjList.Lookup(4)->bNoSQLMap);
        QVERIFY(!language->PrjList.Lookup(1)->bNoSQLMap);
        QCOMPARE(language->MatGroups.Lookup(65537)->nGroup, 510L);
        QCOMPARE(language->ToolTips.GetToolTip(QStringLiteral("C")), QStringLiteral("Тип C"));
        QCOMPARE(config.Periods.BackupReminder, 14L);
        QCOMPARE(config.Version, 3L);
    }

    void applicationHoldsConfiguration() {
        auto* config = new xKDConfiguration;
        QVERIFY(config->ParseConfig(QString::fromUtf8(kDocument), QString()));
        // Once set, the configuration must be reachable both as the base type and through
        // CurrentConfiguration.
        CTarvikApp::SetConfig(config);
        QCOMPARE(CTarvikApp::GetConfig(), static_cast<xCfgBase2*>(config));
        QCOMPARE(CurrentConfiguration(), static_cast<xConfiguration*>(config));
        QCOMPARE(CurrentConfiguration()->GetCurrentLanguage()->PrjList.IDToString(4),
                 QStringLiteral("Третий"));
        // Setting null clears it, and CurrentConfiguration answers null with it.
        CTarvikApp::SetConfig(nullptr);
        QVERIFY(!CTarvikApp::GetConfig());
        QVERIFY(!CurrentConfiguration());
    }

    void quotesInTextsReadBackUnchanged() {
        xKDConfiguration config;
        QVERIFY(config.ParseConfig(QStringLiteral("<CONFIGURATION><LANGUAGE/></CONFIGURATION>"),
                                   QString()));
        // The title holds both quote kinds, angle brackets, an ampersand and a newline, all of
        // which must survive escaping.
        const QString title = QStringLiteral("«Он'а» \"в\" <б> & c\nd");
        // The test reads back the second argument as cName and the third and fourth as cText and
        // cDesc.
        config.GetCurrentLanguage()->Donors.Add(7, QStringLiteral("x'y"), title, title);
        config.Periods.ProjectStartDate = title;
        xKDConfiguration again;
        QVERIFY(again.ParseConfig(config.BuildText(), QString()));
        const sDonors* donor = again.GetCurrentLanguage()->Donors.Lookup(7);
        QCOMPARE(donor->cText, title);
        QCOMPARE(donor->cDesc, title);
        QCOMPARE(donor->cName, QStringLiteral("x'y"));
        QCOMPARE(again.Periods.ProjectStartDate, title);
    }

    void sectionsAndDefaults() {
        xKDConfiguration config;
        QVERIFY(config.ParseConfig(
            QStringLiteral("<Configuration><Language ID='1'><Donors><Item ID='1' Title='a'/>"
                           "</Donors></Language><LANGUAGE ID='2'><DONORS><Item ID='1' "
                           "Title='b'/></DONORS></LANGUAGE></Configuration>"),
            QString()));
        QCOMPARE(config.Periods.BackupReminder, 0L);
        QVERIFY(config.Periods.ProjectStartDate.isEmpty());
        // The 9 placed in ids beforehand must be gone after the call.
        QList<int> ids{9};
        QCOMPARE(config.GetLanguageIDs(ids), 2);
        QCOMPARE(ids, (QList<int>{1, 2}));
        // Before any choice, the current section is the one with ID 1, the first read.
        QCOMPARE(config.GetCurrentLanguage()->Donors.IDToString(1), QStringLiteral("a"));
        config.SetCurrentLanguageID(2);
        QCOMPARE(config.GetCurrentLanguage()->Donors.IDToString(1), QStringLiteral("b"));
        // With two sections, 2 is one past the end and -1 is below it; both must throw.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, config.GetLanguageAt(2));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, config.GetLanguageAt(-1));
        // Even a section with only donors is written with every list, starting with the empty
        // DIRECTIONANDCONSULTING.
        QVERIFY(config.BuildText().contains(QStringLiteral("<LANGUAGE ID='1'>") +
                                            QStringLiteral("<DIRECTIONANDCONSULTING>")));

        // Reading again replaces the content; the lists handed out earlier
        // stay valid.
        xDonors* earlier = &config.GetCurrentLanguage()->Donors;
        // A bare root leaves no sections. The current section is then the empty one, while the
        // pointer taken before still reads the retired content.
        QVERIFY(config.ParseConfig(QStringLiteral("<CONFIGURATION/>"), QString()));
        QCOMPARE(config.GetLanguageIDs(ids), 0);
        QCOMPARE(earlier->IDToString(1), QStringLiteral("b"));
        QCOMPARE(config.GetCurrentLanguage()->Donors.GetCount_sEnum2(), 0);
    }

    void badDocumentsFail_data() {
        QTest::addColumn<QString>("text");
        // The LANGUAGE element is never closed.
        QTest::newRow("not well formed") << "<CONFIGURATION><LANGUAGE></CONFIGURATION>";
        // The root is not CONFIGURATION, so CreateTagObject answers null.
        QTest::newRow("another document") << "<html><body/></html>";
        QTest::newRow("empty") << "";
        // Refused before reading: the reader compares every attribute of an
        // element with every other.
        QString crowded = QStringLiteral("<CONFIGURATION><LANGUAGE ID='1' ");
        // Each pair adds one distinct attribute, giving 100000 attributes on one element.
        for (int i = 0; i < 100000; ++i)
            crowded += QStringLiteral("a%1='%1' ").arg(i);
        QTest::newRow("100000 attributes") << crowded + QStringLiteral("/></CONFIGURATION>");
    }
    // A file far larger than any configuration is not read; the default
    // configuration serves, and the file stays as it was.
    void hugeFileIsNotRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<CONFIGURATION><LANGUAGE ID='1'/>");
        file.write(QByteArray(int(xCfgBase2::kMaxConfigBytes), ' '));
        file.write("</CONFIGURATION>");
        file.close();
        const qint64 size = QFileInfo(path).size();
        xKDConfiguration config;
        QVERIFY(config.LoadConfig(path));
        QVERIFY2(config.GetLastError().contains(QStringLiteral("слишком большой")),
                 qPrintable(config.GetLastError()));
        QVERIFY(config.GetCurrentLanguage()->Donors.GetCount_sEnum2() > 0);
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("config.xml.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(dir.filePath(aside.first())).size(), size);
    }
    // Only attributes count: equal signs inside values, comments and texts
    // do not.
    void equalSignsInValuesAreNoAttributes() {
        // 5000 equal signs stand in a comment, in an attribute value and in the text. Only real
        // attributes may be counted, so the document must be accepted.
        const QString many(5000, u'=');
        xKDConfiguration config;
        QVERIFY2(config.ParseConfig(QStringLiteral("<CONFIGURATION><!-- %1 --><LANGUAGE ID='1' "
                                                   "X=\"%1\">%1</LANGUAGE></CONFIGURATION>")
                                        .arg(many),
                                    QStringLiteral("ok.xml")),
                 qPrintable(config.GetLastError()));
    }
    void badDocumentsFail() {
        QFETCH(QString, text);
        xKDConfiguration config;
        // The error must name the source passed in, here bad.xml.
        QVERIFY(!config.ParseConfig(text, QStringLiteral("bad.xml")));
        QVERIFY(config.GetLastError().contains(QStringLiteral("bad.xml")));
    }

    // Material-group codes name work-table columns and enter their SQL: an
    // item whose ID or Group is not a whole number from 0 up is left out of
    // the list, reported, and written back as it was.
    void badMaterialCodesAreKeptAside() {
        // Messages from earlier tests are cleared so that exactly this reading's two are counted.
        CTarvikApp::ClearErrorMessages();
        xKDConfiguration config;
        QVERIFY(config.ParseConfig(
            QStringLiteral("<CONFIGURATION><LANGUAGE><MATGROUPS><Item ID='510' Title='Шприцы'/>"
                           "<Item ID='5x; DROP' Title='Плохой'/><Item ID='65537' Group='-3' "
                           "Title='Минус'/><Item ID=' 580 ' Title='Пробелы'/></MATGROUPS>"
                           "</LANGUAGE></CONFIGURATION>"),
            QStringLiteral("m.xml")));
        const xMatGroups& groups = config.GetCurrentLanguage()->MatGroups;
        // 510 and " 580 " pass: the spaces are trimmed, as the lookup of 580 shows. '5x; DROP'
        // fails the pattern and Group '-3' has a minus, so two items are refused and two messages
        // made.
        QCOMPARE(groups.GetCount_sEnum2(), 2);
        QVERIFY(groups.Lookup(510) && groups.Lookup(580));
        QCOMPARE(CTarvikApp::GetErrorMessages().size(), 2);
        const QString text = config.BuildText();
        // Refused items come back as read, attributes in their original order and case. Peek left
        // them unused, so they are kept.
        QVERIFY(text.contains(QStringLiteral("<Item ID='5x; DROP' Title='Плохой'/>")));
        QVERIFY(text.contains(QStringLiteral("<Item ID='65537' Group='-3' Title='Минус'/>")));
        // Cleared again so later tests do not see these messages.
        CTarvikApp::ClearErrorMessages();
    }

    void townFullNames_data() {
        QTest::addColumn<QString>("towns");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("fullName");
        const QString tree = QStringLiteral("<Item ID='1' Title='Страна'/>"
                                            "<Item ID='3' Title='Область' Group='1'/>"
                                            "<Item ID='5' Title='Город' Group='3'/>"
                                            "<Item ID='6' Title='Село' Group='99'/>");
        // 5 leads to 3, and 3 to 1, so the name runs from the town to the top.
        QTest::newRow("three levels") << tree << 5 << "Город, Область, Страна";
        QTest::newRow("top level") << tree << 1 << "Страна";
        QTest::newRow("parent missing") << tree << 6 << "Село";
        QTest::newRow("unknown town") << tree << 7 << "";
        // 1 leads to 2, and 2 back to 1, where the seen set stops the walk.
        QTest::newRow("loop of two") << "<Item ID='1' Title='А' Group='2'/>"
                                        "<Item ID='2' Title='Б' Group='1'/>"
                                     << 1 << "А, Б";
        // A town naming itself stops after its own title.
        QTest::newRow("own parent") << "<Item ID='4' Title='В' Group='4'/>" << 4 << "В";
    }
    void townFullNames() {
        QFETCH(QString, towns);
        QFETCH(int, id);
        QFETCH(QString, fullName);
        xKDConfiguration config;
        QVERIFY(config.ParseConfig(
            QStringLiteral("<CONFIGURATION><LANGUAGE><TOWNS>%1</TOWNS></LANGUAGE></CONFIGURATION>")
                .arg(towns),
            QString()));
        QCOMPARE(config.GetCurrentLanguage()->Towns.GetFullName(id), fullName);
    }

    // A file is read in the encoding it declares; one that is not valid in
    // its encoding is left alone (read as UTF-8 and written back, its texts
    // would be lost) and the default configuration is used.
    void fileEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("donor");
        const QByteArray cp1251Donor("\xc3\xeb\xee\xe1\xe0\xeb\xfc\xed\xfb\xe9"); // Глобальный
        const QByteArray body = "<CONFIGURATION><LANGUAGE><DONORS><Item ID='1' Title='" +
                                cp1251Donor + "'/></DONORS></LANGUAGE></CONFIGURATION>";
        QTest::newRow("declared windows-1251")
            << "<?xml version='1.0' encoding='windows-1251'?>" + body << "Глобальный";
        // Without a declaration the bytes are not valid UTF-8, so the file is left alone. The
        // donor then comes from the default configuration, whose item 1 carries the expected
        // title.
        QTest::newRow("undeclared, not UTF-8") << body << "Глобальный фонд";
    }
    void fileEncodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, donor);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        xKDConfiguration config;
        QVERIFY(config.LoadConfig(path));
        QCOMPARE(config.GetCurrentLanguage()->Donors.IDToString(1), donor);
        // The bytes stay: where they were when read, aside when not.
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("config.xml.damaged-*")});
        // A file read in place stays at path, and a refused one lies aside; either way its bytes
        // must equal what was written.
        QFile kept(aside.isEmpty() ? path : dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }

    // A new installation gets the default configuration.
    void defaultConfigurationInstalled() {
        QTemporaryDir dir;
        // The directory sub does not exist yet; loading must create it along with the file.
        const QString path = dir.filePath(QStringLiteral("sub/config.xml"));
        xKDConfiguration config;
        QVERIFY(config.LoadConfig(path));
        QVERIFY(QFile::exists(path));
        xLanguage* language = config.GetCurrentLanguage();
        // The material groups the quarterly summary sums.
        for (long group : {400L, 510L, 520L, 530L, 535L, 560L})
            QVERIFY2(language->MatGroups.Lookup(group), qPrintable(QString::number(group)));
        QCOMPARE(language->MatGroups.Lookup(0x80002)->nGroup, 535L);
        QVERIFY(language->Services.Lookup(1004));
        QVERIFY(language->PrjList.Lookup(1));
        QVERIFY(language->DirectionAndConsulting.GetCount_sEnum2() > 0);
        QVERIFY(language->Donors.GetCount_sEnum2() > 0);
        QVERIFY(language->Speciality.GetCount_sEnum2() > 0);
        QVERIFY(language->WorkerType.GetCount_sEnum2() > 0);
        QVERIFY(language->AgeGroup.Lookup(0));
        // The tool tips that the client card and the drug form ask for.
        const QStringList toolTips =
            QStringLiteral("ClientOtherOrg_Kelda SecondaryClient_Kelda Opiate Pharmaceutical "
                           "secIDU secWCS secMSM secPRIS secLJV secSOZ secOTHER secPDI secORP "
                           "secSNYAT secSTIM secDETULIC secRASPROST secPCIDU secCLISW secMIGRANT "
                           "secPCWCS secWMSM secOTHCONT")
                .split(u' ');
        for (const QString& name : toolTips)
            QVERIFY2(!language->ToolTips.GetToolTip(name).isEmpty(), qPrintable(name));
        QSet<QString> fullNames;
        // Each town's full name is collected, and the set must be as large as the list, so no two
        // towns share a full name.
        POSITION pos = language->Towns.InitScan_sEnum2();
        while (language->Towns.ScanNext_sEnum2(pos))
            fullNames << language->Towns.GetFullName(language->Towns.Index_sEnum2(pos));
        QCOMPARE(fullNames.size(), language->Towns.GetCount_sEnum2());
        QVERIFY(fullNames.contains(QStringLiteral("Заречный, Центральная область")));
        const QString text = config.BuildText();

        xKDConfiguration reloaded;
        QVERIFY(reloaded.LoadConfig(path));
        // The file written at installation must read back to the same text.
        QCOMPARE(reloaded.BuildText(), text);
    }

    // A configuration file cut short (a full disk, a killed write) is not
    // read: it goes aside under a name of its own, the defaults take its
    // place, and the user is told in a message of the window where the
    // damaged file is; a second start reads the defaults without a word.
    void damagedFileIsSetAsideAndTold() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.xml"));
        // KELDA_CONFIG_FIXTURES is a directory the build defines; the fixture is a configuration
        // cut off partway.
        const QString fixture = QStringLiteral(KELDA_CONFIG_FIXTURES "/truncated_config.xml");
        QFile source(fixture);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray damagedBytes = source.readAll();
        QVERIFY(QFile::copy(fixture, path));
        // Queries left from earlier tests are drained so that only this load's are counted.
        CTarvikApp::TakeAppQueries();

        xKDConfiguration damaged;
        QVERIFY(damaged.LoadConfig(path));
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("config.xml.damaged-*")});
        QCOMPARE(aside.size(), 1);
        const QString asidePath = QDir::toNativeSeparators(dir.filePath(aside.first()));
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damagedBytes);
        const QStringList queries = CTarvikApp::TakeAppQueries();
        QCOMPARE(queries.size(), 1);
        // Exactly one message box is queued, with the expected prefix.
        QVERIFY2(queries.first().startsWith(QStringLiteral("messagebox:48:")),
                 qPrintable(queries.first()));
        // Both the message box and the last error must name the aside path in native separators
        // and the default configuration. They must not contain the phrase the test rules out.
        for (const QString& told : {queries.first(), damaged.GetLastError()}) {
            QVERIFY2(told.contains(asidePath), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("конфигурация по умолчанию")), qPrintable(told));
            QVERIFY2(!told.contains(QStringLiteral("оставлен без изменений")), qPrintable(told));
        }
        QVERIFY(damaged.GetCurrentLanguage()->Donors.GetCount_sEnum2() > 0);

        // A second load must ask nothing, set no further file aside and read the same
        // configuration as the first.
        xKDConfiguration next;
        QVERIFY(next.LoadConfig(path));
        QCOMPARE(next.BuildText(), damaged.BuildText());
        QVERIFY(CTarvikApp::TakeAppQueries().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("config.xml.damaged-*")}).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestConfiguration)
#include "test_configuration.moc"
