// Tests of the client register: clients in deleted folders, history rows of
// clients that no longer exist.
#include "framework/core/sql_writes.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "kelda_db_tests.h"

// Finds client-register rows whose link points at a row that no longer exists, and repairs them by
// handing RunShared a Repair description. That description holds a statement building a temporary
// table of offending ids, a select listing them, a caption and text for each listed row, the
// repair statements and the summary texts, with placeholders such as $$$, %TMP% and {num} left for
// RunShared. ClientsFolders moves clients whose folder row is gone into the root folder, then
// marks codes of the new pattern. ClientsSubData deletes rows of the table named by GetTableName
// whose client is gone. For the other four tests only names are given here.
IMPLEMENT_DBTEST(CKDDBTest_ClientsFolders);
IMPLEMENT_DBTEST(CKDDBTest_ClientDataChanges);
IMPLEMENT_DBTEST(CKDDBTest_DrugUseData);
IMPLEMENT_DBTEST(CKDDBTest_SocialStatus);
IMPLEMENT_DBTEST(CKDDBTest_RiskBehavior);

QString CKDDBTest_ClientsFolders::GetTestName() const {
    return Tr(QStringLiteral("Клиенты: Проверка папок"),
              QStringLiteral("CKDDBTest_ClientsFolders::GetTestName"));
}

bool CKDDBTest_ClientsFolders::FullTest() {
    const QString context = QStringLiteral("CKDDBTest_ClientsFolders::FullTest");
    Repair repair;
    repair.context = context;
    // A nonzero nGroupID that matches no clientdata row is caught; 0 is the root folder and is
    // skipped. For example, nGroupID 57 with row 57 deleted is caught, while nGroupID 0 never is.
    repair.tempTable = QStringLiteral(
        "CREATE TEMPORARY TABLE $$$ SELECT d1.ROWID AS r1 FROM clientdata AS d1 LEFT JOIN "
        "clientdata AS d2 ON d2.ROWID=d1.nGroupID WHERE ISNULL(d2.ROWID) AND d1.nGroupID<>0");
    repair.select = QStringLiteral("SELECT dr.* FROM %TMP% JOIN clientdata AS dr ON dr.ROWID=r1 "
                                   "ORDER BY dr.ROWID");
    repair.summaryCaption =
        Tr(QStringLiteral("Восстановление клиентов из удаленных папок"), context);
    repair.summaryText = Tr(QStringLiteral("Всего будет затронуто {num} клиентов "), context);
    const QString caption = Tr(QStringLiteral("Клиент: папка"), context);
    const QString text = Tr(QStringLiteral("Клиент {row}/{code}"), context);
    // The caption and text are captured by value, so the lambda does not depend on locals of
    // FullTest. ROWID 12 with code X yields "Клиент 12/X".
    repair.row = [caption, text](const CxResult& row) {
        return qMakePair(
            caption,
            QString(text)
                .replace(QLatin1String("{row}"), row.SFieldValue(QStringLiteral("ROWID")))
                .replace(QLatin1String("{code}"), row.SFieldValue(QStringLiteral("cClientCode"))));
    };
    repair.repairCaption = Tr(QStringLiteral("перенос ведомостей"), context);
    // Joining %TMP% limits the update to the found ids, and nGroupID 0 puts each of them in the
    // root folder.
    repair.statements << QStringLiteral(
        "UPDATE clientdata,%TMP% SET nGroupID=0 WHERE clientdata.ROWID=r1");
    repair.done = Tr(
        QStringLiteral("Клиенты из удаленных папок перенесены в корневую папку: {num}"), context);
    // Whatever was found: codes that follow the rules of new codes (three
    // letters, day, two digits of the birth year, sex letter; the
    // organisation suffix aside) are marked as such. Never cleared here.
    repair.after = [this, context] {
        const CxSQLWrites writes(GetSQL(), {QStringLiteral("clientdata")});
        // The code is cut at its first backtick and uppercased before matching. nSex values other
        // than 1, 2 or 3 give NULL and never match. For an 8-character code and nBirthYear 1985,
        // characters 6–7 must equal 85.
        CxResult marked = Query(
            QStringLiteral("update `clientdata`,(select * from (select ROWID,nBirthYear,nSex,"
                           "upper(if(locate('`',cClientCode),substr(cClientCode,1,locate('`',"
                           "cClientCode)-1),cClientCode)) as cClientCode from clientdata) as t1 "
                           "where CHAR_LENGTH(cClientCode)=8 and substr(cClientCode,1,3)>'999' and "
                           "substr(cClientCode,4,2) between 1 and 31 and "
                           "substr(cClientCode,6,2)=(nBirthYear%100) and (case nSex when 1 then "
                           "'Ч' when 2 then 'Ж' when 3 then 'Т' end)=substr(cClientCode,8,1)) as "
                           "t2 set bNewCode=1 where clientdata.rowid=t2.rowid"));
        // If the update fails, after returns false and no count is noted.
        if (!marked.isValid())
            return false;
        NoteRepair(Tr(QStringLiteral("Клиентам с кодом нового образца поставлен признак "
                                     "нового кода: {num}"),
                      context),
                   marked.AffectedRows(), false);
        return true;
    };
    return RunShared(repair);
}

bool CKDDBTest_ClientsSubData::FullTest() {
    const QString context = QStringLiteral("CKDDBTest_ClientsSubData::FullTest");
    const QString table = GetTableName();
    Repair repair;
    repair.context = context;
    // nClientID is kept so that each listed row can show which missing client it pointed to. A row
    // with nClientID 0 is caught as well, unless a clientdata row 0 exists.
    repair.tempTable =
        QStringLiteral("CREATE TEMPORARY TABLE $$$ SELECT d1.ROWID AS r1,d1.nClientID "
                       "FROM %1 AS d1 LEFT JOIN clientdata AS d2 ON "
                       "d2.ROWID=d1.nClientID WHERE ISNULL(d2.ROWID)")
            .arg(table);
    repair.select = QStringLiteral("SELECT * FROM %TMP% ORDER BY r1");
    repair.summaryCaption =
        Tr(QStringLiteral("удаление данных непривязанных к клиенту, таблица {table}"), context)
            .replace(QLatin1String("{table}"), QStringLiteral("«%1»").arg(TableCaption(table)));
    repair.summaryText = Tr(QStringLiteral("Всего будет затронуто {num} записей "), context);
    // The init-capture computes the table caption once, when the lambda is made, rather than once
    // for each row.
    repair.row = [caption = TableCaption(table)](const CxResult& row) {
        return qMakePair(caption, row.SFieldValue(QStringLiteral("nClientID")));
    };
    repair.repairCaption = Tr(QStringLiteral("удаление данных непривязанных к клиенту"), context);
    // One arg fills all three %1; the multi-table DELETE removes only rows of that table whose
    // ROWID is in %TMP%.
    repair.statements
        << QStringLiteral("DELETE FROM %1 USING %1,%TMP% WHERE %1.ROWID=r1").arg(table);
    repair.done =
        Tr(QStringLiteral("Удалены записи, не привязанные ни к одному клиенту: {num}"), context);
    return RunShared(repair);
}

QString CKDDBTest_ClientDataChanges::GetTestName() const {
    return Tr(QStringLiteral("Клиенты: изменение уязвимой группы"),
              QStringLiteral("CKDDBTest_ClientDataChanges::GetTestName"));
}

QString CKDDBTest_DrugUseData::GetTestName() const {
    return Tr(QStringLiteral("Клиенты: употребление наркотиков"),
              QStringLiteral("CKDDBTest_DrugUseData::GetTestName"));
}

QString CKDDBTest_SocialStatus::GetTestName() const {
    return Tr(QStringLiteral("Клиенты: социальный статус"),
              QStringLiteral("CKDDBTest_SocialStatus::GetTestName"));
}

QString CKDDBTest_RiskBehavior::GetTestName() const {
    return Tr(QStringLiteral("Клиенты: рискованное поведение"),
              QStringLiteral("CKDDBTest_RiskBehavior::GetTestName"));
}
