// The report field catalogue: its order and identifiers, the SQL every field
// adds to a report's query (checked against the server too), what each field
// reads from a row, the town tree, the age groups and the client-code cut.
#include "db/schema/cache_tables.h"
#include "framework/core/select/simple_select.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "model/options/kelda_options.h"
#include "period_fixture.h"
#include "reports/base/core/rep_base_data.h"
#include "reports/base/core/tests/rep_test_support.h"
#include "reports/period/core/client_fields.h"
#include "reports/period/core/count_fields.h"
#include "reports/period/core/field_list.h"
#include "reports/period/core/kelda_age_groups.h"
#include "reports/period/core/place_fields.h"
#include "tests/support/schema_test_database.h"

#include <QTest>
#include <memory>

namespace {
// The fixed fields in catalogue order.
const QList<long> kFixedHead = {20437, 20439, 20440, 20586, 20587, 20446, 20447, 20441, 20899,
                                20589, 20902, 20560, 20442, 20443, 20444, 20438, 20574, 20568,
                                20900, 20573, 20588, 20776, 20575, 20576, 20582, 20583, 20584,
                                20585, 20606, 20605, 20734, 20603, 20604};
const QList<long> kFixedTail = {20581, 20593, 20579, 20580, 20578};

// Collects each field's ID in the list's iteration order, so a comparison checks the order of the
// catalogue as well as its members.
QList<long> Ids(const CRFList& list) {
    QList<long> ids;
    for (CRepField* field : list)
        ids << field->GetID();
    return ids;
}
} // namespace

// Each test builds its own CRFList after the configuration it needs is installed, because a list
// made before an InstallConfig call does not show that configuration.
class TestPeriodFields : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void catalogue();
    void fieldSQL_data();
    void fieldSQL();
    void everyFieldInOneQuery();
    void rowValues_data();
    void rowValues();
    void uniquePersons();
    void townTree();
    void ageGroups();
    void ageAtPeriodEnd();
    void clientCodeCut();
    void stateOnDate();

private:
    // Builds a run over the calendar year 2012. The expected SQL in fieldSQL_data hard-codes
    // '2012-12-31', 20120101 and 20121231, so changing these dates breaks those rows.
    std::unique_ptr<CRepBaseData> Run2012() {
        return std::make_unique<CRepBaseData>(m_db->Connection(), QDate(2012, 1, 1),
                                              QDate(2012, 12, 31));
    }
    // Created once in initTestCase and shared by every test function, so a test that alters the
    // schema (stateOnDate) must restore it before it returns.
    std::unique_ptr<SchemaTestDatabase> m_db;
};

// Loads the period fixture once and drops the cache tables, so the first test that needs them
// builds them from the fixture.
void TestPeriodFields::initTestCase() {
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("fields"));
    LoadPeriodFixture(*m_db);
    DropCacheTables(m_db->Connection());
}

// Runs before each test function. It reinstalls the test lists because catalogue() and ageGroups()
// install their own, and it clears the error messages so uniquePersons sees only the messages it
// causes.
void TestPeriodFields::init() {
    InstallConfig(PeriodTestLists());
    CTarvikApp::ClearErrorMessages();
}

void TestPeriodFields::catalogue() {
    // No material groups: the 38 fixed fields.
    InstallConfig(QString());
    // 33 head IDs plus 5 tail IDs make the 38 fixed fields.
    QCOMPARE(Ids(CRFList()), kFixedHead + kFixedTail);
    // Two fields per top-level group, between the project and the point;
    // items of a group make none.
    InstallConfig(QStringLiteral("<MATGROUPS><Item ID='510' Title='Шприцы'/><Item ID='65538' "
                                 "Title='Шприц' Group='510'/><Item ID='5' Title='Пятая'/>"
                                 "</MATGROUPS>"));
    CRFList list;
    // Group 5 comes before group 510 although it is declared after it. Each top-level group adds
    // its sum field at its own ID and its clients field at the ID plus 0x10000000, while item
    // 65538 (Group='510') adds no field.
    const QList<long> groups = {5, 5 + 0x10000000, 510, 510 + 0x10000000};
    QCOMPARE(Ids(list), kFixedHead + groups + kFixedTail);
    QCOMPARE(list.Find(5 + 0x10000000)->GetTitle(), QStringLiteral("Пятая, клиентов"));
    // The clients field is named "cli" followed by its ID in decimal: 5 + 268435456 = 268435461.
    QCOMPARE(list.Find(5 + 0x10000000)->GetFieldName(), QStringLiteral("cli268435461"));
    // The sum field is named "sum" followed by the group ID.
    QCOMPARE(list.Find(510)->GetFieldName(), QStringLiteral("sum510"));
    // Titles, page flags, classes and kinds of a few.
    QCOMPARE(list.Find(20581)->GetTitle(), QStringLiteral("*Пункт предоставления услуг"));
    QCOMPARE(list.Find(20578)->GetTitle(), QStringLiteral("**Количетсво пунктов"));
    QCOMPARE(list.Find(20437)->GetFlags(), 0x14u);
    QCOMPARE(list.Find(20438)->GetFlags(), 0x10017u);
    QCOMPARE(list.Find(20580)->GetCSSClass(), QStringLiteral("d"));
    QCOMPARE(list.Find(20437)->GetCSSClass(), QStringLiteral("cl"));
    // Fields 20589/20902, 20441/20899 and 20568/20900 build the same SQL (see fieldSQL_data), so
    // within each pair only the value kind tells them apart here.
    QCOMPARE(list.Find(20589)->GetValueKind(), 1L);
    QCOMPARE(list.Find(20902)->GetValueKind(), 3L);
    QCOMPARE(list.Find(20899)->GetValueKind(), 2L);
    QCOMPARE(list.Find(20900)->GetValueKind(), 2L);
    // Every field, including the group fields, answers -1 when called with a null argument.
    for (CRepField* field : list)
        QCOMPARE(field->GetFootnote(nullptr), -1L);
}

// Each row pairs a field ID with its expected SQL template. fieldSQL replaces the braced
// placeholders with the run's actual table names and period before comparing.
void TestPeriodFields::fieldSQL_data() {
    QTest::addColumn<long>("id");
    // {S} summary, {D} state, {C} client records, {R} regular, {P} the period
    QTest::addColumn<QString>("sql");
    // The state join is bound to the run's end date, 2012-12-31, and is aliased {D}, which
    // fieldSQL replaces with dpd201212310.
    const QString dj =
        QStringLiteral(" JOIN _cache_dpclients0 AS {D} ON {D}.nClientID={S}.nClientID "
                       "AND '2012-12-31' BETWEEN {D}.dStartDate AND {D}.dEndDate");
    const QString cj = QStringLiteral(" JOIN {C} ON {C}.nClientID={S}.nClientID");
    const QString wrkpl =
        QStringLiteral(" LEFT JOIN dir AS wrkpl ON wrkpl.ROWID={S}.nWorkplace AND "
                       "NOT wrkpl.bIsFolder AND wrkpl.nDirType=1");
    // This join reads {D}, so every row that uses it puts dj first.
    const QString first = QStringLiteral(
        " LEFT JOIN dir AS FirstWorkplace ON FirstWorkplace.ROWID={D}.nFirstWorkplace AND NOT "
        "FirstWorkplace.bIsFolder AND FirstWorkplace.nDirType=1");
    const QString posh = QStringLiteral(" LEFT JOIN dir AS Posh ON Posh.ROWID={S}.nWorkplace");
    const QString place =
        QStringLiteral(" LEFT JOIN dir AS WorkPlace ON WorkPlace.ROWID={S}.nWorkplace");
    // Names each test row by the field's ID in decimal.
    const auto row = [](long id, const QString& sql) { QTest::addRow("%ld", id) << id << sql; };
    row(20437, "SELECT {C}.cGClientCode FROM {S}" + cj + " GROUP BY {C}.cGClientCode");
    row(20439, "SELECT {C}.nSex FROM {S}" + cj);
    row(20440, "SELECT {C}.bPDI FROM {S}" + cj);
    row(20586, "SELECT ({D}.nClientType2&8192) AS bVolonter FROM {S}" + dj);
    row(20587, "SELECT {C}.bSecondary FROM {S}" + cj);
    row(20446, "SELECT IF({D}.bPDI AND {D}.nClientType=1 AND {D}.dFirstDate BETWEEN {P},1,0) AS "
               "bPDIIDU FROM {S}" +
                   dj);
    row(20447, "SELECT IF({D}.bPDI AND {D}.nClientType=2 AND {D}.dFirstDate BETWEEN {P},1,0) AS "
               "bPDIWCS FROM {S}" +
                   dj);
    // Grouping by client makes each result row count exactly one client.
    row(20441, "SELECT COUNT(DISTINCT {S}.nClientID) AS nClients FROM {S} GROUP BY {S}.nClientID");
    row(20899, "SELECT COUNT(DISTINCT {S}.nClientID) AS nClients FROM {S} GROUP BY {S}.nClientID");
    row(20589, "SELECT {C}.gROWID,{C}.nBirthYear,{C}.nSex FROM {S}" + cj);
    row(20902, "SELECT {C}.gROWID,{C}.nBirthYear,{C}.nSex FROM {S}" + cj);
    row(20560, "SELECT IF(ISNULL({R}.nClientID),0,1) AS nRegVis FROM {S} LEFT JOIN {R} ON "
               "{R}.nClientID={S}.nClientID");
    row(20442, "SELECT SUM(IF(wrkpl.nType=3,1,0)) AS bApteka FROM {S}" + wrkpl);
    // The comparison is textual, so the two spaces before FirstWorkplace must match what the field
    // emits.
    row(20443, "SELECT SUM(IF(wrkpl.nType=3 AND {D}.dFirstDate BETWEEN {P} AND  "
               "FirstWorkplace.nType=3,1,0)) AS bNewApteka FROM {S}" +
                   dj + wrkpl + first);
    row(20444, "SELECT IF({D}.dFirstDate BETWEEN {P},1,0) AS bNewClient FROM {S}" + dj);
    row(20438, "SELECT {D}.nClientType FROM {S}" + dj + " GROUP BY {D}.nClientType");
    // Its own groups, not the main group's column.
    row(20574, "SELECT ({D}.nClientType2&-8193) AS nClientType2 FROM {S}" + dj +
                   " GROUP BY ({D}.nClientType2&-8193)");
    row(20568, "SELECT SUM({S}.nVisits) AS nVisits FROM {S}");
    row(20900, "SELECT SUM({S}.nVisits) AS nVisits FROM {S}");
    row(20573, "SELECT {C}.nBirthYear FROM {S}" + cj);
    row(20588,
        "SELECT FirstWorkplace.cString AS cFirstPOU,{D}.nFirstWorkplace FROM {S}" + dj + first);
    row(20776, "SELECT FirstWorkplace.nType AS nFirstWorkplaceType FROM {S}" + dj + first);
    row(20575, "SELECT {D}.nEducationLevel FROM {S}" + dj);
    row(20576, "SELECT {D}.nEploymentStatus FROM {S}" + dj);
    row(20582, "SELECT drmain.nType AS nMainDrug FROM {S}" + dj +
                   " LEFT JOIN dir AS drmain ON drmain.ROWID={D}.nBasicDrug AND "
                   "drmain.nDirType=4");
    row(20583, "SELECT dl2.nType AS nSecDrug FROM {S}" + dj +
                   " LEFT JOIN dir AS dl2 ON dl2.ROWID={D}.nSecondaryDrug AND dl2.nDirType=4");
    row(20584, "SELECT {D}.nUseFrequency FROM {S}" + dj);
    row(20585, "SELECT orginf.cOrgID AS cOrganization,{D}.nRegionDataID FROM {S}" + dj +
                   " LEFT JOIN orginf ON orginf.ROWID={D}.nRegionDataID");
    row(20606, "SELECT COUNT( DISTINCT IF({C}.nSex=1,{S}.nClientID,NULL)) AS nClientsMan FROM {S}" +
                   cj + " GROUP BY {S}.nClientID");
    row(20605, "SELECT COUNT( DISTINCT IF({C}.nSex=2,{S}.nClientID,NULL)) AS nClientsWoman FROM "
               "{S}" +
                   cj + " GROUP BY {S}.nClientID");
    row(20734, "SELECT COUNT( DISTINCT IF({C}.nSex=3,{S}.nClientID,NULL)) AS nClientsTrans FROM "
               "{S}" +
                   cj + " GROUP BY {S}.nClientID");
    row(20603, "SELECT SUM({S}.`sum263148`) AS sum263148 FROM {S}");
    row(20604, "SELECT {S}.nProject FROM {S} GROUP BY {S}.nProject");
    row(510, "SELECT SUM({S}.`sum510`) AS sum510 FROM {S}");
    // Counts the distinct clients of the state table whose group sum is nonzero. The alias is
    // "cli" plus 510 + 268435456 = 268435966.
    row(510 + 0x10000000, "SELECT COUNT(DISTINCT IF({S}.`sum510`,{D}.nClientID,NULL)) AS "
                          "cli268435966 FROM {S}" +
                              dj);
    // The point fields join dir without the folder and type filters that wrkpl uses.
    row(20581, "SELECT Posh.cString AS cPoshName,{S}.nWorkplace FROM {S}" + posh +
                   " GROUP BY {S}.nWorkplace");
    row(20593, "SELECT Posh.nType AS nWorkplaceType FROM {S}" + posh + " GROUP BY Posh.nType");
    row(20579, "SELECT WorkPlace.nTown AS nTownID FROM {S}" + place + " GROUP BY WorkPlace.nTown");
    row(20580, "SELECT WorkPlace.nTown AS nTownID FROM {S}" + place + " GROUP BY WorkPlace.nTown");
    row(20578, "SELECT COUNT(DISTINCT {S}.nWorkplace ) AS nWorkplaceCount FROM {S}");
}

// Builds the select from the field's AddSelect and AddGroup, compares it with the template
// character for character, and then runs it on the server. Each expected string must therefore
// also be valid SQL against the fixture schema.
void TestPeriodFields::fieldSQL() {
    QFETCH(long, id);
    QFETCH(QString, sql);
    CRFList list;
    CRepField* field = list.Find(id);
    QVERIFY(field);
    auto run = Run2012();
    CSimpleSelect select;
    field->AddSelect(select, run.get());
    field->AddGroup(select, run.get());
    // The summary table name returned here replaces {S} both in Build and in the expected text.
    const QString s = run->PrepareSummaryTable();
    const QString expected = CxString::StrTr(
        sql, {{QStringLiteral("{S}"), s},
              {QStringLiteral("{D}"), QStringLiteral("dpd201212310")},
              {QStringLiteral("{C}"), QStringLiteral("_cache_clidata")},
              {QStringLiteral("{R}"), QStringLiteral("_cache_regc2012010120121231")},
              {QStringLiteral("{P}"), QStringLiteral("STR_TO_DATE('20120101','%Y%m%"
                                                     "d') AND STR_TO_DATE('20121231','%Y%m%d')")}});
    QCOMPARE(select.Build(s), expected);
    // Checks only that the statement executes, not the rows it returns.
    QVERIFY(m_db->Connection()->Execute(expected).isValid());
}

// Every field adds its items to one select, so joins requested by several fields must collapse
// into one.
void TestPeriodFields::everyFieldInOneQuery() {
    // Fields that add the same join or item still make one valid statement.
    CRFList list;
    auto run = Run2012();
    CSimpleSelect select;
    for (CRepField* field : list)
        field->AddSelect(select, run.get());
    for (CRepField* field : list)
        field->AddGroup(select, run.get());
    const QString sql = select.Build(run->PrepareSummaryTable());
    // FirstWorkplace is requested by 20443, 20588 and 20776, and Posh by 20581 and 20593. The
    // state join is requested by most state fields, yet each must appear once.
    QCOMPARE(sql.count(QStringLiteral("JOIN dir AS FirstWorkplace ")), 1);
    QCOMPARE(sql.count(QStringLiteral("JOIN dir AS Posh ")), 1);
    QCOMPARE(sql.count(QStringLiteral("JOIN _cache_dpclients0 AS dpd201212310 ")), 1);
    CxResult result = m_db->Connection()->Execute(sql);
    QVERIFY2(result.isValid(), qPrintable(result.Error().text));
    // All fields bind to the same result before any row is fetched.
    for (CRepField* field : list)
        field->Bind(&result);
    QVERIFY(result.FetchRow());
    // Only checks that each getter runs on the first row. The values are not compared here.
    for (CRepField* field : list) {
        field->GetValue();
        field->GetDetValue();
        field->GetGroupID();
    }
}

void TestPeriodFields::rowValues_data() {
    QTest::addColumn<long>("id");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");     // the column's value in the row
    QTest::addColumn<QString>("detail");    // GetDetValue
    QTest::addColumn<long>("group");        // GetGroupID
    QTest::addColumn<QString>("groupText"); // GetGroupText
    QTest::addColumn<double>("number");     // GetValue
    const auto row = [](const char* name, long id, const char* column, const char* value,
                        const char* detail, long group, const char* groupText, double number) {
        QTest::newRow(name) << id << QString::fromLatin1(column) << QString::fromLatin1(value)
                            << QString::fromUtf8(detail) << group << QString::fromUtf8(groupText)
                            << number;
    };
    // Unknown codes behave differently by field. Sex 5 and client group 8388608 keep the raw value
    // as their group ID, education 42 maps to -1 with "Нет данных", and drug -5 maps to 0.
    row("sex", 20439, "nSex", "2", "Женский", 2, "Женский", 0);
    row("sex unknown", 20439, "nSex", "5", "Ошибка", 5, "Ошибка", 0);
    row("PDI", 20440, "bPDI", "1", "Клиент проекта PDI", 1, "Клиент проекта PDI", 1);
    row("not PDI", 20440, "bPDI", "0", "Не клиент PDI", 0, "Не клиент PDI", 0);
    row("volunteer", 20586, "bVolonter", "8192", "Волонтер", 1, "Волонтер", 0);
    row("not volunteer", 20586, "bVolonter", "0", "Не волонтер", 0, "Не волонтер", 0);
    row("secondary", 20587, "bSecondary", "1", "Вторичного обмена", 1, "Вторичного обмена", 0);
    row("group none", 20438, "nClientType", "0", "Не заполнена", 0, "Не заполнена", 0);
    row("groups joined", 20438, "nClientType", "6", "РКС, МСМ", 6, "РКС, МСМ", 0);
    row("group unknown", 20438, "nClientType", "8388608", "Ошибка: 8388608", 8388608,
        "Ошибка: 8388608", 0);
    row("second groups", 20574, "nClientType2", "5", "ПИН, МСМ", 5, "ПИН, МСМ", 0);
    row("education", 20575, "nEducationLevel", "5", "Высшее", 5, "Высшее", 0);
    row("education unknown", 20575, "nEducationLevel", "42", "Нет данных", -1, "Нет данных", 0);
    row("employment", 20576, "nEploymentStatus", "3", "Студент", 3, "Студент", 0);
    row("drug", 20582, "nMainDrug", "1", "Опиаты", 1, "Опиаты", 0);
    row("drug none", 20582, "nMainDrug", "-5", "Нет данных", 0, "Нет данных", 0);
    row("drug unknown", 20583, "nSecDrug", "77", "Ошибка: 77", 77, "Ошибка: 77", 0);
    // The count field returns the column's value through GetValue, but its detail text is "1" and
    // it has no group (-1).
    row("clients", 20441, "nClients", "3", "1", -1, "", 3);
    row("visits", 20568, "nVisits", "4", "4", -1, "", 4);
    row("regular", 20560, "nRegVis", "1", "Да", 1, "Регулярный клиент", 1);
    row("not regular", 20560, "nRegVis", "0", "Нет", 0, "Не регулярный", 0);
    row("new", 20444, "bNewClient", "1", "Новый клиент", 1, "Новый клиент", 1);
    row("old", 20444, "bNewClient", "0", "Старый клиент", 0, "Старый клиент", 0);
    // A pharmacy count of 2 collapses to group 1 and number 1.
    row("pharmacy", 20442, "bApteka", "2", "Охвачен аптекой", 1, "Охвачен аптекой", 1);
    row("pharmacy new", 20443, "bNewApteka", "0", "Пришел впервые не в аптеку", 0,
        "Пришел впервые не в аптеку", 0);
    row("PDI new", 20446, "bPDIIDU", "1", "Да", 1, "Да", 1);
    row("community centre", 20603, "sum263148", "7", "7", -1, "", 7);
    // A zero sum shows an empty detail while still reporting -1 as its group.
    row("community centre none", 20603, "sum263148", "0", "", -1, "", 0);
    row("projects none", 20604, "nProject", "0", "", 0, "", 0);
    row("project", 20604, "nProject", "2", "РКС", 2, "РКС", 2);
    row("material group", 510, "sum510", "12", "12", -1, "", 12);
    row("material group none", 510, "sum510", "0", "", -1, "", 0);
    row("point type", 20593, "nWorkplaceType", "3", "Аптека", 3, "Аптека", 0);
    row("points", 20578, "nWorkplaceCount", "2", "", -1, "", 2);
    // With the reference year 2012 set in rowValues, 1980 gives age 32 and falls in the group
    // whose ID is its lower bound, 30; 2000 gives age 12 and falls in group 0, "0-17".
    row("age", 20573, "nBirthYear", "1980", "30 и старше", 30, "30 и старше", 0);
    row("age of a child", 20573, "nBirthYear", "2000", "0-17", 0, "0-17", 0);
}

// Binds a single field to a two-row result and checks its four getters on the second row.
void TestPeriodFields::rowValues() {
    QFETCH(long, id);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, detail);
    QFETCH(long, group);
    QFETCH(QString, groupText);
    QFETCH(double, number);
    CRFList list;
    CRepField* field = list.Find(id);
    QVERIFY(field);
    // Only the age field needs a reference year. Fixing it at 2012 keeps the expected ages
    // independent of today's date.
    if (auto* age = dynamic_cast<CRF_AgeGroup*>(field))
        age->SetReferenceYear(2012);
    // A row of another value first: the field must read the second row anew.
    CxResult result = m_db->Connection()->Execute(
        QStringLiteral("SELECT 99 AS %1 UNION ALL SELECT %2").arg(column, value));
    QVERIFY(result.isValid());
    field->Bind(&result);
    QVERIFY(result.FetchRow());
    // Reading the first row, whose value is always 99, makes any value the field keeps between
    // rows stale before the asserts run.
    field->GetDetValue();
    QVERIFY(result.FetchRow());
    QCOMPARE(field->GetGroupID(), group);
    QCOMPARE(field->GetDetValue(), detail);
    QCOMPARE(field->GetGroupText(), groupText);
    QCOMPARE(field->GetValue(), number);
}

// Collects the person key that GetValue produces for each of five rows.
void TestPeriodFields::uniquePersons() {
    // Two rows of one person give one key; a bad birth year counts as 1900
    // and is reported once per field.
    CRF_UniqClients field;
    CxResult result = m_db->Connection()->Execute(QStringLiteral(
        "SELECT 7 AS gROWID,1980 AS nBirthYear,1 AS nSex UNION ALL SELECT 7,1980,1 UNION ALL "
        "SELECT 7,1981,1 UNION ALL SELECT 8,2300,2 UNION ALL SELECT 8,1800,2"));
    field.Bind(&result);
    QList<double> keys;
    while (result.FetchRow())
        keys << field.GetValue();
    // The key is (gROWID × 300 + (year − 1900)) × 11 + sex. For 7, 1980, 1 that is (2100 + 80) ×
    // 11 + 1 = 23981. Year 1981 adds 11, and years 2300 and 1800 both give offset 0: (2400 + 0) ×
    // 11 + 2.
    const double k = ((7.0 * 300 + 80) * 11 + 1);
    QCOMPARE(keys, (QList<double>{k, k, k + 11, (8.0 * 300 + 0) * 11 + 2, (8.0 * 300) * 11 + 2}));
    // Two rows have a bad year, yet the message appears only once.
    QCOMPARE(CTarvikApp::GetErrorMessages(),
             QStringList{QStringLiteral("Ошибка в дате рождения.")});
    // In 32 bits, as the keys are counted.
    QCOMPARE(CRF_UniqClients::PersonKey(2000000, 1900, 0), qint32(quint32(2000000u * 3300u)));
}

void TestPeriodFields::townTree() {
    // 1000 top, 1001 in it, 1002 in 1001; a chain of 11 steps from 2011 down
    // to 2000 (its top) and of 10 from 2010; 3000 and 3001 each other's
    // parent; 4000 under a missing town.
    QStringList rows{"(1000,0,'Верх')",      "(1001,1000,'Середина')", "(1002,1001,'Низ')",
                     "(3000,3001,'Круг А')", "(3001,3000,'Круг Б')",   "(4000,4999,'Сирота')",
                     "(2000,0,'Цепь')"};
    // Town i has parent i − 1, so 2011 lies 11 steps below 2000 and 2010 lies 10 steps below it.
    for (int i = 2001; i <= 2011; ++i)
        rows << QStringLiteral("(%1,%2,'Звено %1')").arg(i).arg(i - 1);
    TestDatabase db(QStringLiteral("towns"));
    db.Exec(QStringLiteral("CREATE TABLE towns (ROWID INT PRIMARY KEY,nGroupID INT,cShortName "
                           "VARCHAR(255))"));
    db.Exec(QStringLiteral("INSERT INTO towns VALUES ") + rows.join(u','));
    QHash<long, QString> leaves;
    // Leaves are the towns with no child. 3000 and 3001 are each other's child, so neither is a
    // leaf, while orphan 4000 is one.
    QVERIFY(TownTree::LoadLeafTowns(db.Connection(), leaves));
    QCOMPARE(QSet<long>(leaves.keyBegin(), leaves.keyEnd()), (QSet<long>{1002, 4000, 2011}));
    QHash<long, long> ancestors;
    QHash<long, QString> regions;
    QVERIFY(TownTree::LoadTownList(db.Connection(), ancestors, regions));
    // A top-level town maps to itself. 2010 reaches 2000 in 10 steps, but 2011 needs 11 and maps
    // to 0, so the upward walk stops between those counts. The cycle and the orphan also map to 0.
    QCOMPARE(ancestors.value(1000), 1000L);
    QCOMPARE(ancestors.value(1002), 1000L);
    QCOMPARE(ancestors.value(2010), 2000L);
    QCOMPARE(ancestors.value(2011), 0L);
    QCOMPARE(ancestors.value(3000), 0L);
    QCOMPARE(ancestors.value(4000), 0L);
    // Only towns with parent 0 become regions.
    QCOMPARE(regions, (QHash<long, QString>{{1000, "Верх"}, {2000, "Цепь"}}));

    // The fields: a point in a town that has towns inside shows the error.
    CRF_Town town;
    CRF_Obl region;
    // Both fields load the towns before binding, and all three rows are read through the same
    // bound result.
    town.LoadTowns(db.Connection());
    region.LoadTowns(db.Connection());
    CxResult result = db.Connection()->Execute(
        QStringLiteral("SELECT 1002 AS nTownID UNION ALL SELECT 1001 UNION ALL SELECT 2011"));
    town.Bind(&result);
    region.Bind(&result);
    // 1001 has a child, so the town field shows the error with -1 while its region still resolves
    // to 1000. 2011 is a leaf, but its region cannot be resolved.
    const QStringList expected = {"Низ|1002|Верх|1000", "Ошибка|-1|Верх|1000",
                                  "Звено 2011|2011|Ошибка|-1"};
    QStringList seen;
    while (result.FetchRow())
        seen << QStringLiteral("%1|%2|%3|%4")
                    .arg(town.GetDetValue())
                    .arg(town.GetGroupID())
                    .arg(region.GetGroupText())
                    .arg(region.GetGroupID());
    QCOMPARE(seen, expected);
}

void TestPeriodFields::ageGroups() {
    // Index 11 is "60 и старше", yet index 12 starts at 100. Age 99 still falls in 60 and older,
    // and 130 is "Возраст не определен".
    const CKeldaAgeGroups2 fixed;
    QCOMPARE(fixed.GetCount(), 13);
    QCOMPARE(fixed.GetAt(0).title, QStringLiteral("0-9"));
    QCOMPARE(fixed.GetAt(10).title, QStringLiteral("50-59"));
    QCOMPARE(fixed.GetAt(11).title, QStringLiteral("60 и старше"));
    QCOMPARE(fixed.GetAt(12).lower, 100L);
    QCOMPARE(fixed.GetGroupNameFromAge(99), QStringLiteral("60 и старше"));
    QCOMPARE(fixed.GetGroupNameFromAge(130), QStringLiteral("Возраст не определен"));
    // An item without a name is titled from its bounds.
    InstallConfig(QStringLiteral("<AGEGROUP><Item ID='0'/><Item ID='18' Name='Взрослые'/>"
                                 "</AGEGROUP>"));
    const CKeldaAgeGroups configured;
    QCOMPARE(configured.GetCount(), 2);
    QCOMPARE(configured.GetAt(0).title, QStringLiteral("0-17"));
    QCOMPARE(configured.GetGroupNameFromAge(40), QStringLiteral("Взрослые"));
}

void TestPeriodFields::ageAtPeriodEnd() {
    // Born 1995: 18 at the end of a period that runs into 2013, 17 at the end
    // of its first sub-period in 2012 (the field follows the run's end as
    // each query is built).
    CRF_AgeGroup field;
    CRepBaseData run(m_db->Connection(), QDate(2012, 6, 1), QDate(2013, 5, 31));
    // AddSelect is called on every query, so the field reads the run's end date afresh each time.
    // The field is unbound before the result goes out of scope.
    const auto group = [&] {
        CSimpleSelect select;
        field.AddSelect(select, &run);
        CxResult result = m_db->Connection()->Execute(QStringLiteral("SELECT 1995 AS nBirthYear"));
        field.Bind(&result);
        const bool fetched = result.FetchRow();
        const QString text = fetched ? field.GetGroupText() : QString();
        field.Bind(nullptr);
        return text;
    };
    // The period ends in 2013, so someone born in 1995 is 18 and falls in "18-29".
    QCOMPARE(group(), QStringLiteral("18-29"));
    // With the end moved to 2012-12-31, the age is 17 and the group becomes "0-17".
    run.To() = QDate(2012, 12, 31);
    QCOMPARE(group(), QStringLiteral("0-17"));
    // Drops the cache tables, as initTestCase does, so the next test starts without them.
    DropCacheTables(m_db->Connection());
}

void TestPeriodFields::clientCodeCut() {
    QString code = QStringLiteral("ABC0180M`12`7");
    // Without clipping the code comes back unchanged. With clipping it is cut at its last
    // backquote, and the argument itself is rewritten, as the next check shows.
    QCOMPARE(ClipClientCode(code, false), QStringLiteral("ABC0180M`12`7"));
    QCOMPARE(ClipClientCode(code, true), QStringLiteral("ABC0180M`12"));
    QCOMPARE(code, QStringLiteral("ABC0180M`12"));
    // A code whose only backquote is its first character is cut to an empty string.
    QString onlyQuote = QStringLiteral("`5");
    QCOMPARE(ClipClientCode(onlyQuote, true), QString());
    QString plain = QStringLiteral("ABC0180M");
    QCOMPARE(ClipClientCode(plain, true), QStringLiteral("ABC0180M"));

    // A run never reads the option itself (a query on the window's
    // connection): it answers what it was handed, however the option stands.
    g_pOption_RepParam->m_ClipClientCode.Set(1);
    auto run = Run2012();
    // The flag starts false even though the option is set to 1.
    QVERIFY(!run->ClipClientCodes());
    run->SetClipClientCodes(true);
    g_pOption_RepParam->m_ClipClientCode.Set(0);
    QVERIFY(run->ClipClientCodes());
}

void TestPeriodFields::stateOnDate() {
    // A yes/no mark kept as text reads as a number only when it is one; a
    // client whose only record comes after the date (client 3: a card made
    // after the visits) has that record's state; of two records of one day
    // (a database without the key that forbids them) the one entered last
    // holds.
    m_db->Exec(QStringLiteral("ALTER TABLE socialstatus DROP INDEX nClientID_dDate"));
    // Client 1 has 'x' as bNarcoDisp, which reads as 0. Client 3's only record is dated 2013. For
    // client 9, the expected 1|1 is that of ROWID 4, which is inserted before ROWID 3.
    m_db->Exec(QStringLiteral("INSERT INTO socialstatus (ROWID,nClientID,dDate,bRegPolice,"
                              "bNarcoDisp) VALUES (1,1,'2012-01-01','1','x'),(2,3,'2013-01-01','1',"
                              "'1'),(4,9,'2012-05-01','1','1'),(3,9,'2012-05-01','0','0')"));
    DropCacheTables(m_db->Connection());
    auto run = Run2012();
    // Returns the alias of the state snapshot for that date. The snapshot is built while the extra
    // rows are present.
    const QString state = run->PrepareSnapshotTables(QDate(2012, 12, 31));
    // Clearing the source rows before the query shows the result comes from the cached table
    // alone. Restoring the index leaves the shared schema as other tests expect it.
    m_db->Exec(QStringLiteral("DELETE FROM socialstatus"));
    m_db->Exec(QStringLiteral("ALTER TABLE socialstatus ADD UNIQUE INDEX nClientID_dDate "
                              "(nClientID,dDate)"));
    // SnapshotHolds gives the condition that selects each client's record valid on that date. Rows
    // joins columns with | and rows with ;, and client 7, which has no record, reads 0|0.
    QCOMPARE(m_db->Rows(QStringLiteral("SELECT nClientID,bRegPolice,bNarcoDisp,nClientType FROM "
                                       "_cache_dpclients0 AS ") +
                        state + QStringLiteral(" WHERE ") +
                        CRepBaseData::SnapshotHolds(state, QDate(2012, 12, 31)) +
                        QStringLiteral(" AND nClientID IN (1,3,7,9) ORDER BY nClientID")),
             QStringLiteral("1|1|0|1;3|1|1|2;7|0|0|0;9|1|1|2"));
    DropCacheTables(m_db->Connection());
}

// Runs the suite without a GUI application object.
QTEST_GUILESS_MAIN(TestPeriodFields)
#include "test_period_fields.moc"
