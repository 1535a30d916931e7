// The search of a list against the server: texts found without case and with
// Е and Ё alike, the user's quotes, backslashes, % and _ taken literally,
// number and date ranges, enumeration choices, and the list model paging
// through the found rows (under QAbstractItemModelTester).
#include "db/mysql_connection.h"
#include "framework/core/enums/enum2.h"
#include "framework/core/lists/sql_list_model.h"
#include "framework/core/lists/sql_search_filter.h"
#include "framework/core/table/cx_table.h"
#include "tests/support/schema_test_database.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {
// sTestSex adds nothing to sEnum2; it only gives CEnum2Tpl its item type.
struct sTestSex : sEnum2 {};
class TestSexes : public CEnum2Tpl<sTestSex> {
public:
    TestSexes() {
        // Codes 1 and 2 are the values stored in nSex and the values SetChoice is given.
        Add(1, QStringLiteral("Male"), QStringLiteral("Мужской"));
        Add(2, QStringLiteral("Female"), QStringLiteral("Женский"));
    }
};

class TestClients : public CxTable {
public:
    TestClients()
        : CxTable(QStringLiteral("clientdata"), QStringLiteral("Клиенты"),
                  QStringLiteral("Clients")) {
        // The flags give each field its role. KindOf reads them: FF_KEY and FF_INT fields search
        // as numbers, FF_FOLDERMARK and FF_PARENT fields are not searchable at all.
        m_ROWID = RegisterField(1, QStringLiteral("ROWID"), QStringLiteral("Код"), FF_INT | FF_KEY);
        m_cCode = RegisterField(2, QStringLiteral("cClientCode"), QStringLiteral("Код клиента"),
                                FF_TEXT | FF_NAME);
        m_dEnter =
            RegisterField(3, QStringLiteral("dEnterDate"), QStringLiteral("Дата ввода"), FF_DATE);
        // m_sexes is a member and is constructed before this body runs, so its address is valid
        // when the field is registered with it.
        m_nSex = RegisterField(4, QStringLiteral("nSex"), QStringLiteral("Пол"),
                               FF_TEXT | FF_ENUMTEXT, &m_sexes);
        m_nYear =
            RegisterField(5, QStringLiteral("nBirthYear"), QStringLiteral("Год рождения"), FF_INT);
        m_bIsFolder = RegisterField(6, QStringLiteral("bIsFolder"), QStringLiteral("Папка?"),
                                    FF_INT | FF_FOLDERMARK);
        m_nGroupID = RegisterField(7, QStringLiteral("nGroupID"), QStringLiteral("Папка"),
                                   FF_INT | FF_PARENT);
    }
    TestSexes m_sexes;
    CxField* m_ROWID;
    CxField* m_cCode;
    CxField* m_dEnter;
    CxField* m_nSex;
    CxField* m_nYear;
    CxField* m_bIsFolder;
    CxField* m_nGroupID;
};

// A criterion of a case: which field, and what the user gave.
struct Given {
    int field = 0; // 1 code, 2 date, 3 sex, 4 year
    // a holds the text, the choice code or the lower bound; b holds the upper bound, and is empty
    // for an open end.
    QString a, b;
};
} // namespace
// This lets a QTest column hold QList<Given>.
Q_DECLARE_METATYPE(QList<Given>)

class TestSQLSearchFilter : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;
    std::unique_ptr<TestClients> m_table;

    // Builds a fresh model for each call, with folders enabled on the code field, loads every page
    // and returns the keys sorted. Sorting makes the comparison independent of the list's own
    // order. A failed load returns one "error: …" item, which matches no expected list.
    QStringList Found(CxSQLSearchFilter& search, int pageSize) {
        CxSQLListModel model;
        QAbstractItemModelTester tester(&model);
        model.Begin(m_table.get(), QStringLiteral("Clients"));
        model.SetConnection(m_db->Connection());
        model.SetPageSize(pageSize);
        for (const CxField* f : {m_table->m_ROWID, m_table->m_cCode, m_table->m_dEnter,
                                 m_table->m_nSex, m_table->m_nYear})
            model.RegisterField(f);
        model.EnableFolders(m_table->m_cCode, m_table->m_bIsFolder, m_table->m_nGroupID);
        model.AddFilter(&search);
        if (!model.End())
            return {QStringLiteral("error: ") + model.LastError().text};
        while (model.canFetchMore())
            model.fetchMore();
        QStringList keys;
        for (int i = 0; i < model.rowCount(); ++i)
            keys << QString::number(model.RowKey(i));
        // Keys are sorted as strings ("1" < "10" < "20"), which is the order the expected strings
        // are written in.
        std::sort(keys.begin(), keys.end());
        return keys;
    }

private slots:
    void initTestCase() {
        m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("search"));
        m_table = std::make_unique<TestClients>();
        // Row 1 is a root folder and row 20 sits inside it (nGroupID=1). In the SQL, '' is an
        // escaped quote. Under MySQL's default escaping, the C++ "\\\\" reaches the server as two
        // backslashes and is stored as one.
        m_db->Exec(QStringLiteral(
            "INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,dEnterDate,nSex,"
            "nBirthYear) VALUES (1,'Папка',1,0,NULL,NULL,NULL),"
            "(10,'Ёлка',0,0,'2026-12-10',1,1990),(11,'ЕЛКА-2',0,0,'2026-12-11',2,1985),"
            "(12,'O''Brien',0,0,'2025-01-01',1,2000),(13,'C:\\\\temp',0,0,NULL,NULL,NULL),"
            "(14,'100% чисто',0,0,'2026-12-09',2,1990),(15,'a_b',0,0,NULL,NULL,NULL),"
            "(16,'aXb',0,0,NULL,NULL,NULL),(20,'Ёж в папке',0,1,'2026-12-10',1,1990)"));
    }
    void cleanupTestCase() {
        m_table.reset();
        m_db.reset();
    }

    void search_data() {
        QTest::addColumn<QList<Given>>("given");
        // A search looks into the folder too (row 20 is in folder 1) and
        // finds a folder only by its own name.
        QTest::addColumn<QString>("keys");
        // With no criteria, only the root level shows: folder 1 and rows 10–16, but not row 20.
        QTest::newRow("nothing") << QList<Given>{} << "1 10 11 12 13 14 15 16";
        QTest::newRow("Е finds Ё, without case") << QList<Given>{{1, "ел"}} << "10 11";
        QTest::newRow("Ё finds Е") << QList<Given>{{1, "ЁЛК"}} << "10 11";
        // "папк" finds row 20 inside folder 1, and finds the folder itself through its own name.
        QTest::newRow("folder and a row in it") << QList<Given>{{1, "папк"}} << "1 20";
        QTest::newRow("quote") << QList<Given>{{1, "o'b"}} << "12";
        QTest::newRow("backslash") << QList<Given>{{1, "C:\\te"}} << "13";
        QTest::newRow("lone backslash") << QList<Given>{{1, "\\"}} << "13";
        // A literal % matches only "100% чисто", not every row.
        QTest::newRow("percent is a percent") << QList<Given>{{1, "%"}} << "14";
        // The underscore is literal, so aXb is not found.
        QTest::newRow("underscore is an underscore") << QList<Given>{{1, "a_"}} << "15";
        // No row matches, and the COUNT check in search() confirms all nine rows are still in the
        // table.
        QTest::newRow("statement in a field")
            << QList<Given>{{1, "'; DROP TABLE clientdata; --"}} << "";
        QTest::newRow("blanks are no search")
            << QList<Given>{{1, "  "}} << "1 10 11 12 13 14 15 16";
        // Both bounds are inclusive: 1990 (rows 10, 14, 20) is inside, while 1985 and 2000 are
        // out. Rows with a NULL year never match.
        QTest::newRow("year from-to") << QList<Given>{{4, "1986", "1995"}} << "10 14 20";
        QTest::newRow("year from") << QList<Given>{{4, "1990", ""}} << "10 12 14 20";
        // "1989,5" is read with a decimal comma as 1989.5, which leaves only 1985 (row 11).
        QTest::newRow("year to") << QList<Given>{{4, "", "1989,5"}} << "11";
        // A bound that is not a number matches nothing.
        QTest::newRow("year no number") << QList<Given>{{4, "1990 OR 1=1", ""}} << "";
        QTest::newRow("date from-to")
            << QList<Given>{{2, "2026-12-10", "2026-12-11"}} << "10 11 20";
        // An empty string gives an invalid QDate, which here leaves that end of the range open.
        QTest::newRow("date to") << QList<Given>{{2, "", "2025-12-31"}} << "12";
        QTest::newRow("choice") << QList<Given>{{3, "2"}} << "11 14";
        // Criteria are joined with AND.
        QTest::newRow("all criteria hold") << QList<Given>{{1, "ел"}, {3, "1"}} << "10";
    }
    void search() {
        QFETCH(QList<Given>, given);
        QFETCH(QString, keys);
        CxSQLSearchFilter search;
        for (const Given& g : given) {
            switch (g.field) {
            case 1:
                search.SetText(m_table->m_cCode, g.a);
                break;
            case 2:
                search.SetDateRange(m_table->m_dEnter, QDate::fromString(g.a, Qt::ISODate),
                                    QDate::fromString(g.b, Qt::ISODate));
                break;
            case 3:
                search.SetChoice(m_table->m_nSex, g.a.toLongLong());
                break;
            case 4:
                search.SetNumberRange(m_table->m_nYear, g.a, g.b);
                break;
            }
        }
        // The found rows are the same whether read in pages of one or at once.
        const QStringList expected = keys.split(u' ', Qt::SkipEmptyParts);
        // Pages of one row must give the same set as a single page of 200 rows.
        QCOMPARE(Found(search, 1), expected);
        QCOMPARE(Found(search, 200), expected);
        QCOMPARE(m_db->Rows(QStringLiteral("SELECT COUNT(*) FROM clientdata")),
                 QStringLiteral("9"));
    }

    void kinds_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("kind");
        // field is an index into GetFields(), in the order the fields were registered: 0 is ROWID,
        // 5 is bIsFolder and 6 is nGroupID.
        QTest::newRow("key") << 0 << int(CxSQLSearchFilter::Kind::Number);
        QTest::newRow("text") << 1 << int(CxSQLSearchFilter::Kind::Text);
        QTest::newRow("date") << 2 << int(CxSQLSearchFilter::Kind::Date);
        QTest::newRow("enumeration text") << 3 << int(CxSQLSearchFilter::Kind::Choice);
        QTest::newRow("folder mark") << 5 << int(CxSQLSearchFilter::Kind::None);
        QTest::newRow("parent") << 6 << int(CxSQLSearchFilter::Kind::None);
    }
    void kinds() {
        QFETCH(int, field);
        QFETCH(int, kind);
        // KindOf classifies a field on its own, without a filter instance.
        QCOMPARE(int(CxSQLSearchFilter::KindOf(m_table->GetFields().at(field))), kind);
    }
};

QTEST_GUILESS_MAIN(TestSQLSearchFilter)
#include "test_sql_search_filter.moc"
