/*
 * Runs the find, journal and repair flow the program's tests share. A temporary table of bad ids
 * is built, and the rows it selects are journaled one by one with a progress step each. Then the
 * repair statements run with that journal, and the repair is noted with the row count. Every
 * return passes through Finish, so the progress ends empty on success and with the failure text
 * otherwise.
 */
#include "framework/core/dbtest/change_journal.h"
#include "framework/core/run_log.h"
#include "framework/core/select/temp_table.h"
#include "framework/core/translation.h"
#include "kelda_db_tests.h"

bool CKDDBTest_Base::Finish(bool ok) {
    EndProgress(ok ? QString() : GetFailure());
    return ok;
}

bool CKDDBTest_Base::RunShared(const Repair& repair) {
    BeginProgress(GetTestName());
    CxSQLTempTable ids(GetSQL(), QString(), repair.tempTable);
    CxSQLError error;
    if (!ids.Create(&error) || !ids.CreateIndex(QStringLiteral("r1"), true, &error))
        return Finish(Fail(DescribeSQLError(error)));
    // %TMP% becomes the temporary table's real name, both in the select and in each statement.
    auto named = [&](QString text) { return text.replace(QLatin1String("%TMP%"), ids.GetName()); };
    CxResult rows = Query(named(repair.select));
    if (!rows.isValid())
        return Finish(false);
    const qint64 count = rows.RowsCount();
    // When nothing is found, there is no journal and no repair, but after still decides the
    // result.
    if (count == 0)
        return Finish(!repair.after || repair.after());
    CvLogRef journal(GetSQL(), GetTestName());
    SetRange(int(count),
             Tr(QStringLiteral("запись в журнал проводимых изменений"), repair.context));
    journal.Log(
        repair.summaryCaption,
        QString(repair.summaryText).replace(QLatin1String("{num}"), QString::number(count)));
    while (rows.FetchRow()) {
        const auto [caption, text] = repair.row(rows);
        journal.Log(caption, text);
        Step();
    }
    QStringList statements;
    for (const QString& s : repair.statements)
        statements << named(s);
    if (!RunRepair(repair.repairCaption, statements, &journal))
        return Finish(false);
    NoteRepair(repair.done, count, true);
    return Finish(!repair.after || repair.after());
}
