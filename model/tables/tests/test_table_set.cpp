// The whole table set over a version-486 database: every descriptor against
// the schema, its list and record queries, the joined texts, the directory
// views, the sub-tables and links, and the material-group table.
#include "model/tables/material_groups_script.h"
#include "model/tables/table_set.h"
#include "table_fixture.h"

#include "framework/core/table/cx_database.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/temp_tables/sql_win_app_ext.h"
#include "model/config/configuration.h"
#include "model/enums/enums.h"

#include <QHash>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <iterator>
#include <memory>

namespace {
// The personal columns: they stay in this installation and never go out in an
// exchange package, whatever else of their tables does.
const char* const kPersonalFields[] = {
    "CxTable_ClientData.cSurname",        "CxTable_ClientData.cName",
    "CxTable_ClientData.cPatname",        "CxTable_ClientDataChanges.cComment",
    "CxTable_ClientDataChanges.cAddress",
};

// The kind of server column a field's type flag reads.
QString TypeOfFlags(quint32 flags) {
    // Masks everything but the type bits; a type flag with no case here yields an empty string, so
    // such a field fails the type check.
    switch (flags & FF_TYPEMASK) {
    case FF_TEXT:
        return QStringLiteral("text");
    case FF_INT:
        return QStringLiteral("integer");
    case FF_REAL:
        return QStringLiteral("number");
    case FF_DATE:
        return QStringLiteral("date");
    default:
        return QString();
    }
}

QString TypeOfColumn(const QString& dataType) {
    // Server type names fold into the four kinds the flags use; the lookup ignores case, and an
    // unknown type such as 'blob' comes back unchanged, so it matches no flag.
    static const QHash<QString, QString> kinds = {
        {"char", "text"},       {"varchar", "text"},     {"tinytext", "text"},
        {"text", "text"},       {"mediumtext", "text"},  {"longtext", "text"},
        {"tinyint", "integer"}, {"smallint", "integer"}, {"mediumint", "integer"},
        {"int", "integer"},     {"bigint", "integer"},   {"decimal", "number"},
        {"float", "number"},    {"double", "number"},    {"date", "date"},
        {"datetime", "date"},   {"timestamp", "date"},
    };
    return kinds.value(dataType.toLower(), dataType);
}

// Every descriptor: its table, caption, filter, the address of its records
// and the fixture's rows its list shows.
struct Queried {
    const char* cls;
    const char* sqlTable;
    const char* caption;
    // Compared as text, so '{TABLE}.nDirType=1' must match the descriptor's filter exactly.
    const char* filter;
    // A record address pattern with two %d slots, or empty where the descriptor gives none.
    const char* address;
    // The number of fixture rows the list query must return; for a dir view it counts folders too,
    // as with worker rows 2, 3 and 4.
    int rows;
};

// One row per descriptor, 24 in all; buildsTheSet fails when a descriptor lacks its row here or a
// row names no descriptor.
const Queried kQueried[] = {
    {"CxTable_ClientData", "clientdata", "Клиенты", "", "opendoc:CJClients:%d:%d", 3},
    {"CxTable_ClientDataChanges", "clientdatachanges", "Клиенты. Последние данные", "", "", 2},
    {"CxTable_RiskBehavior", "riskbehavior", "Рискованное поведение", "", "", 1},
    {"CxTable_DrugUseData", "drugusedata", "Информация о употреблении наркотиков", "", "", 1},
    {"CxTable_SocialStatus", "socialstatus", "Социальный статус", "", "", 1},
    {"CxTable_HealthStatus", "healthstatus", "Состояние здоровья", "", "", 1},
    {"CxTable_TrainingList", "traininglist", "Тренинги", "", "", 2},
    {"CxTable_TrainingsSubData", "trainingssubdata", "Клиенты тренингов", "", "", 1},
    {"CxTable_DailyReport", "dailyreport", "Ежедневный отчет", "", "", 2},
    {"CxTable_DailyVisitsSubHDR", "dailyvisitssubhdr", "Внутрення дополнительная таблица", "", "",
     2},
    {"CxTable_DailyRedirects", "dailyredirects", "Консультации и перенаправления клиентов", "", "",
     1},
    {"CxTable_DailyVisits", "dailyvisits", "Визиты клиентов", "", "", 4},
    {"CxTable_Dir", "dir", "Справочники", "", "", 13},
    {"CxTable_WorkPlace", "dir", "Пункты предоставления услуг", "{TABLE}.nDirType=1",
     "opendoc:CJDirectories:CJDirectoriesTab_Posh:%d:%d", 1},
    {"CxTable_Materials", "dir", "Раздаточные материалы", "{TABLE}.nDirType=3",
     "opendoc:CJDirectories:CJDirectoriesTab_Mat:%d:%d", 3},
    {"CxTable_Workers", "dir", "Социальные работники", "{TABLE}.nDirType=2",
     "opendoc:CJDirectories:CJDirectoriesTab_Soc:%d:%d", 3},
    {"CxTable_DrugList", "dir", "Наркотические вещества", "{TABLE}.nDirType=4",
     "opendoc:CJDirectories:CJDirectoriesTab_Drug:%d:%d", 1},
    {"CxTable_Trainings", "dir", "Типы (тренинги, занятия)", "{TABLE}.nDirType=7",
     "opendoc:CJDirectories:CJDirectoriesTab_Training:%d:%d", 1},
    {"CxTable_MatGroups", "dir", "Группы материалов", "{TABLE}.nDirType=10",
     "opendoc:CJDirectories:CJDirectoriesTab_MatGroup:%d:%d", 1},
    {"CxTable_MatPack", "dir", "Пакет материалов и услуг", "{TABLE}.nDirType=11",
     "opendoc:CJDirectories:CJDirectoriesTab_MatPack:%d:%d", 1},
    {"CxTable_Donors", "dir", "Источники финансирования", "{TABLE}.nDirType=12",
     "opendoc:CJDirectories:CJDirectoriesTab_Donors:%d:%d", 1},
    {"CxTable_StrToID", "strtoid", "Преобразование строк в число", "", "", 1},
    {"CxTable_Towns", "towns", "Города", "", "", 2},
    {"CxTable_OrgInf", "orginf", "Ифн. об организации", "", "", 2},
};

// Finds a descriptor by 'CxTable_' plus its name; before the set is built, or for an unknown
// class, the result is null.
CxTable* TableByClass(const QString& cls) {
    for (CxTable* t : KeldaTables())
        if (QStringLiteral("CxTable_") + t->GetName() == cls)
            return t;
    return nullptr;
}

// The configuration in use while the set is built: a few list items, a text
// with a quote and a backslash, an empty list, material groups.
const char kConfiguration[] =
    "<CONFIGURATION><LANGUAGE>\n"
    "<PRJLIST><Item ID='1' Title='Проект «Альфа»'/></PRJLIST>\n"
    "<WORKERTYPE><Item ID='1' Title='Аутрич'/></WORKERTYPE>\n"
    "<SPECIALITY><Item ID='1' Title='Врач'/></SPECIALITY>\n"
    "<DONORS><Item ID='1' Title=\"Фонд O'Hara \\\"/></DONORS>\n"
    "<PARTICIPANTPROGRAM><Item ID='2' Title='Метадон'/></PARTICIPANTPROGRAM>\n"
    "<DIRECTIONANDCONSULTING></DIRECTIONANDCONSULTING>\n"
    "<MATGROUPS><Item ID='1' Title='Шприцы'/><Item ID='2' Title='Консультации'/>\n"
    "<Item ID='65537' Title='Шприц' Group='1'/><Item ID='458753' Title='Консультация' Group='2'/>\n"
    "</MATGROUPS></LANGUAGE></CONFIGURATION>\n";

// Parses the given configuration text and installs it; a document that does not parse fails the
// running test.
void UseConfiguration(const char* document) {
    auto* config = new xKDConfiguration;
    QVERIFY(config->ParseConfig(QString::fromUtf8(document), QStringLiteral("test")));
    CTarvikApp::SetConfig(config);
    // Descriptors keep the lists of the configuration they were built with.
    if (!KeldaTables().isEmpty())
        g_SelfTablesKelda.Init(0);
}

// Collects one column over all rows, starting from the first: FetchRow(0) moves to the first row,
// and FetchRow() moves on and returns false after the last, as the other tests use them.
QStringList Column(CxResult& r, const QString& name) {
    QStringList values;
    r.FetchRow(0);
    do
        values << r.SFieldValue(name);
    while (r.FetchRow());
    return values;
}
} // namespace

// QtTest runs private slots in their declared order, and these tests depend on it.
// registerOnlyCreatesNothing needs the set still unbuilt, buildsTheSet builds it for every later
// test, and materialGroupTable swaps the configuration and so rebuilds the set.
class TestTableSet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void registerOnlyCreatesNothing();
    void buildsTheSet();
    void descriptorsMatchTheSchema_data();
    void descriptorsMatchTheSchema();
    void queriesRun_data();
    void queriesRun();
    void joinsResolve();
    void viewsSeeOnlyTheirKind_data();
    void viewsSeeOnlyTheirKind();
    void subTablesAndLinks();
    void rebuildReplacesTheSet();
    void materialGroupScript();
    void materialGroupTable();
    void cleanupTestCase();

private:
    // Made and filled once for the whole class in initTestCase.
    std::unique_ptr<SchemaTestDatabase> m_db;
    // An invalid result is logged with its SQL and the server's error but still returned, so each
    // caller checks isValid itself or fails on the missing rows.
    CxResult Run(const QString& sql) {
        CxResult r = m_db->Connection()->Execute(sql);
        if (!r.isValid())
            qWarning().noquote() << sql << m_db->Connection()->GetSqlErrorString();
        return r;
    }
};

// The configuration goes in last; as no descriptor exists yet, UseConfiguration builds nothing
// here.
void TestTableSet::initTestCase() {
    m_db = std::make_unique<SchemaTestDatabase>("tables");
    FillDescribedTables(*m_db);
    UseConfiguration(kConfiguration);
}

void TestTableSet::cleanupTestCase() {
    g_pBaseSQLConnection.reset();
    m_db.reset();
    CTarvikApp::SetConfig(nullptr);
    g_SelfTablesKelda.Init(0); // no descriptor keeps a list of the configuration gone
}

// Registering must list the set object under SELFREG_TABLES while every holder stays null, as the
// registerOnly branch of Init does.
void TestTableSet::registerOnlyCreatesNothing() {
    CSelfRegisterObject::RegisterAll();
    QVERIFY(CGlobalRegisterObject::Objects(SELFREG_TABLES).contains(&g_SelfTablesKelda));
    QVERIFY(KeldaTables().isEmpty());
    QVERIFY(!g_pDailyReportTable.GetPtr());
}

void TestTableSet::buildsTheSet() {
    QVERIFY(InitTables());
    // One descriptor per name and per set of rows; every one is queried below.
    QSet<QString> names, views;
    for (const CxTable* t : KeldaTables()) {
        const QString name = QStringLiteral("CxTable_") + t->GetName();
        // A view is the SQL table plus its filter, such as 'dir {TABLE}.nDirType=3' for the
        // materials, so two descriptors may share dir only if their filters differ.
        const QString view = t->GetSQLTable() + u' ' + t->GetFilter();
        QVERIFY2(!names.contains(name), qPrintable(name));
        QVERIFY2(!views.contains(view), qPrintable(view));
        names << name;
        views << view;
    }
    QSet<QString> queried;
    for (const Queried& q : kQueried)
        queried << QString::fromLatin1(q.cls);
    // Every built descriptor needs a kQueried row and every row a descriptor, so adding a
    // descriptor means adding its row.
    QCOMPARE(names, queried);
}

void TestTableSet::descriptorsMatchTheSchema_data() {
    QTest::addColumn<QString>("cls");
    for (const Queried& q : kQueried)
        QTest::newRow(q.cls) << QString::fromLatin1(q.cls);
}

// Every field reads a column the server has, in the type its flags say, once;
// the key is the table's primary key; a code has what turns it into text; only
// the personal columns stay out of the exchange.
void TestTableSet::descriptorsMatchTheSchema() {
    QFETCH(QString, cls);
    CxTable* table = TableByClass(cls);
    QVERIFY(table);
    // Reads the server's own column list for the descriptor's table in the current database.
    CxResult r = Run(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_KEY, "
                                    "CHARACTER_MAXIMUM_LENGTH FROM "
                                    "information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                                    "AND TABLE_NAME='%1'")
                         .arg(table->GetSQLTable()));
    QHash<QString, QString> types;
    QStringList primary;
    while (r.FetchRow()) {
        const QString column = r.SFieldValue("COLUMN_NAME").toLower();
        // The schema keeps a few yes/no flags as one character, '0' or '1'.
        const bool digit = r.SFieldValue("DATA_TYPE") == QLatin1String("char") &&
                           r.LFieldValue("CHARACTER_MAXIMUM_LENGTH") == 1;
        types.insert(column,
                     digit ? QStringLiteral("integer") : TypeOfColumn(r.SFieldValue("DATA_TYPE")));
        if (r.SFieldValue("COLUMN_KEY") == QLatin1String("PRI"))
            primary << column;
    }
    // An empty map means the server has no such table; this catches it before every field fails
    // one by one.
    QVERIFY2(!types.isEmpty(), qPrintable(table->GetSQLTable()));

    const QList<CxField*>& fields = table->GetFields();
    QSet<QString> results;
    // Result names must differ even where two fields read one column, as the code and text fields
    // of an enumeration or lookup do.
    for (const CxField* f : fields) {
        const QString where = cls + u'.' + f->GetColumn();
        QVERIFY2(!results.contains(f->GetResultName()), qPrintable(where));
        results << f->GetResultName();
        QVERIFY2(!f->GetCaption().trimmed().isEmpty(), qPrintable(where));
        // Only plain columns are looked up in the schema; their flag's kind is compared with the
        // server's.
        if (f->IsPlainColumn()) {
            const QString column = f->GetColumn().toLower();
            QVERIFY2(types.contains(column), qPrintable(where));
            // An enumeration's text reads a code column.
            if (!f->Is(FF_ENUMTEXT))
                QVERIFY2(types.value(column) == TypeOfFlags(f->GetFlags()),
                         qPrintable(where + u' ' + types.value(column)));
        }
        // A field is personal when its 'class.column' is listed in kPersonalFields; exactly those
        // must lack ATTR_SHARED, which AddPersonal leaves off.
        const bool personal = std::find(std::begin(kPersonalFields), std::end(kPersonalFields),
                                        where) != std::end(kPersonalFields);
        QVERIFY2(f->HasAttribute(ATTR_SHARED) != personal, qPrintable(where));
        QVERIFY(f->HasAttribute(ATTR_BASE));
        if (f->Is(FF_LOOKUP))
            QVERIFY2(f->GetLookupTable(), qPrintable(where));
        if (f->GetFlags() & (FF_ENUM | FF_ENUMTEXT))
            QVERIFY2(f->GetEnum(), qPrintable(where));
    }
    // The server's primary key must be the key column alone; a descriptor without a key field
    // skips this check.
    if (const CxField* key = table->GetKeyField()) {
        QVERIFY(key->IsPlainColumn());
        QCOMPARE(primary, QStringList{key->GetColumn().toLower()});
    }
    // A table with folders: the folder-name column is marked, the pair ends it.
    if (table->HasFolders()) {
        QVERIFY(table->GetFolderNameField());
        QVERIFY(fields.last()->Is(FF_PARENT));
        // AddFolders adds the {FOLDER} join field and then the parent field, so it must be the
        // last registrar call of an Init.
        QCOMPARE(fields[fields.size() - 2]->GetColumn().left(9), QString("{FOLDER}."));
    }
}

void TestTableSet::queriesRun_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("sqlTable");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("rows");
    for (const Queried& q : kQueried)
        QTest::newRow(q.cls) << QString::fromLatin1(q.cls) << QString::fromLatin1(q.sqlTable)
                             << QString::fromUtf8(q.caption) << QString::fromLatin1(q.filter)
                             << QString::fromLatin1(q.address) << q.rows;
}

void TestTableSet::queriesRun() {
    QFETCH(QString, cls);
    QFETCH(QString, sqlTable);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    QFETCH(QString, address);
    QFETCH(int, rows);
    CxTable* table = TableByClass(cls);
    QVERIFY(table);
    QCOMPARE(table->GetSQLTable(), sqlTable);
    QCOMPARE(table->GetCaption(), caption);
    QCOMPARE(table->GetFilter(), filter);
    QCOMPARE(table->GetRecordAddress(), address);
    // Every descriptor made through Create is shared; the towns descriptor, attached directly, is
    // not.
    QCOMPARE(table->HasAttribute(ATTR_SHARED), cls != "CxTable_Towns");
    QCOMPARE(table->HasAttribute(ATTR_CLIENTS), cls == "CxTable_ClientData");
    QCOMPARE(table->IsFilledFromConfig(), cls == "CxTable_Towns" ? 1 : 0);

    // List columns must come back in field order, each under its field's result name.
    CxResult list = Run(table->BuildListSelect());
    QVERIFY(list.isValid());
    QCOMPARE(list.RowsCount(), qint64(rows));
    QCOMPARE(list.FieldsCount(), int(table->GetFields().size()));
    for (int i = 0; i < list.FieldsCount(); ++i)
        QCOMPARE(list.FieldName(i), table->GetFields()[i]->GetResultName());

    // One record: by key, or by the first column for the tables without one.
    list.FetchRow(0);
    CxResult record;
    if (const CxField* key = table->GetKeyField()) {
        // The key value comes from the first list row, so the record fetched is one the list just
        // returned.
        record = Run(table->BuildRecordSelect(qint64(list.LFieldValue(key->GetResultName()))));
    } else {
        const CxField* first = table->GetFields().first();
        // With first column c and first-row value v, the condition reads '{TABLE}.c=v'.
        record = Run(table->BuildRecordSelect(
            QStringLiteral("{TABLE}.%1=%2").arg(first->GetColumn()).arg(list.LFieldValue(0))));
    }
    QVERIFY(record.isValid());
    // At least one row, since a condition on a non-key column may match several.
    QVERIFY(record.RowsCount() >= 1);
    QCOMPARE(record.FieldsCount(), list.FieldsCount());
}

// Report 2 has workers 3 and 4, work place dir 1, organisation 0, folder report 1 and project 1
// from the configuration's project list.
void TestTableSet::joinsResolve() {
    CxResult r = Run(g_pDailyReportTable->BuildRecordSelect(2));
    QVERIFY(r.FetchRow());
    QCOMPARE(r.SFieldValue("WORKER1_cString"), QString("Работник А"));
    QCOMPARE(r.SFieldValue("WORKER2_cString"), QString("Работник Б"));
    // Worker id -1 matches no dir row, so the left join yields NULL.
    QVERIFY(r.IsNull(r.FieldPos("WORKER3_cString")));
    QCOMPARE(r.SFieldValue("WORKPLACE_cString"), QString("Пункт"));
    QCOMPARE(r.SFieldValue("RGCODE_cOrgID"), QString("OWN")); // organisation 0 is the own one
    QCOMPARE(r.SFieldValue("FOLDER_cComment"), QString("Папка отчетов"));
    QCOMPARE(r.SFieldValue("nProject_text"), QString("Проект «Альфа»"));

    // Workers and service point through the report's alias; the cell column.
    r = Run(g_pDailyVisitsTable->BuildListSelect(-1, "{TABLE}.ROWID<=4"));
    QHash<long, QStringList> cells;
    while (r.FetchRow())
        cells[r.LFieldValue("ROWID")] = {
            r.SFieldValue("MATERIAL_cString"), r.SFieldValue("x18455"),
            r.SFieldValue("REPORT_dDate"),     r.SFieldValue("WORKER1_cString"),
            r.SFieldValue("WORKER2_cString"),  r.SFieldValue("WORKPLACE_cString"),
            r.SFieldValue("REPORT_cComment")};
    QCOMPARE(cells[1], QStringList({"Шприц", "5", "2021-03-04", "Работник А", "Работник Б", "Пункт",
                                    "Отчет"}));
    QCOMPARE(cells[2].at(1), QString("1")); // a service counts once
    QCOMPARE(cells[4].at(1), QString("0")); // an empty cell
    QString flags;
    // GetValueText must succeed for item 5 before its text can be compared.
    QVERIFY(g_pConsAndDir.Get()->GetValueText(5, flags));
    QCOMPARE(cells[3].at(1), flags); // a consultation shows its flags, not the count
    QCOMPARE(g_pDailyVisitsTable->GetJoins().size(), 7); // MATERIAL once, CLIENT, REPORT, ...

    // Client 2 has two history rows; the joined CLIEXT values come from the 2021 one, whose
    // nClientType is 1, not from the older one with 2.
    r = Run(g_pClientDataTable->BuildRecordSelect(2));
    QVERIFY(r.FetchRow());
    QCOMPARE(r.LFieldValue("CLIEXT_nClientType"), 1L); // the newest history row
    QCOMPARE(r.SFieldValue("CLIEXT_nClientType_text"), g_pClientGroup.Get()->IDToString(1));
    QCOMPARE(r.SFieldValue("nSex_text"), g_pSex.Get()->IDToString(1));
    QCOMPARE(r.SFieldValue("SOCRAB_cString"), QString("Работник А"));
    QCOMPARE(r.SFieldValue("FOLDER_cClientCode"), QString("Папка клиентов"));
    // Client 3 has no history rows at all and belongs to organisation 7.
    r = Run(g_pClientDataTable->BuildRecordSelect(3));
    QVERIFY(r.FetchRow());
    QVERIFY(r.IsNull(r.FieldPos("CLIEXT_nClientType"))); // no newest row
    QCOMPARE(r.SFieldValue("RGCODE_cOrgName"), QString("Чужая"));

    // Work place 1 names town 2, whose full name this reads.
    r = Run(g_pWorkPlaceTable->BuildRecordSelect(1));
    QVERIFY(r.FetchRow());
    QCOMPARE(r.SFieldValue("TOWN_cFullName"), QString("Город, Область"));
    // Worker 3 sits in folder dir 2 and has service dir 5; config group 1 and speciality 1 come
    // from the configuration's worker-type and speciality lists.
    r = Run(g_pWorkersTable->BuildRecordSelect(3));
    QVERIFY(r.FetchRow());
    QCOMPARE(r.SFieldValue("SERVICE_cString"), QString("Консультация"));
    QCOMPARE(r.SFieldValue("FOLDER_cString"), QString("Папка работников"));
    QCOMPARE(r.SFieldValue("nConfigGroup_text"), QString("Аутрич"));
    QCOMPARE(r.SFieldValue("nSpeciality_text"), QString("Врач"));
    // Donor 12's group 1 resolves to a title that holds a single quote and ends in a backslash,
    // and it must come back unchanged.
    r = Run(g_pDonorsTable->BuildRecordSelect(12));
    QVERIFY(r.FetchRow());
    QCOMPARE(r.SFieldValue("nConfigGroup_text"), QString("Фонд O'Hara \\"));

    // Training 2 has topic dir 10 and donor dir 12.
    r = Run(g_pTrainingListTable->BuildRecordSelect(2));
    QVERIFY(r.FetchRow());
    QCOMPARE(r.SFieldValue("TRAININGS_cString"), QString("Тренинг"));
    QCOMPARE(r.SFieldValue("DONORS_cString"), QString("Донор"));
    QCOMPARE(r.DFieldValue("x20632"), 1.5); // 12 hours

    // The single participant row joins training 2 and client 2.
    r = Run(g_pTrainingsSubDataTable->BuildListSelect());
    QVERIFY(r.FetchRow());
    QCOMPARE(r.SFieldValue("TRAINING_cName"), QString("Занятие"));
    QCOMPARE(r.SFieldValue("CLIENTDATA_cClientCode"), QString("АБВ0190Ч"));

    // The drug-use row names drug dir 8 and donor dir 12.
    r = Run(g_pDrugUseDataTable->BuildListSelect());
    QVERIFY(r.FetchRow());
    QCOMPARE(r.SFieldValue("BASICDRUG_cString"), QString("Героин"));
    QCOMPARE(r.SFieldValue("DONORS_cString"), QString("Донор"));

    // Dir 7 stores nType 262145; x18110 must return 262144 with a non-empty list text, while
    // nType_text reads the stored value.
    r = Run(g_pMaterialsTable->BuildRecordSelect(7));
    QVERIFY(r.FetchRow());
    QCOMPARE(r.LFieldValue("x18110"), 262144L); // the kind without its subtype
    QCOMPARE(r.SFieldValue("x18110_text"), g_pMaterialType.Get()->IDToString(262144));
    QVERIFY(!r.SFieldValue("x18110_text").isEmpty());
    QCOMPARE(r.SFieldValue("nType_text"), g_pMaterialType.Get()->IDToString(262145));
    QCOMPARE(r.SFieldValue("nConfigGroup_text"), QString()); // an empty list
    // The redirect row has material 5 and report 2.
    r = Run(g_pDailyRedirectsTable->BuildListSelect());
    QVERIFY(r.FetchRow());
    QCOMPARE(r.SFieldValue("MATERIAL_cString"), QString("Консультация"));
    QCOMPARE(r.SFieldValue("REPORT_dDate"), QString("2021-03-04"));
    // The strtoid row belongs to organisation 7.
    r = Run(g_pStrToIDTable->BuildListSelect());
    QVERIFY(r.FetchRow());
    QCOMPARE(r.SFieldValue("RGCODE_cOrgID"), QString("ORG7"));
}

// The expected ROWIDs follow from nDirType in the fixture: row 9 has kind 5, which no filtered
// view takes, so only the whole Dir table lists it.
void TestTableSet::viewsSeeOnlyTheirKind_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QStringList>("rowids");
    QTest::newRow("Dir") << "CxTable_Dir" << QStringList{"1", "2", "3",  "4",  "5",  "6", "7",
                                                         "8", "9", "10", "11", "12", "13"};
    QTest::newRow("WorkPlace") << "CxTable_WorkPlace" << QStringList{"1"};
    QTest::newRow("Workers") << "CxTable_Workers" << QStringList{"2", "3", "4"};
    QTest::newRow("Materials") << "CxTable_Materials" << QStringList{"5", "6", "7"};
    QTest::newRow("DrugList") << "CxTable_DrugList" << QStringList{"8"};
    QTest::newRow("Trainings") << "CxTable_Trainings" << QStringList{"10"};
    QTest::newRow("MatGroups") << "CxTable_MatGroups" << QStringList{"11"};
    QTest::newRow("MatPack") << "CxTable_MatPack" << QStringList{"13"};
    QTest::newRow("Donors") << "CxTable_Donors" << QStringList{"12"};
}

void TestTableSet::viewsSeeOnlyTheirKind() {
    QFETCH(QString, cls);
    QFETCH(QStringList, rowids);
    CxTable* table = TableByClass(cls);
    CxSelectOptions options;
    options.orderBy = "{TABLE}.ROWID";
    // Ordering by ROWID makes the collected column comparable to the expected list.
    CxResult r = Run(table->BuildSelect(options));
    QVERIFY(r.isValid());
    QCOMPARE(Column(r, "ROWID"), rowids);
    // The folder tree of a kind holds its own folders only.
    r = Run(table->BuildListSelect(0, "{TABLE}.bIsFolder=1"));
    // The fixture's only dir folder is worker folder 2, so only Workers and the whole Dir table
    // find one.
    QCOMPARE(r.RowsCount(), qint64(cls == "CxTable_Workers" || cls == "CxTable_Dir" ? 1 : 0));
}

// Nine sub-tables: four history tables registered twice each, then health status at index 8.
void TestTableSet::subTablesAndLinks() {
    const QList<CxSubTable>& subs = g_pClientDataTable->GetSubTables();
    QCOMPARE(subs.size(), 9);
    QCOMPARE(subs[0].table, static_cast<CxTable*>(g_pClientDataChangesTable));
    QCOMPARE(subs[0].link, QString("{MAINTABLE}.ROWID={TABLE}.nLastLinkID"));
    QCOMPARE(subs[1].link, QString("{MAINTABLE}.ROWID={TABLE}.nClientID"));
    QCOMPARE(subs[8].table, static_cast<CxTable*>(g_pHealthStatusTable));
    // The newest history row, then every history row of client 2.
    CxResult r = Run(g_pClientDataTable->BuildSubTableSelect(0, 2));
    // Index 0 links by nLastLinkID, which only the newest row of client 2 carries; index 1 links
    // by nClientID and finds both rows.
    QCOMPARE(r.RowsCount(), 1);
    r = Run(g_pClientDataTable->BuildSubTableSelect(1, 2));
    QCOMPARE(r.RowsCount(), 2);
    // Client 3 has no rows in any sub-table, yet every sub-table query must still be valid SQL.
    for (int i = 0; i < subs.size(); ++i)
        QVERIFY(Run(g_pClientDataTable->BuildSubTableSelect(i, 3)).isValid());
    // A training's participants belong to the training.
    const QList<CxSubTable>& training = g_pTrainingListTable->GetSubTables();
    QCOMPARE(training.size(), 1);
    QCOMPARE(training[0].table, static_cast<CxTable*>(g_pTrainingsSubDataTable));
    QCOMPARE(training[0].link, QString("{MAINTABLE}.ROWID={TABLE}.nTrainingID"));

    // 31 links between tables and the twelve folder links.
    const QList<CxLink>& links = g_pDatabase->GetLinks();
    QCOMPARE(links.size(), 43);
    int folderLinks = 0;
    // A folder link joins a table's key to its own nGroupID, so master and detail share one table.
    for (const CxLink& l : links) {
        QVERIFY(l.master && l.detail);
        QVERIFY(l.master->Is(FF_KEY));
        if (l.master->GetTable() == l.detail->GetTable()) {
            ++folderLinks;
            QVERIFY(l.detail->Is(FF_PARENT));
        }
    }
    QCOMPARE(folderLinks, 12);
    // Folder links are added during Init, before the 31 Link calls, so index 42 holds the last of
    // those calls, the link from the organisation table to strtoid.
    QCOMPARE(links[30 + folderLinks].detail->GetTable(), static_cast<CxTable*>(g_pStrToIDTable));
}

// Building again must leave exactly one set: 24 descriptors and 43 links, with every link and
// lookup naming descriptors the holders now hold.
void TestTableSet::rebuildReplacesTheSet() {
    g_SelfTablesKelda.Init(0);
    QCOMPARE(KeldaTables().size(), 24);
    const QList<CxTable*> tables = KeldaTables();
    QCOMPARE(g_pDatabase->GetLinks().size(), 43);
    for (const CxLink& l : g_pDatabase->GetLinks())
        QVERIFY(tables.contains(l.master->GetTable()) && tables.contains(l.detail->GetTable()));
    // The lookups name the current descriptors.
    QCOMPARE(g_pDailyReportTable->FindField("nWorker1")->GetLookupTable(),
             static_cast<CxTable*>(g_pWorkersTable));
}

// Each pair is an id and a group, and group 0 marks a group itself. Each mapped id becomes one IF
// in a nested chain with -1 as the fallback, and the script joins a create statement and a unique
// index with a newline.
void TestTableSet::materialGroupScript() {
    QCOMPARE(MaterialGroupsScript({{1, 0}, {2, 0}, {65537, 1}, {131073, 2}}),
             QString("$$$!CREATE TEMPORARY TABLE $$$ AS SELECT 0 AS bServ, ROWID,"
                     "IF(dir.nType=65537,1,IF(dir.nType=131073,2,-1)) AS nMatGroup FROM dir WHERE "
                     "((dir.nType=65537) OR (dir.nType=131073)) AND dir.nDirType=3 @\n"
                     "!CREATE UNIQUE INDEX i_$$$ ON $$$ (ROWID)"));
    // Without a pair whose group is nonzero there is nothing to map, so the script is empty.
    QVERIFY(MaterialGroupsScript({{1, 0}, {65537, 0}}).isEmpty());
    QVERIFY(MaterialGroupsScript({}).isEmpty());
}

void TestTableSet::materialGroupTable() {
    // Only group entries: nothing maps a material.
    UseConfiguration("<CONFIGURATION><LANGUAGE><MATGROUPS><Item ID='1' Title='A'/>"
                     "<Item ID='65537' Title='B'/></MATGROUPS></LANGUAGE></CONFIGURATION>");
    QVERIFY(BuildMaterialGroupsScript(m_db->Connection()).isEmpty());
    QVERIFY(CSQLWinAppExt::GetSQLAppExt()->GetTemporaryTables().isEmpty());
    UseConfiguration(kConfiguration);

    // A material of another kind (dir 9 has nDirType 5) never enters, nor a
    // material whose type has no item.
    m_db->Exec("UPDATE dir SET nType=65537 WHERE ROWID=9");
    // With the full configuration, dir 6 (type 65537) maps to group 1 and dir 5 (type 458753) to
    // group 2, while dir 7's type has no item.
    const QString name = BuildMaterialGroupsScript(m_db->Connection());
    QVERIFY(!name.isEmpty());
    CxResult r = Run("SELECT bServ, ROWID, nMatGroup FROM " + name + " ORDER BY ROWID");
    QStringList rows;
    while (r.FetchRow())
        rows
            << QStringLiteral("%1,%2,%3").arg(r.SFieldValue(0), r.SFieldValue(1), r.SFieldValue(2));
    // bServ is 0 in every row, as the script selects it as a constant.
    QCOMPARE(rows, QStringList({"0,5,2", "0,6,1"}));
    // Drops the temporary tables registered by the build above.
    CSQLWinAppExt::GetSQLAppExt()->RemoveTemporaryTables(m_db->Connection());
}

QTEST_GUILESS_MAIN(TestTableSet)
#include "test_table_set.moc"
