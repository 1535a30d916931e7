// The test of the daily reports' checksums: every own report without one
// gets it computed and stored.
#include "diary/core/daily_report_crc.h"
#include "framework/core/run_log.h"
#include "framework/core/tarvik_app.h"
#include "kelda_db_tests.h"

IMPLEMENT_DBTEST(CKDDBTest_CalcCRC);

QString CKDDBTest_CalcCRC::GetTestName() const {
    return Tr(QStringLiteral("Проверка контрольных сумм"),
              QStringLiteral("CKDDBTest_CalcCRC::GetTestName"));
}

bool CKDDBTest_CalcCRC::FullTest() {
    // The computation shows its own progress. Checksums stored before a
    // failure stay: they are right, and the next run skips them.
    const QString missing = QStringLiteral(
        "SELECT COUNT(*) FROM dailyreport WHERE IFNULL(nCrc,0)=0 AND nRegionDataID=0");
    const auto count = [&](qint64* reports) {
        CxResult res = Query(missing);
        if (!res.isValid() || !res.FetchRow())
            return false;
        *reports = res.LFieldValue(0);
        return true;
    };
    qint64 before = 0, after = 0;
    if (!count(&before))
        return false;
    CxSQLError error;
    const bool ok = BuildCRC(GetProgress(), false, GetSQL(), &error);
    // What was stored stays, also when a later report failed.
    if (count(&after))
        NoteRepair(Tr(QStringLiteral("Рассчитаны недостающие контрольные суммы ведомостей: {num}"),
                      QStringLiteral("CKDDBTest_CalcCRC::FullTest")),
                   before - after, false);
    return ok || Fail(DescribeSQLError(error));
}
