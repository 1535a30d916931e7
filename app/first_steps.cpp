/*
 * Reads the start page's four first steps from a single SELECT of four counts. Three counts are
 * the visible, non-folder directory entries of the point, staff and material kinds. The fourth
 * tells whether the organisation row with ROWID 0 has an ID or a name. A count above zero marks
 * its step done.
 */
#include "first_steps.h"

#include "clients/directories/core/directory_kinds.h"
#include "command_ids.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "kelda2_app.h"

namespace {
constexpr CxTr Tr("CKelda2View::FirstSteps");

// A scalar subquery that counts the entries of one kind. For example, Offered(5) gives "(SELECT
// COUNT(*) FROM dir WHERE nDirType=5 ...)", which is spliced into the outer SELECT list.
QString Offered(int dirType) {
    return QStringLiteral("(SELECT COUNT(*) FROM dir WHERE nDirType=%1 AND IFNULL(bIsFolder,0)=0 "
                          "AND IFNULL(bHidden,0)=0)")
        .arg(dirType);
}
} // namespace

bool ReadFirstSteps(CxSQL* sql, QList<CFirstStep>* steps, QString* error) {
    // The list is cleared first, so every failure leaves it empty.
    steps->clear();
    if (!sql) {
        if (error)
            *error = Tr("Нет соединения с базой данных.");
        return false;
    }
    CxResult res = sql->Execute(
        QStringLiteral("SELECT %1,%2,%3,(SELECT COUNT(*) FROM orginf WHERE ROWID=0 AND "
                       "(IFNULL(cOrgID,'')<>'' OR IFNULL(cOrgName,'')<>''))")
            .arg(Offered(DIR_WORKPLACE), Offered(DIR_WORKERS), Offered(DIR_MATERIALS)));
    // An invalid result or a missing row is a failure; the error text is taken from the
    // application's collected messages.
    if (!res.isValid() || !res.FetchRow()) {
        if (error)
            *error = CTarvikApp::TakeErrorMessages();
        return false;
    }
    *steps = {
        {Tr("Пункты предоставления услуг"), Tr("где проект работает с клиентами"),
         CKelda2App::CommandAddress(ID_DIR_POINTS), res.LFieldValue(0) > 0},
        {Tr("Персонал проекта"), Tr("кто предоставляет услуги"),
         CKelda2App::CommandAddress(ID_DIR_STAFF), res.LFieldValue(1) > 0},
        {Tr("Раздаточные материалы и услуги"), Tr("что клиенты получают"),
         CKelda2App::CommandAddress(ID_DIR_MATERIALS), res.LFieldValue(2) > 0},
        {Tr("Информация об организации"), Tr("ваша организация"),
         QString::fromLatin1(kOrgCardAddress), res.LFieldValue(3) > 0},
    };
    return true;
}
