/*
 * Asks the database, in one query, whether any service point that is not a folder has a null or
 * zero town, and supplies the translated message shown when one does.
 */
#include "export_check.h"

#include "framework/core/select/executer.h"
#include "framework/core/translation.h"
#include "model/tables/table_set.h"

bool HasWorkPlaceWithoutTown(CxSQL* sql, QString* error) {
    CxTable_WorkPlace* points = g_pWorkPlaceTable.GetPtr();
    // Without the table there is nothing to ask: the answer is false and the error is left
    // untouched.
    if (!points)
        return false;
    CxExecuter ex(points, sql);
    ex.ASelAll();
    // IFNULL turns a null town into 0, so a null and a zero both count as missing.
    ex.AWhere(QStringLiteral("IFNULL(") + points->GetFieldSQL(points->m_nTown) +
              QStringLiteral(",0)=0"));
    ex.AWhere(QStringLiteral("NOT ") + points->GetFieldSQL(points->m_bIsFolder),
              QStringLiteral("AND"));
    // One row settles the question, so the query stops at the first match.
    ex.ALimit(QStringLiteral("1"));
    CxResult res = ex.ExecSelect();
    if (!res.isValid()) {
        if (error)
            *error = res.Error().text;
        return false;
    }
    // True only when a row came back, meaning at least one point lacks a town.
    return res.FetchRow();
}

QString WorkPlaceTownNotFilledText() {
    return CxTr()("Перед экспортом данных, необходимо заполнить поле «Географическое "
                  "расположение ПОУ» в справочнике «Пункты предоставления услуг».\n"
                  "Для этого, зайдите в справочник «Пункты предоставления услуг», "
                  "поочередно, на каждой записи справочника, кликните правой кнопкой мышки, "
                  "выберите пункт изменить, и заполните поле «Географическое расположение "
                  "ПОУ». \n"
                  "Необходимо указывать конкретный населенный пункт.",
                  "msgWorkplaceTownNotFilled");
}
