// The participants of trainings on a database with the three audiences:
// clients, workers and free names. Entries resolve by the training's
// audience, duplicates are stored once, free names are added where the rules
// say so, and the stored ids are read back by audience.
#include "clients/core/training_rules.h"
#include "tests/support/schema_test_database.h"

#include <QTest>
#include <memory>

// Qt test class whose slots QTest runs in turn: initTestCase once before everything, init before
// every data row of every test, and each *_data slot supplies the rows its same-named test fetches
// with QFETCH.
class TestTrainingParticipants : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void loadReadsByAudience_data();
    void loadReadsByAudience();
    void checkList_data();
    void checkList();
    void checkLineOfMissingAndRepeatedCodes();
    void save_data();
    void save();
    void savedTwiceTheSame();
    void audienceSwitch();
    void complete_data();
    void complete();

private:
    // One database shared by all tests; it is created in initTestCase and destroyed in
    // cleanupTestCase, and only the per-test tables are reset in init.
    std::unique_ptr<SchemaTestDatabase> m_db;
};

void TestTrainingParticipants::initTestCase() {
    // clientdata and dir are loaded once because no test writes to them: saves touch only strtoid
    // and trainingssubdata.
    m_db = std::make_unique<SchemaTestDatabase>("training");
    // Client ROWID 1 is a folder, so its name must never resolve as a participant; client 12's
    // code carries a backtick suffix that the suffix row of checkList_data expects to match whole.
    const char* fixture[] = {
        "INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,nEthnicity,nRelCount) VALUES "
        "(1,'Папка',1,0,0,0),(10,'АБВ0587ч',0,1,0,0),(11,'ГДЕ0190ж',0,0,0,0),"
        "(12,'ЖЗИ0285ч`7',0,0,0,0)",
        // Workers (a folder among them) and a drug of the same name as a worker.
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,bHidden,nTown) VALUES "
        "(2,0,1,'Папка работников',2,0,0),(3,2,0,'Иванова',2,0,0),(4,0,0,'Петров',2,0,0),"
        "(8,0,0,'Петров',4,0,0)",
    };
    // Statements run in array order, the clients before the workers.
    for (const char* s : fixture)
        m_db->Exec(QString::fromUtf8(s));
}

void TestTrainingParticipants::cleanupTestCase() {
    m_db.reset();
}

// Because init runs before each data row, every row starts from strtoid ROWIDs 1 to 5, so any free
// name a save adds gets ROWID 6 or above.
void TestTrainingParticipants::init() {
    // The strtoid columns are ROWID, group, name and the organisation later read back as
    // nRegionDataID; a training's nForType picks the group of free names it uses, so training 102
    // (type 3) draws on group 3.
    const char* fixture[] = {
        "TRUNCATE strtoid",
        "TRUNCATE traininglist",
        "TRUNCATE trainingssubdata",
        // Free names: "Сидоров" of group 3 for the own and another
        // organisation, "Орлов" only for the other one, a doctor, a guest of
        // an audience without a button.
        "INSERT INTO strtoid VALUES (1,3,'Сидоров',0),(2,3,'Сидоров',7),(3,4,'Врачев',0),"
        "(4,999,'Гость',0),(5,3,'Орлов',7)",
        "INSERT INTO traininglist (ROWID,cName,nForType) VALUES (100,'Клиенты',1),"
        "(101,'Работники',2),(102,'Милиция',3),(103,'Стейкхолдеры',9)",
        // Training 102's participant 1 is the free name 1, not the client
        // folder 1; training 101's participant 3 is the worker 3, not the
        // free name 3.
        "INSERT INTO trainingssubdata (nTrainingID,nClientID) VALUES (100,10),(100,11),(101,3),"
        "(102,1),(103,4),(100,999)",
    };
    for (const char* s : fixture)
        m_db->Exec(QString::fromUtf8(s));
}

void TestTrainingParticipants::loadReadsByAudience_data() {
    QTest::addColumn<qint64>("training");
    QTest::addColumn<int>("forType");
    QTest::addColumn<QString>("text");
    // Client id 999 has no clientdata row, so Load leaves it out instead of failing.
    QTest::newRow("clients (a dangling id not shown)") << qint64(100) << 1 << "АБВ0587ч; ГДЕ0190ж";
    QTest::newRow("workers") << qint64(101) << 2 << "Иванова";
    QTest::newRow("police") << qint64(102) << 3 << "Сидоров";
    QTest::newRow("no button: group 999") << qint64(103) << 9 << "Гость";
    // Training 999 has no rows; the expected empty text also proves the stale text set below is
    // cleared.
    QTest::newRow("no participants") << qint64(999) << 1 << "";
}

void TestTrainingParticipants::loadReadsByAudience() {
    QFETCH(qint64, training);
    QFETCH(int, forType);
    QFETCH(QString, text);
    CSQLEditListCore list;
    SetupTrainingParticipants(&list, forType);
    // The stale text shows that Load replaces the list's text rather than appending to it.
    list.SetText("stale");
    QString error;
    QVERIFY(list.Load(m_db->Connection(), training, &error));
    QCOMPARE(list.GetText(), text);
}

void TestTrainingParticipants::checkList_data() {
    QTest::addColumn<int>("forType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notFound");
    QTest::addColumn<QString>("duplicated");
    QTest::addColumn<int>("count");

    // Four entries give a count of 3: the lower-case repeat matches case-insensitively and is
    // reported as duplicated rather than counted, while the missing code and the folder still
    // count.
    QTest::newRow("clients: case, folder, missing") << 1 << "АБВ0587ч; абв0587Ч\nХХХ0000ч;Папка"
                                                    << "ХХХ0000ч; Папка"
                                                    << "абв0587Ч" << 3;
    QTest::newRow("clients: code with a suffix") << 1 << "ЖЗИ0285ч`7"
                                                 << ""
                                                 << "" << 1;
    // Commas, blanks and line breaks all split client codes, giving four entries, of which one is
    // not found.
    QTest::newRow("clients: commas, blanks and lines alike")
        << 1 << "АБВ0587ч, ГДЕ0190ж ХХХ0000ч,\nЖЗИ0285ч`7"
        << "ХХХ0000ч"
        << "" << 4;
    // For workers a blank stays inside a name, so the text holds two entries and the second is not
    // found whole.
    QTest::newRow("workers: a comma separates, a blank does not") << 2 << "Иванова, Петров Сидоров"
                                                                  << "Петров Сидоров"
                                                                  << "" << 2;
    // Separators alone give no entries, so nothing is reported and the count is 0.
    QTest::newRow("clients: empty") << 1 << " ; \n"
                                    << ""
                                    << "" << 0;
    // Tabs split worker names; the group 3 free name is not a worker, so it is not found.
    QTest::newRow("workers: only workers") << 2 << "Иванова\tПетров\tСидоров"
                                           << "Сидоров"
                                           << "" << 3;
    // For police an unknown name is not reported as not found, because a save would add it; only
    // its case-insensitive repeat is reported.
    QTest::newRow("police: new names not reported") << 3 << "Сидоров; Новиков; новиков"
                                                    << ""
                                                    << "новиков" << 2;
    // A 300-character name cannot be added as a free name, so it is reported as not found even for
    // police.
    QTest::newRow("police: too long to add")
        << 3 << QString(300, u'Я') << QString(300, u'Я') << "" << 1;
    // The name exists only in group 3, so for doctors (group 4) it is a new name to add, not an
    // error.
    QTest::newRow("doctors: another group's name is new") << 4 << "Сидоров"
                                                          << ""
                                                          << "" << 1;
}

void TestTrainingParticipants::checkList() {
    QFETCH(int, forType);
    QFETCH(QString, text);
    QFETCH(QString, notFound);
    QFETCH(QString, duplicated);
    QFETCH(int, count);
    CSQLEditListCore list;
    SetupTrainingParticipants(&list, forType);
    list.SetText(text);
    QString error;
    QVERIFY(list.CheckList(m_db->Connection(), &error));
    QCOMPARE(list.NotFound().join("; "), notFound);
    QCOMPARE(list.Duplicated().join("; "), duplicated);
    QCOMPARE(list.GetCount(), count);
    // GetError is empty exactly when nothing is reported as not found or duplicated.
    QCOMPARE(list.GetError().isEmpty(), notFound.isEmpty() && duplicated.isEmpty());
}

void TestTrainingParticipants::checkLineOfMissingAndRepeatedCodes() {
    CSQLEditListCore list;
    SetupTrainingParticipants(&list, kAudienceClients);
    list.SetText("ААА0101ч; АБВ0587ч; БББ0202ж; АБВ0587ч");
    QString error;
    QVERIFY(list.CheckList(m_db->Connection(), &error));
    // The missing codes appear in typed order, and the repeated code is listed once even though it
    // was typed twice.
    QCOMPARE(TrainingCheckLineHtml(TrainingParticipantsLabel(kAudienceClients), list.GetError()),
             QString("Коды клиентов: <font color=red>Не найдены: <b>ААА0101ч; БББ0202ж</b></font>, "
                     " <font color=blue>Дублируются: <b>АБВ0587ч</b></font>"));
    // Four typed codes with one repeat give 3, and with this text the count is reported as not
    // editable.
    const CTrainingPeople people = TrainingPeopleCount(list.GetText(), list.GetCount());
    QVERIFY(!people.editable);
    QCOMPARE(people.count, 3);
}

void TestTrainingParticipants::save_data() {
    QTest::addColumn<qint64>("training");
    QTest::addColumn<int>("forType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("members"); // the training's stored ids
    QTest::addColumn<QString>("added");   // free names added (group|name|organisation)
    QTest::addColumn<QString>("notFound");
    QTest::addColumn<QString>("duplicated");

    // Training 100 held 10, 11 and the dangling 999; after the save only the resolved codes
    // remain, and the unknown code is not stored.
    QTest::newRow("clients replace the stored ones")
        << qint64(100) << 1 << "ГДЕ0190ж; АБВ0587ч; гдЕ0190Ж; НЕТ0000ч"
        << "10;11"
        << ""
        << "НЕТ0000ч"
        << "гдЕ0190Ж";
    // The stored worker 3 is replaced by worker 4.
    QTest::newRow("workers") << qint64(101) << 2 << "Петров"
                             << "4"
                             << ""
                             << ""
                             << "";
    // The name held by both organisations resolves to id 1, the name held only by the other
    // organisation still resolves to 5, and the new name is added to group 3 as ROWID 6 with
    // organisation 0.
    QTest::newRow("police: own, new, another organisation's")
        << qint64(102) << 3 << "Сидоров; Новиков; Орлов"
        << "1;5;6"
        << "3|Новиков|0"
        << ""
        << "";
    // The two spellings count as one name: the first is added and stored, and the second is
    // reported as duplicated.
    QTest::newRow("police: two spellings of one new name") << qint64(102) << 3 << "Семёнов; Семенов"
                                                           << "6"
                                                           << "3|Семёнов|0"
                                                           << ""
                                                           << "Семенов";
    // An audience of type 9 uses group 999 for both lookup and adding.
    QTest::newRow("no button: group 999") << qint64(103) << 9 << "Гость; Новый"
                                          << "4;6"
                                          << "999|Новый|0"
                                          << ""
                                          << "";
    // An empty text clears every stored participant of the training.
    QTest::newRow("emptied list") << qint64(100) << 1 << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "";
}

void TestTrainingParticipants::save() {
    QFETCH(qint64, training);
    QFETCH(int, forType);
    QFETCH(QString, text);
    QFETCH(QString, members);
    QFETCH(QString, added);
    QFETCH(QString, notFound);
    QFETCH(QString, duplicated);
    // Snapshot of every other training's rows, compared after the save to prove that only this
    // training changed.
    const QString others = m_db->Rows(
        QString("SELECT * FROM trainingssubdata WHERE nTrainingID<>%1 ORDER BY 1,2").arg(training));
    CSQLEditListCore list;
    SetupTrainingParticipants(&list, forType);
    list.SetText(text);
    QString error;
    QVERIFY2(list.Save(m_db->Connection(), training, &error), qPrintable(error));
    QCOMPARE(m_db->Rows(QString("SELECT nClientID FROM trainingssubdata WHERE nTrainingID=%1 "
                                "ORDER BY nClientID")
                            .arg(training)),
             members);
    // Rows past ROWID 5 are exactly the free names this save added, since init always seeds ROWIDs
    // 1 to 5.
    QCOMPARE(m_db->Rows("SELECT nGroupID,cStr,nRegionDataID FROM strtoid WHERE ROWID>5"), added);
    QCOMPARE(list.NotFound().join("; "), notFound);
    QCOMPARE(list.Duplicated().join("; "), duplicated);
    // Other trainings keep their participants.
    QCOMPARE(m_db->Rows(QString("SELECT * FROM trainingssubdata WHERE nTrainingID<>%1 ORDER BY 1,2")
                            .arg(training)),
             others);
}

void TestTrainingParticipants::savedTwiceTheSame() {
    CSQLEditListCore list;
    SetupTrainingParticipants(&list, 3);
    list.SetText("Новиков; Сидоров");
    QString error;
    CxMySQL* sql = m_db->Connection();
    // Both saves run in one transaction, so the second one sees the free name that the first one
    // added.
    QVERIFY(sql->BeginTransaction());
    QVERIFY(list.Save(sql, 102, &error));
    // The second save finds the name added by the first, so strtoid grows to six rows, not seven,
    // and the members stay 1 and 6.
    QVERIFY2(list.Save(sql, 102, &error), qPrintable(error));
    QVERIFY(sql->CommitTransaction());
    QCOMPARE(m_db->Rows("SELECT nClientID FROM trainingssubdata WHERE nTrainingID=102 ORDER BY "
                        "nClientID"),
             QString("1;6"));
    QCOMPARE(m_db->Scalar("SELECT COUNT(*) FROM strtoid"), QString("6"));
    // Read back by the audience, the list shows what was typed.
    QVERIFY(list.Load(sql, 102, &error));
    // The text read back follows the typed order, not the id order (1 is Сидоров, 6 is Новиков).
    QCOMPARE(list.GetText(), QString("Новиков; Сидоров"));
}

void TestTrainingParticipants::audienceSwitch() {
    CSQLEditListCore list;
    QString error;
    // Setting up the same list again switches its audience while its text stays, so the same name
    // can be checked against both audiences.
    SetupTrainingParticipants(&list, kAudienceClients);
    list.SetText("Сидоров");
    QVERIFY(list.CheckList(m_db->Connection(), &error));
    QCOMPARE(list.NotFound(), QStringList{"Сидоров"});
    // Police: the name is one of group 3's.
    SetupTrainingParticipants(&list, 3);
    QVERIFY(list.CheckList(m_db->Connection(), &error));
    QVERIFY(list.GetError().isEmpty());
    // Back to clients: no adding.
    SetupTrainingParticipants(&list, kAudienceClients);
    list.SetText("Новиков");
    // With a client audience the unknown name is not added, yet Save still succeeds, and it leaves
    // training 100 with no participants at all.
    QVERIFY(list.Save(m_db->Connection(), 100, &error));
    QCOMPARE(m_db->Scalar("SELECT COUNT(*) FROM strtoid"), QString("5"));
    QCOMPARE(m_db->Scalar("SELECT COUNT(*) FROM trainingssubdata WHERE nTrainingID=100"),
             QString("0"));
}

void TestTrainingParticipants::complete_data() {
    QTest::addColumn<int>("forType");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("offers");
    // Prefix matching ignores case.
    QTest::newRow("clients") << 1 << "абв" << QStringList{"АБВ0587ч"};
    // The folder row is never offered even though its name matches the prefix.
    QTest::newRow("clients: no folders") << 1 << "Па" << QStringList{};
    // Folders and dir rows of another type (the type 4 row of the same name) are left out.
    QTest::newRow("workers: no folders, no drugs") << 2 << "П" << QStringList{"Петров"};
    // An empty prefix offers every group 3 name, sorted, with the name held by two organisations
    // offered once.
    QTest::newRow("police: group 3 only, once") << 3 << "" << QStringList{"Орлов", "Сидоров"};
    QTest::newRow("doctors") << 4 << "В" << QStringList{"Врачев"};
    // A percent sign is matched literally, not as a wildcard, so it finds nothing.
    QTest::newRow("wildcards are plain") << 3 << "%" << QStringList{};
    // A quote in the prefix still lets the query succeed and finds nothing.
    QTest::newRow("quote") << 3 << "O'" << QStringList{};
}

void TestTrainingParticipants::complete() {
    QFETCH(int, forType);
    QFETCH(QString, prefix);
    QFETCH(QStringList, offers);
    CSQLEditListCore list;
    SetupTrainingParticipants(&list, forType);
    QStringList texts;
    QString error;
    // At most 10 offers are asked for; every expected list here is shorter.
    QVERIFY(list.Complete(m_db->Connection(), prefix, 10, &texts, &error));
    QCOMPARE(texts, offers);
}

// Generates main() without creating a GUI application; the moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTrainingParticipants)
#include "test_training_participants.moc"
