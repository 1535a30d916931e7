// Organisation keys, the material list, the own organisation's card and what
// the organisation list offers.
#include "db/mysql_connection.h"
#include "exchange/core/org_card.h"
#include "framework/core/app/record_commands.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "model/orgs/org_keys.h"
#include "model/tables/table_set.h"
#include "tests/support/schema_test_database.h"

#include <QTest>

class TestOrgKeys : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a key and what StripOrgSuffix should return: everything before the first
    // back-quote, so "A`1`2" keeps only "A", a key opening with a back-quote comes back empty, and
    // a key without one comes back unchanged.
    void stripOrgSuffix_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("suffix") << "ABC`12"
                                << "ABC";
        QTest::newRow("none") << "АБВ0190Ч"
                              << "АБВ0190Ч";
        QTest::newRow("leading back-quote") << "`12"
                                            << "";
        QTest::newRow("only the first counts") << "A`1`2"
                                               << "A";
        QTest::newRow("empty") << ""
                               << "";
    }
    void stripOrgSuffix() {
        QFETCH(QString, key);
        QFETCH(QString, stripped);
        QCOMPARE(StripOrgSuffix(key), stripped);
    }

    // GetOwnOrgID reads only the orginf row with ROWID 0: with no rows, and with row 5 alone, it
    // returns an empty string.
    void ownOrgID() {
        SchemaTestDatabase db;
        QCOMPARE(GetOwnOrgID(db.Connection()), QString());
        db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (5,'OTHER')"));
        QCOMPARE(GetOwnOrgID(db.Connection()), QString());
        // The C++ escape leaves a backslash before the inner quote, so the server stores the
        // identifier "Своя '" with its quote, and GetOwnOrgID returns it as stored.
        db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'Своя \\'')"));
        QCOMPARE(GetOwnOrgID(db.Connection()), QStringLiteral("Своя '"));
    }

    // Each expected entry reads "selected text id", separated by ';'. With nothing chosen, the
    // list holds the unselected materials sorted by name (А before Б). Row 2 has a NULL folder
    // flag and still counts as a material. Row 5 is listed by its flag even though its class would
    // hide it.
    void materialList_data() {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("entries");
        // 1 and 2 plain (by name: Б, А), 3 hidden, 4 of the class offered only
        // when chosen, 5 of that class but flagged, 6 a folder, 7 not a material.
        QTest::newRow("nothing chosen") << QList<int>{} << "0 А 2;0 Б 1;0 Особый 5";
        // Unchosen materials come first, then the chosen ones in the order given: 4 and 3 appear
        // though they would be left out unchosen. Row 1 appears once, as chosen. The unknown id 99
        // and the folder 6 are dropped although chosen.
        QTest::newRow("chosen in the caller's order, whatever their flags")
            << QList<int>{4, 3, 1, 99, 6} << "0 А 2;0 Особый 5;1 Консультация 4;1 Скрытый 3;1 Б 1";
    }
    void materialList() {
        QFETCH(QList<int>, chosen);
        QFETCH(QString, entries);
        SchemaTestDatabase db;
        db.Exec(QStringLiteral(
            "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
            "nSpecFlags) VALUES (1,0,0,'Б',3,65537,0,0,0),(2,0,NULL,'А',3,65538,0,0,0),"
            "(3,0,0,'Скрытый',3,65537,1,0,0),(4,0,0,'Консультация',3,458753,0,0,0),"
            "(5,0,0,'Особый',3,458754,0,0,1),(6,0,1,'Папка',3,0,0,0,0),(7,0,0,'Пункт',1,1,0,0,0)"));
        // The list starts with a stale entry that is not in the expected output, so
        // LoadMaterialList replaces the list rather than appending to it.
        CxListSelOrderEntries list{{true, QStringLiteral("old"), 42}};
        QVERIFY(LoadMaterialList(list, chosen, db.Connection()));
        QStringList got;
        for (const CxListSelOrder_Struct& e : list)
            got << QStringLiteral("%1 %2 %3").arg(int(e.selected)).arg(e.text).arg(e.id);
        QCOMPARE(got.join(u';'), entries);
    }

    // With the table dropped, the load fails, returns false and leaves the list empty, not holding
    // the stale entry.
    void materialListFailure() {
        SchemaTestDatabase db;
        db.Exec(QStringLiteral("DROP TABLE dir"));
        CxListSelOrderEntries list{{true, QStringLiteral("old"), 42}};
        QVERIFY(!LoadMaterialList(list, {1}, db.Connection()));
        QVERIFY(list.isEmpty());
        // Clears any message the failed load may have reported, so it does not reach later tests.
        CTarvikApp::ClearErrorMessages();
    }

    void loadMatError() {
        // Starts from no messages, so the comparison below sees only the one AddLoadMatError adds.
        CTarvikApp::ClearErrorMessages();
        // The first argument is the error position and the second the material code: the message
        // names code 77 and puts position 18150 on its second line.
        AddLoadMatError(18150, 77);
        QCOMPARE(CTarvikApp::GetErrorMessages(),
                 QStringList{QStringLiteral(
                     "Ошибка загрузки материала с кодом 77\n(позиция ошибки 18150)")});
        CTarvikApp::ClearErrorMessages();
    }

    // Only row 7 exists, so there is no own card (ROWID 0). The card loads as new, with 16 empty
    // facts from cOrgID to cProjectDate, and OwnOrgCardExists reports false despite row 7.
    void ownCard() {
        SchemaTestDatabase db;
        db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (7,'ORG7')"));
        COrgInfoCard card;
        QString error;
        QVERIFY(card.Load(db.Connection(), &error));
        QVERIFY(card.IsNew());
        QCOMPARE(card.Facts().size(), 16);
        QCOMPARE(card.Facts().first().column, QStringLiteral("cOrgID"));
        QCOMPARE(card.Facts().first().caption, QStringLiteral("Идентификатор организации."));
        QCOMPARE(card.Facts().last().column, QStringLiteral("cProjectDate"));
        for (const COrgFact& f : card.Facts())
            QVERIFY(f.value.isEmpty());
        bool exists = true;
        QVERIFY(OwnOrgCardExists(db.Connection(), &exists, &error));
        QVERIFY(!exists);

        // A new card is inserted as row 0, every value as typed.
        card.Facts()[0].value = QStringLiteral("OWN");
        card.Facts()[1].value = QStringLiteral("«Своя» 'организация'");
        QVERIFY2(card.Save(db.Connection(), &error), qPrintable(error));
        // The new row lands at ROWID 0 beside row 7, and row 7 is untouched. Fact 0 is cOrgID,
        // fact 1 is cOrgName, and cPhone stays empty because fact 7 was not set.
        QCOMPARE(db.Rows(QStringLiteral(
                     "SELECT ROWID,cOrgID,cOrgName,cPhone FROM orginf ORDER BY ROWID")),
                 QStringLiteral("0|OWN|«Своя» 'организация'|;7|ORG7||"));
        QVERIFY(OwnOrgCardExists(db.Connection(), &exists, &error));
        QVERIFY(exists);

        // Read again and changed: updated in place.
        COrgInfoCard again;
        QVERIFY(again.Load(db.Connection(), &error));
        QVERIFY(!again.IsNew());
        QCOMPARE(again.Facts()[1].value, QStringLiteral("«Своя» 'организация'"));
        // Fact 7 is the phone column, as the cPhone checks here and below show.
        again.Facts()[7].value = QStringLiteral("+7 000");
        QVERIFY(again.Save(db.Connection(), &error));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cPhone FROM orginf WHERE ROWID=0")),
                 QStringLiteral("+7 000"));

        // Another copy removed the row after the card was read: refused, the
        // removal stands.
        db.Exec(QStringLiteral("DELETE FROM orginf WHERE ROWID=0"));
        again.Facts()[7].value = QStringLiteral("+7 111");
        // The save finds row 0 gone after the card was read. It refuses, sets ChangedMeanwhile and
        // reports the other window; it does not recreate the row.
        QVERIFY(!again.Save(db.Connection(), &error));
        QVERIFY(again.ChangedMeanwhile());
        QVERIFY2(error.contains(QStringLiteral("в другом окне")), qPrintable(error));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM orginf WHERE ROWID=0")),
                 QStringLiteral("0"));
        // Another copy made the row after this card was read empty: refused,
        // the other card stays; read again, the card saves over it.
        COrgInfoCard late;
        // No row 0 exists now, so this card is new; the row inserted just below makes its later
        // insert meet a row it never read.
        QVERIFY(late.Load(db.Connection(), &error));
        QVERIFY(late.IsNew());
        db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'OTHER')"));
        late.Facts()[0].value = QStringLiteral("OWN");
        late.Facts()[7].value = QStringLiteral("+7 000");
        QVERIFY(!late.Save(db.Connection(), &error));
        QVERIFY(late.ChangedMeanwhile());
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cOrgID FROM orginf WHERE ROWID=0")),
                 QStringLiteral("OTHER"));
        // Reading again takes the other card's facts and clears the new state; the following save
        // then updates that row, and ChangedMeanwhile is cleared again.
        QVERIFY(late.Load(db.Connection(), &error));
        QVERIFY(!late.IsNew());
        QCOMPARE(late.Facts()[0].value, QStringLiteral("OTHER"));
        late.Facts()[0].value = QStringLiteral("OWN");
        late.Facts()[7].value = QStringLiteral("+7 000");
        QVERIFY2(late.Save(db.Connection(), &error), qPrintable(error));
        QVERIFY(!late.ChangedMeanwhile());
        QCOMPARE(db.Rows(QStringLiteral("SELECT cOrgID,cPhone FROM orginf WHERE ROWID=0")),
                 QStringLiteral("OWN|+7 000"));

        // An identifier another organisation has: refused, nothing written.
        late.Facts()[0].value = QStringLiteral("ORG7");
        late.Facts()[7].value = QStringLiteral("lost");
        QVERIFY(!late.Save(db.Connection(), &error));
        QVERIFY(error.contains(QLatin1String("ORG7")));
        QCOMPARE(db.Rows(QStringLiteral("SELECT cOrgID,cPhone FROM orginf WHERE ROWID=0")),
                 QStringLiteral("OWN|+7 000"));
        // The refused saves may have reported messages; clearing keeps them out of the tests that
        // follow.
        CTarvikApp::ClearErrorMessages();
    }

    // Two copies of the program have the own card open on two connections:
    // the first saves; the second's save is refused and leaves the first's
    // facts; read again, the second saves, twice in a row.
    void twoCopiesSaveOwnCard() {
        // The second connection is opened from the first one's connection facts, so both sessions
        // see the same database.
        SchemaTestDatabase db;
        db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'OWN')"));
        CxMySQL other;
        SQLConnectXML info = db.Info();
        QVERIFY(other.Connect(&info));
        COrgInfoCard first, second;
        QString error;
        QVERIFY(first.Load(db.Connection(), &error));
        QVERIFY(second.Load(&other, &error));
        first.Facts()[7].value = QStringLiteral("первая копия");
        QVERIFY2(first.Save(db.Connection(), &error), qPrintable(error));
        second.Facts()[6].value = QStringLiteral("вторая копия");
        // The second card changed fact 6, a column the first never touched, and it is still
        // refused: the whole row changed since it was read, not just one column.
        QVERIFY(!second.Save(&other, &error));
        QVERIFY(second.ChangedMeanwhile());
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cPhone FROM orginf WHERE ROWID=0")),
                 QStringLiteral("первая копия"));
        QVERIFY(second.Load(&other, &error));
        QCOMPARE(second.Facts()[7].value, QStringLiteral("первая копия"));
        second.Facts()[6].value = QStringLiteral("вторая копия");
        QVERIFY2(second.Save(&other, &error), qPrintable(error));
        second.Facts()[6].value = QStringLiteral("ещё раз");
        // The second save in a row succeeds, so the card takes its own last write as the state it
        // has read, not as someone else's change.
        QVERIFY2(second.Save(&other, &error), qPrintable(error));
        // The first card's read state is older than the second's two writes, so it is refused.
        // cPhone keeps the value the first card wrote earlier.
        QVERIFY(!first.Save(db.Connection(), &error)); // now the first meets the second's
        QCOMPARE(db.Rows(QStringLiteral("SELECT cPhone FROM orginf WHERE ROWID=0")),
                 QStringLiteral("первая копия"));
        CTarvikApp::ClearErrorMessages();
    }

    void orgList() {
        // The configuration and the table set are set up before the query and reset at the end, so
        // later tests do not run with them.
        auto* config = new xKDConfiguration;
        QVERIFY(config->ParseConfig(QStringLiteral("<CONFIGURATION><LANGUAGE/></CONFIGURATION>"),
                                    QStringLiteral("test")));
        CTarvikApp::SetConfig(config);
        g_SelfTablesKelda.Init(0);
        SchemaTestDatabase db;
        // Values follow the table's column order. The fifth value (С5) comes back as cSogName,
        // last in the result even though it is stored before the city.
        db.Exec(QStringLiteral("INSERT INTO orginf VALUES (5,'ORG5','Пятая','П5','С5','Город5',"
                               "'Обл5','','','','','','','','','',''),(0,'OWN','Своя','П0','С0',"
                               "'Город0','Обл0','','','','','','','','','','')"));
        // The own organisation's row is listed too, and rows come ordered by identifier: ORG5
        // before OWN.
        CxResult res = db.Exec(OrgListSelect()); // by identifier
        QStringList names;
        for (int i = 0; i < res.FieldsCount(); ++i)
            names << res.FieldName(i);
        QCOMPARE(names, (QStringList{"ROWID", "cOrgID", "cOrgName", "cPrjName", "cCity", "cRegion",
                                     "cSogName"}));
        QCOMPARE(TestDatabase::ResultRows(res),
                 QStringLiteral("5|ORG5|Пятая|П5|Город5|Обл5|С5;0|OWN|Своя|П0|Город0|Обл0|С0"));
        CTarvikApp::SetConfig(nullptr);
        g_SelfTablesKelda.Init(0);
    }

    // A received organisation's card is read as it came and never written:
    // its sender owns it. One removed meanwhile says so.
    void receivedCard() {
        SchemaTestDatabase db;
        db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID,cOrgName) VALUES "
                               "(0,'OWN','Своя'),(7,'ORG7','Седьмая')"));
        COrgInfoCard card;
        QString error;
        // The third argument picks the orginf row to read, here the received organisation 7
        // instead of the own row 0.
        QVERIFY2(card.Load(db.Connection(), &error, 7), qPrintable(error));
        QVERIFY(!card.IsNew());
        QCOMPARE(card.Facts()[1].value, QStringLiteral("Седьмая"));
        card.Facts()[1].value = QStringLiteral("Другая");
        // The save refuses with the message that only the organisation itself changes its card,
        // and both rows keep their names.
        QVERIFY(!card.Save(db.Connection(), &error));
        QVERIFY2(error.contains(QStringLiteral("изменяет только она сама")), qPrintable(error));
        QCOMPARE(db.Rows(QStringLiteral("SELECT ROWID,cOrgName FROM orginf ORDER BY ROWID")),
                 QStringLiteral("0|Своя;7|Седьмая"));
        // Row 8 does not exist. The load fails and says the organisation is no longer there.
        QVERIFY(!card.Load(db.Connection(), &error, 8));
        QVERIFY2(error.contains(QStringLiteral("больше нет")), qPrintable(error));
    }

    // Each row checks OrgListCommandEnabled for a command, the selected ROWID (-1 for none, 0 for
    // the own organisation) and whether the own card exists.
    void listCommands_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<bool>("ownCard");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("open own card") << int(ID_RECORD_EDIT) << qint64(0) << true << true;
        // A received organisation's card opens to be read.
        QTest::newRow("open received card") << int(ID_RECORD_EDIT) << qint64(5) << true << true;
        // kOrgCmdOpenCard2 stays disabled even with a row selected.
        QTest::newRow("open other card") << int(kOrgCmdOpenCard2) << qint64(5) << true << false;
        QTest::newRow("open nothing") << int(ID_RECORD_EDIT) << qint64(-1) << true << false;
        QTest::newRow("remove other") << int(ID_RECORD_DELETE) << qint64(5) << true << true;
        // The own organisation cannot be removed; any other selected row can.
        QTest::newRow("remove own") << int(ID_RECORD_DELETE) << qint64(0) << true << false;
        QTest::newRow("remove nothing") << int(ID_RECORD_DELETE) << qint64(-1) << true << false;
        // Making a new card is offered only while the own card is missing, whatever is selected.
        QTest::newRow("new while the own card is missing")
            << int(ID_RECORD_NEW) << qint64(-1) << false << true;
        QTest::newRow("new while it exists") << int(ID_RECORD_NEW) << qint64(0) << true << false;
        QTest::newRow("search panel") << int(kOrgCmdSearchPanel) << qint64(-1) << true << true;
        // A command the list does not know is disabled.
        QTest::newRow("other command") << 1234 << qint64(0) << true << false;
    }
    void listCommands() {
        QFETCH(int, command);
        QFETCH(qint64, selected);
        QFETCH(bool, ownCard);
        QFETCH(bool, enabled);
        QCOMPARE(OrgListCommandEnabled(command, selected, ownCard), enabled);
    }
};

// The test runs without a GUI. The .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestOrgKeys)
#include "test_org_keys.moc"
