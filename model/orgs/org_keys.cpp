/*
 * Helpers for organisation keys and the material picker, each using the given SQL connection or,
 * when null is passed, the global base connection. StripOrgSuffix trims a key at its backtick,
 * GetOwnOrgID reads the organisation code from orginf, LoadMaterialList fills the picker with
 * offered and chosen materials, and AddLoadMatError reports a material that failed to load.
 */
#include "org_keys.h"

#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <map>

namespace {
// Returns null only when both the argument and the global connection are null; every caller here
// checks for that and gives up.
CxSQL* Connection(CxSQL* sql) {
    return sql ? sql : g_pBaseSQLConnection.get();
}

// nType bits 16..18 all set: the class of materials offered only when chosen
// or flagged.
constexpr long kOnlyWhenChosenClass = 0x70000;
constexpr long kAlwaysOfferFlag = 1; // nSpecFlags bit 0
} // namespace

// Keeps the text before the first backtick, so "ABC`7" gives "ABC"; a key without a backtick comes
// back whole.
QString StripOrgSuffix(QString key) {
    const qsizetype quote = key.indexOf(u'`');
    if (quote >= 0)
        key.truncate(quote);
    return key;
}

QString GetOwnOrgID(CxSQL* sql) {
    sql = Connection(sql);
    if (!sql)
        return QString();
    CxResult res = sql->Execute(QStringLiteral("SELECT cOrgID FROM orginf WHERE ROWID=0"));
    // A missing row, a missing column or a NULL value each yield an empty string rather than an
    // error.
    if (!res.FetchRow() || res.FieldsCount() < 1 || res.IsNull(0))
        return QString();
    return res.SFieldValue(0);
}

bool LoadMaterialList(CxListSelOrderEntries& entries, const QList<int>& chosen, CxSQL* sql) {
    entries.clear();
    sql = Connection(sql);
    if (!sql)
        return false;
    // 458752 is the same mask as kOnlyWhenChosenClass (0x70000), and false sorts before true. So
    // unflagged rows of that class come first, then the rest, each group ordered by name.
    CxResult res = sql->Execute(QStringLiteral(
        "SELECT * FROM dir WHERE dir.nDirType=3 AND IFNULL(dir.bIsFolder,0)=0  ORDER BY "
        "(dir.nType&458752<>458752 OR dir.nSpecFlags&1),dir.cString"));
    if (!res.isValid())
        return false;
    // Chosen rows are held back and appended after the query in the order of their index in
    // chosen, not in SQL order. A chosen id with no dir row adds nothing, and a repeated id counts
    // once because indexOf finds its first place.
    std::map<qsizetype, QString> chosenNames; // by place in `chosen`
    while (res.FetchRow()) {
        const int id = int(res.LFieldValue(QStringLiteral("ROWID")));
        const qsizetype pos = chosen.indexOf(id);
        const QString name = res.SFieldValue(QStringLiteral("cString"));
        if (pos >= 0) {
            chosenNames[pos] = name;
            continue;
        }
        const bool hidden = res.LFieldValue(QStringLiteral("bHidden")) != 0;
        const bool flagged =
            (res.LFieldValue(QStringLiteral("nSpecFlags")) & kAlwaysOfferFlag) != 0;
        const bool onlyWhenChosen = (res.LFieldValue(QStringLiteral("nType")) &
                                     kOnlyWhenChosenClass) == kOnlyWhenChosenClass;
        // An unchosen row is offered only when it is not hidden and is either flagged or outside
        // the only-when-chosen class.
        if (!hidden && (flagged || !onlyWhenChosen))
            entries.append({false, name, id});
    }
    for (const auto& [pos, name] : chosenNames)
        entries.append({true, name, chosen[pos]});
    return true;
}

// Fills the first %d with the material id and the second with the position; if the translated text
// lacks a %d, that value is dropped.
void AddLoadMatError(int position, int materialId) {
    const QString text =
        CxTr()("Ошибка загрузки материала с кодом %d\n(позиция ошибки %d)", "AddLoadMatError");
    QString message = text;
    for (const int value : {materialId, position}) {
        const qsizetype at = message.indexOf(QLatin1String("%d"));
        if (at >= 0)
            message.replace(at, 2, QString::number(value));
    }
    CTarvikApp::AddErrorMessage(message, 0);
}
