/*
 * Keeps the application's choice of service points and turns it into what reports and the
 * selection tree need: the grouped tree, point ids and types, a temporary table of chosen ids, and
 * the header paragraph naming them. BuildPoshTree reads the towns first, then the points in the
 * grouping's order. It adds each group node once, keyed by the ids along its path, so that every
 * parent index points at an earlier node. CSelectedPOSH::Create must run before GetName and
 * GetPoshList give anything but empty text. Every query goes to the connection passed in, or to
 * the base connection when that is null.
 */
#include "posh_selection.h"

#include "db/digests.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "model/enums/directory_enums.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace {
constexpr CxTr Tr;

CxSQL* Connection(CxSQL* sql) {
    // A null connection means the application's base connection, so every function here accepts
    // nullptr.
    return sql ? sql : g_pBaseSQLConnection.get();
}

// A name from data exchange may carry the sender's suffix after a back-quote.
QString StripSuffix(const QString& text) {
    // Keeps the text before the first back-quote: "Point`x" gives "Point", and a text with no
    // back-quote is returned whole.
    const qsizetype at = text.indexOf(u'`');
    return at < 0 ? text : text.left(at);
}

QString ErrorOf(const CxResult& res) {
    return res.Error().text;
}

enum Level { kOrg, kTown, kType };
} // namespace

// ---- the selection ----

namespace CPoshSelection {
CxMap<long, QString>* Get() {
    // Used only when the application has no pointer registered under "CSelectedPOSH", for example
    // when there is no application instance.
    static CxMap<long, QString> processSelection;
    if (CTarvikApp* app = CTarvikApp::Instance())
        if (void* p = app->GetAppPointer(QStringLiteral("CSelectedPOSH")))
            return static_cast<CxMap<long, QString>*>(p);
    return &processSelection;
}

void Store(const QList<QPair<long, QString>>& tickedItems) {
    CxMap<long, QString>* selection = Get();
    // The selection is rebuilt from scratch. Group items (id 0) are dropped, and a duplicate id
    // keeps the name of its last occurrence.
    selection->RemoveAll();
    for (const auto& [id, name] : tickedItems)
        if (id > 0)
            selection->FindOrAdd(id)->value = name;
}

QList<long> SelectedIDs() {
    QList<long> ids;
    for (auto* el = Get()->GetHead(); el; el = el->next)
        ids << el->key;
    return ids;
}
} // namespace CPoshSelection

// ---- groupings ----

QList<CPoshGrouping> PoshGroupings() {
    const char* key = "CPoshList::GroupingMenu";
    return {{kPoshByOrg, Tr("Организаци -> ПОУ", key)},
            {kPoshByTownOrg, Tr("Регион -> Организация -> ПОУ", key)},
            {kPoshByOrgTown, Tr("Организация -> Регион -> ПОУ", key)},
            {kPoshByTypeOrg, Tr("Тип ПОУ -> Организация -> ПОУ", key)},
            {kPoshByTypeTownOrg, Tr("Тип ПОУ -> Регион -> Организация -> ПОУ", key)},
            {kPoshByTypeOrgTown, Tr("Тип ПОУ -> Организация -> Регион -> ПОУ", key)}};
}

int CurrentPoshGrouping() {
    const int mode =
        CTarvikApp::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("PoshMode"), 0);
    // A profile value that is not one of the listed groupings falls back to kPoshByOrg.
    for (const CPoshGrouping& grouping : PoshGroupings())
        if (grouping.id == mode)
            return mode;
    return kPoshByOrg;
}

void StorePoshGrouping(int mode) {
    CTarvikApp::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("PoshMode"), mode);
}

bool BuildPoshTree(CxSQL* sql, int mode, QList<CPoshTreeNode>& nodes, QString* error) {
    sql = Connection(sql);
    nodes.clear();
    QHash<long, long> townParents;
    QHash<long, QString> townNames;
    {
        // Towns are read before the points so the parent chain of any town is at hand. A failure
        // here returns before any node is added.
        CxResult towns =
            sql->Execute(QStringLiteral("SELECT ROWID,nGroupID,cShortName FROM towns"));
        if (!towns.isValid()) {
            if (error)
                *error = ErrorOf(towns);
            return false;
        }
        while (towns.FetchRow()) {
            townParents.insert(towns.LFieldValue(0), towns.LFieldValue(1));
            townNames.insert(towns.LFieldValue(0), towns.SFieldValue(2));
        }
    }
    QList<Level> levels;
    QString order;
    // The ORDER BY follows the levels, so rows come in the tree's sibling order and nodes are
    // appended in that order. The default covers kPoshByOrg and any unknown mode.
    switch (mode) {
    case kPoshByTownOrg:
        levels = {kTown, kOrg};
        order = QStringLiteral("cTownName,cOrgID");
        break;
    case kPoshByOrgTown:
        levels = {kOrg, kTown};
        order = QStringLiteral("cOrgID,cTownName");
        break;
    case kPoshByTypeOrg:
        levels = {kType, kOrg};
        order = QStringLiteral("cTypeText,cOrgID");
        break;
    case kPoshByTypeTownOrg:
        levels = {kType, kTown, kOrg};
        order = QStringLiteral("cTypeText,cTownName,cOrgID");
        break;
    case kPoshByTypeOrgTown:
        levels = {kType, kOrg, kTown};
        order = QStringLiteral("cTypeText,cOrgID,cTownName");
        break;
    default:
        levels = {kOrg};
        order = QStringLiteral("cOrgID");
        break;
    }
    // A SQL expression that gives the point type's text for d.nType, sorted and shown as
    // cTypeText.
    const QString typeText = g_pNodeType.Get()->GetSQL(QStringLiteral("d.nType"));
    CxResult rows = sql->Execute(
        QStringLiteral(
            "SELECT d.nRegionDataID,o.cOrgID,d.nTown,t.cFullName AS cTownName,d.nType,") +
        typeText +
        QStringLiteral(" AS cTypeText,d.cString,d.ROWID FROM dir AS d LEFT JOIN orginf AS o ON "
                       "o.ROWID=d.nRegionDataID LEFT JOIN towns AS t ON t.ROWID=d.nTown WHERE "
                       "d.nDirType=1 AND NOT d.bIsFolder ORDER BY ") +
        order + QStringLiteral(",d.cString"));
    if (!rows.isValid()) {
        if (error)
            *error = ErrorOf(rows);
        return false;
    }
    // Returns the new node's index, which later nodes use as their parent.
    const auto add = [&nodes](const QString& caption, long pointId, int parent, long type = 0) {
        nodes.append({caption, pointId, parent, type});
        return int(nodes.size()) - 1;
    };
    // A town under a group node, below the chain of the towns it lies in.
    QHash<QPair<int, long>, int> townNodes;
    // Memoised per (parent node, town), so a town appears once under each group. Its ancestors are
    // created first, top-down. For example, town 5 inside town 2 under group node 3 yields node 2
    // under 3, then node 5 under node 2.
    std::function<int(long, int, QSet<long>&)> townNode = [&](long town, int parent,
                                                              QSet<long>& seen) -> int {
        const auto key = qMakePair(parent, town);
        auto found = townNodes.constFind(key);
        if (found != townNodes.constEnd())
            return *found;
        seen.insert(town);
        int under = parent;
        const long up = townParents.value(town, 0);
        // The chain stops at a parent of 0, at a parent missing from the towns table, or at a town
        // already met on this chain, so a loop like 5→7→5 ends.
        if (up != 0 && townNames.contains(up) && !seen.contains(up))
            under = townNode(up, parent, seen);
        const QString caption = townNames.contains(town)
                                    ? townNames.value(town)
                                    : Tr("Ошибка", "CPoshList::BUILDDATA::GetTownTree");
        const int node = add(caption, 0, under);
        townNodes.insert(key, node);
        return node;
    };
    // Keyed by the ids along the path, so one organisation under two types gets two nodes. With
    // levels {kType, kOrg}, type 2 and organisation 10 give the keys [2] and [2,10].
    QHash<QList<long>, int> groupNodes;
    while (rows.FetchRow()) {
        QList<long> key;
        int parent = -1;
        for (Level level : levels) {
            long id = 0;
            QString caption;
            switch (level) {
            case kOrg:
                id = rows.LFieldValue(0);
                caption = StripSuffix(rows.SFieldValue(1));
                break;
            // No caption here: townNode captions town nodes from the towns table.
            case kTown:
                id = rows.LFieldValue(2);
                break;
            case kType:
                id = rows.LFieldValue(4);
                caption = rows.SFieldValue(5);
                break;
            }
            key.append(id);
            auto found = groupNodes.constFind(key);
            if (found != groupNodes.constEnd()) {
                parent = *found;
                continue;
            }
            int node;
            // A town level may add a whole chain of nodes. Only the innermost town's node is
            // remembered and becomes the parent.
            if (level == kTown) {
                QSet<long> seen;
                node = townNode(id, parent, seen);
            } else {
                node = add(caption, 0, parent);
            }
            groupNodes.insert(key, node);
            parent = node;
        }
        // The point itself hangs under the last group node. It carries its ROWID and its type,
        // which group nodes lack.
        add(StripSuffix(rows.SFieldValue(6)), rows.LFieldValue(7), parent, rows.LFieldValue(4));
    }
    return true;
}

bool PoshPointsOfType(CxSQL* sql, long typeCode, QList<long>& ids, QString* error) {
    ids.clear();
    QString statement = QStringLiteral("SELECT ROWID FROM dir WHERE nDirType=1 AND NOT bIsFolder");
    // -1 selects every point; any other code filters on nType.
    if (typeCode != -1)
        statement += QStringLiteral(" AND nType=%1").arg(typeCode);
    CxResult res = Connection(sql)->Execute(statement + QStringLiteral(" ORDER BY ROWID"));
    if (!res.isValid()) {
        if (error)
            *error = ErrorOf(res);
        return false;
    }
    while (res.FetchRow())
        ids << res.LFieldValue(0);
    return true;
}

bool PoshPointTypes(CxSQL* sql, QList<long>& types, QString* error) {
    types.clear();
    CxResult res = Connection(sql)->Execute(
        QStringLiteral("SELECT nType FROM dir WHERE nDirType=1 AND NOT bIsFolder GROUP BY nType "
                       "ORDER BY nType"));
    if (!res.isValid()) {
        if (error)
            *error = ErrorOf(res);
        return false;
    }
    while (res.FetchRow())
        types << res.LFieldValue(0);
    return true;
}

// ---- the temporary table ----

CSelectedPOSH::CSelectedPOSH(CxSQL* sql) : m_sql(Connection(sql)) {}

CSelectedPOSH::~CSelectedPOSH() = default;

QString CSelectedPOSH::Create(const QMap<long, QString>& points, QString* error) {
    // The earlier table object is released before one of possibly the same name is made, since
    // equal selections give equal names.
    m_table.reset(); // the table made before goes first
    m_names.clear();
    m_points = points;
    QStringList ids;
    // A QMap iterates in ascending key order, so both the ids and m_names come out in id order.
    // The digest of "3,8,12" is therefore the same however the map was filled.
    for (auto it = points.cbegin(); it != points.cend(); ++it) {
        ids << QString::number(it.key());
        m_names << it.value();
    }
    const QString name = QStringLiteral("_tmpPP") + MD5HexOfText(ids.join(u','));
    auto table = std::make_unique<CxSQLTempTable>(
        m_sql, name, QStringLiteral("(ROWID INT NOT NULL PRIMARY KEY)"));
    CxSQLError failure;
    bool ok = table->Create(&failure);
    // Inserts in batches of 1000 rows per statement and stops at the first failure: 2500 ids give
    // statements of 1000, 1000 and 500 rows.
    for (qsizetype at = 0; ok && at < ids.size(); at += 1000) {
        CxResult res =
            m_sql->Execute(QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES (") +
                           ids.mid(at, 1000).join(QStringLiteral("),(")) + u')');
        ok = res.isValid();
        if (!ok)
            failure = res.Error();
    }
    // On failure m_table stays empty, so GetName answers empty text, and the local table object is
    // destroyed on return.
    if (!ok) {
        // The half-made table goes with its object.
        if (error)
            *error = failure.text;
        m_names.clear();
        m_points.clear();
        return QString();
    }
    m_table = std::move(table);
    return name;
}

QString CSelectedPOSH::GetName() const {
    return m_table ? m_table->GetName() : QString();
}

QString CSelectedPOSH::GetPoshList() const {
    return CPoshFilter::GetPoshList(m_sql, m_points);
}

namespace CPoshFilter {
QString GetPoshList(CxSQL* sql, const QMap<long, QString>& points) {
    // No points means no query and no paragraph.
    if (points.isEmpty())
        return QString();
    CxResult rows = Connection(sql)->Execute(QStringLiteral(
        "SELECT d.nRegionDataID,o.cOrgID,d.cString,d.ROWID FROM dir AS d LEFT JOIN orginf AS o "
        "ON o.ROWID=d.nRegionDataID WHERE d.nDirType=1 AND NOT d.bIsFolder ORDER BY "
        "o.cOrgID,d.cString"));
    QString html;
    bool started = false;
    long org = 0;
    QString orgCode;
    QStringList chosen;
    bool allChosen = true;
    // An organisation none of whose points were chosen writes nothing. "все" is written only when
    // every one of its points is in the map.
    const auto flush = [&] {
        if (!started || chosen.isEmpty())
            return;
        html += QStringLiteral("<b>") + SafeHTML(orgCode) + QStringLiteral(":</b> ");
        html += allChosen ? SafeHTML(Tr("все", "CPoshFilter::GetPoshList"))
                          : SafeHTML(chosen.join(QStringLiteral(", ")));
        html += QStringLiteral("<br/>");
    };
    while (rows.FetchRow()) {
        const long rowOrg = rows.LFieldValue(0);
        // Rows are sorted by organisation code, so each organisation's points arrive together and
        // a change of nRegionDataID closes the previous paragraph. With points 1 and 2 under
        // organisation A and only 1 chosen, the output is "<b>A:</b> name1<br/>".
        if (!started || rowOrg != org) {
            flush();
            started = true;
            org = rowOrg;
            orgCode = rows.SFieldValue(1);
            chosen.clear();
            allChosen = true;
        }
        const auto point = points.constFind(rows.LFieldValue(3));
        if (point != points.cend())
            chosen << *point;
        else
            allChosen = false;
    }
    // Writes the paragraph of the last organisation read.
    flush();
    return html;
}
} // namespace CPoshFilter
