/*
 * Checks on a real database that the SQL an enumeration builds for a code column gives the same
 * texts as the enumeration does: the set bits' texts joined by ", " for a bit set, and the item's
 * text or the given default for a single value. A second test calls GetSQL and IDToString from
 * four threads at once and then compares each thread's answers with calls made from the test
 * thread.
 */
#include "model/enums/enums.h"
#include "tests/support/test_database.h"

#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

// The SQL that turns stored codes into texts, run by the server.
class TestEnumSql : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

private slots:
    // One database serves the whole class; it is made before the first test and dropped after the
    // last.
    void initTestCase() { db = std::make_unique<TestDatabase>(QStringLiteral("enumsql")); }
    void cleanupTestCase() { db.reset(); }

    void codesBecomeTexts_data() {
        QTest::addColumn<bool>("bitSet");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("bit set")
            << true << 5 << "Учет по коду, Направлен на консультацию/ тестирование/ лечение";
        QTest::newRow("bit set, nothing set") << true << 0 << "";
        QTest::newRow("single value") << false << 2 << "для работников";
        // 77 has no item, so the default comes back unchanged, and its quote has to stay inside
        // the SQL string literal.
        QTest::newRow("single value, no item") << false << 77 << "нет 'такого'";
    }
    void codesBecomeTexts() {
        QFETCH(bool, bitSet);
        QFETCH(int, value);
        QFETCH(QString, text);
        CEnum2* e = bitSet ? static_cast<CEnum2*>(g_pConsAndDir.Get())
                           : static_cast<CEnum2*>(g_pTrainingFor.Get());
        const QString sql = e->GetSQL(QStringLiteral("t.nCount"), QStringLiteral("нет 'такого'"));
        // The value becomes column nCount of a one-row subquery named t, so the expression built
        // for t.nCount reads it; for 5 the query is SELECT <expression> FROM (SELECT 5 AS nCount)
        // AS t.
        QCOMPARE(
            db->Scalar(
                QStringLiteral("SELECT %1 FROM (SELECT %2 AS nCount) AS t").arg(sql).arg(value)),
            text);
    }

    // Report builds ask for texts and SQL on their own threads while the
    // window's lists do on theirs: each thread gets its own answers, the
    // same as one thread alone gets.
    void askedFromManyThreadsAtOnce() {
        CEnum2* e = g_pTrainingFor.Get();
        constexpr int kThreads = 4;
        constexpr int kColumns = 400;
        const auto column = [](int thread, int i) {
            return QStringLiteral("t%1.c%2").arg(thread).arg(i);
        };
        QList<long> codes;
        POSITION pos = e->InitScan_sEnum2();
        while (e->ScanNext_sEnum2(pos))
            codes << e->Index_sEnum2(pos);
        QVERIFY(codes.size() >= 2);
        std::vector<QStringList> got(kThreads);
        std::vector<int> wrongTexts(kThreads, 0);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread writes only its own slot of got and wrongTexts, and those are read only
            // after every wait has returned.
            threads.emplace_back(QThread::create([&, t] {
                for (int i = 0; i < kColumns; ++i) {
                    got[size_t(t)] << e->GetSQL(column(t, i));
                    // Each thread looks up its own code: the element found
                    // last is shared by all of them.
                    const long code = codes.at((t + i) % codes.size());
                    if (e->IDToString(code) != e->Lookup_sEnum2(code)->GetText())
                        ++wrongTexts[size_t(t)];
                }
            }));
        }
        for (auto& thread : threads)
            thread->start();
        for (auto& thread : threads)
            QVERIFY(thread->wait(30000));
        for (int t = 0; t < kThreads; ++t) {
            QCOMPARE(wrongTexts[size_t(t)], 0);
            QCOMPARE(got[size_t(t)].size(), kColumns);
            for (int i = 0; i < kColumns; i += 97)
                QCOMPARE(got[size_t(t)].at(i), e->GetSQL(column(t, i)));
            // The column name appears in the SQL followed by a space, so a thread handed another
            // thread's SQL fails here.
            QVERIFY(got[size_t(t)].at(1).contains(column(t, 1) + u' '));
        }
    }
};

QTEST_GUILESS_MAIN(TestEnumSql)
#include "test_enum_sql.moc"
