/*
 * Builds the tree of service points as a Qt item model and the view that reads it off the window's
 * thread. CPoshTreeModel keeps the nodes in a flat list in which each node names its parent by
 * index. From that list it derives child lists, row positions, and per-node counts of points and
 * ticked points, and the tri-state check boxes are read from those counts. Every tick change goes
 * through SetPoint, which walks up the parent chain, and then Notify. CPoshList asks a session
 * thread for the node list and stamps each request with a generation, so only the latest answer
 * lands. Ticks asked for before the first tree arrives wait in m_pending/m_pendingAll until OnRead
 * applies them.
 */
#include "posh_list.h"

#include "framework/core/sql/session_thread.h"
#include "framework/core/sql_connection.h"
#include "framework/core/translation.h"

#include <QHeaderView>
#include <algorithm>
#include <utility>

// ---- the model ----

void CPoshTreeModel::SetNodes(const QList<CPoshTreeNode>& nodes, const QSet<long>& ticked) {
    // The reset bracket makes attached views drop every index they hold, since the node numbering
    // changes with the new list.
    beginResetModel();
    m_nodes = nodes;
    const int n = int(m_nodes.size());
    m_roots.clear();
    // Every per-node vector is rebuilt at size n and zeroed, so counts from the previous tree
    // never carry over.
    m_children = QVector<QList<int>>(n);
    m_row = QVector<int>(n, 0);
    m_ticked = QVector<char>(n, 0);
    m_leaves = QVector<int>(n, 0);
    m_tickedLeaves = QVector<int>(n, 0);
    // A parent index must be a valid earlier node, and a negative parent makes a root; m_row is
    // the position among siblings, e.g. roots [0,3] and children of 0 [1,2] give m_row 0,0,1,1.
    for (int i = 0; i < n; ++i) {
        QList<int>& siblings = m_nodes[i].parent < 0 ? m_roots : m_children[m_nodes[i].parent];
        m_row[i] = int(siblings.size());
        siblings.append(i);
    }
    // Parents come before their children: count the points bottom up.
    for (int i = n - 1; i >= 0; --i) {
        const CPoshTreeNode& node = m_nodes[i];
        // A pointId above zero marks a point; a group counts only what lies under it, so a group
        // with no points stays at 0/0 and shows unchecked.
        if (node.pointId > 0) {
            m_leaves[i] = 1;
            if (ticked.contains(node.pointId)) {
                m_ticked[i] = 1;
                m_tickedLeaves[i] = 1;
            }
        }
        if (node.parent >= 0) {
            m_leaves[node.parent] += m_leaves[i];
            m_tickedLeaves[node.parent] += m_tickedLeaves[i];
        }
    }
    endResetModel();
}

// The order is the node list's order, which puts parents before their points.
QList<QPair<long, QString>> CPoshTreeModel::TickedItems() const {
    QList<QPair<long, QString>> items;
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].pointId > 0 && m_ticked[i])
            items.append({m_nodes[i].pointId, m_nodes[i].caption});
    return items;
}

QSet<long> CPoshTreeModel::TickedPoints() const {
    QSet<long> ids;
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].pointId > 0 && m_ticked[i])
            ids.insert(m_nodes[i].pointId);
    return ids;
}

// Groups and no-op requests return false before any count moves, so m_tickedLeaves stays equal to
// the ticked points under each node.
bool CPoshTreeModel::SetPoint(int node, bool check, QSet<int>& changed) {
    if (m_nodes[node].pointId <= 0 || bool(m_ticked[node]) == check)
        return false;
    m_ticked[node] = check ? 1 : 0;
    const int delta = check ? 1 : -1;
    // The node and each of its ancestors up to the root take the delta and are marked for a
    // repaint, since any of their tri-states may change.
    for (int i = node; i >= 0; i = m_nodes[i].parent) {
        m_tickedLeaves[i] += delta;
        changed.insert(i);
    }
    return true;
}

// Only CheckStateRole is reported, one notice per changed node; ticksChanged fires once per batch
// and not at all when nothing changed.
void CPoshTreeModel::Notify(const QSet<int>& changed) {
    for (int node : changed) {
        const QModelIndex index = IndexOf(node);
        emit dataChanged(index, index, {Qt::CheckStateRole});
    }
    if (!changed.isEmpty())
        emit ticksChanged();
}

// With all set, ids is ignored; the count is the number of points that actually flipped.
int CPoshTreeModel::SetPointsChecked(const QSet<long>& ids, bool check, bool all) {
    QSet<int> changed;
    int count = 0;
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].pointId > 0 && (all || ids.contains(m_nodes[i].pointId)) &&
            SetPoint(i, check, changed))
            ++count;
    Notify(changed);
    return count;
}

// Depth-first: the node itself is collected first (if it is a point), then its children in row
// order.
void CPoshTreeModel::LeavesOf(int node, QList<int>& leaves) const {
    if (m_nodes[node].pointId > 0)
        leaves.append(node);
    for (int child : m_children[node])
        LeavesOf(child, leaves);
}

// The internal id carries the node's index in m_nodes; the model has only column 0.
QModelIndex CPoshTreeModel::IndexOf(int node) const {
    return createIndex(m_row[node], 0, quintptr(node));
}

QModelIndex CPoshTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return QModelIndex();
    // A valid parent's internal id names the node whose children supply the row.
    const QList<int>& siblings = parent.isValid() ? m_children[int(parent.internalId())] : m_roots;
    if (row >= siblings.size())
        return QModelIndex();
    return IndexOf(siblings[row]);
}

QModelIndex CPoshTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return QModelIndex();
    const int parent = m_nodes[int(child.internalId())].parent;
    return parent < 0 ? QModelIndex() : IndexOf(parent);
}

int CPoshTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_roots.size());
    // Only column 0 has children.
    if (parent.column() != 0)
        return 0;
    return int(m_children[int(parent.internalId())].size());
}

int CPoshTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CPoshTreeModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int node = int(index.internalId());
    switch (role) {
    case Qt::DisplayRole:
        return m_nodes[node].caption;
    case Qt::CheckStateRole:
        // E.g. counts 1 of 2 give PartiallyChecked, 2 of 2 give Checked and 0 gives Unchecked.
        if (m_tickedLeaves[node] == 0)
            return Qt::Unchecked;
        return m_tickedLeaves[node] == m_leaves[node] ? Qt::Checked : Qt::PartiallyChecked;
    case Qt::UserRole:
        return qlonglong(m_nodes[node].pointId);
    default:
        return QVariant();
    }
}

bool CPoshTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // A group takes the tick to all its points.
    const bool check = value.toInt() != Qt::Unchecked;
    QList<int> leaves;
    LeavesOf(int(index.internalId()), leaves);
    QSet<int> changed;
    for (int leaf : leaves)
        SetPoint(leaf, check, changed);
    Notify(changed);
    return true;
}

Qt::ItemFlags CPoshTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

// ---- the tree ----

CPoshList::CPoshList(QWidget* parent) : QTreeView(parent), m_model(new CPoshTreeModel(this)) {
    // The model is parented to the view; its ticksChanged is forwarded as modified, so
    // command-driven tick changes also mark the form changed.
    setObjectName(QStringLiteral("poshTree"));
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_model, &CPoshTreeModel::ticksChanged, this, &CPoshList::modified);
}

void CPoshList::Build() {
    // Bumping the generation makes OnRead drop any answer still pending from an earlier Build; the
    // grouping is captured now, so a later change needs another Build.
    m_reading = true;
    const int generation = ++m_generation;
    const int mode = CurrentPoshGrouping();
    CxSQL* base = m_sql ? m_sql : g_pBaseSQLConnection.get();
    CxSessionThread::Ask(base, QStringLiteral("points tree"), this,
                         [this, generation, mode](CxSQL* session) -> CxSessionThread::Answer {
                             QList<CPoshTreeNode> nodes;
                             QString error;
                             bool ok = false;
                             if (session)
                                 ok = BuildPoshTree(session, mode, nodes, &error);
                             else
                                 error = CxTr()("Нет соединения с сервером базы данных",
                                                "CPoshList::Build");
                             return [this, generation, ok, nodes = std::move(nodes), error] {
                                 OnRead(generation, ok, nodes, error);
                             };
                         });
}

void CPoshList::OnRead(int generation, bool ok, const QList<CPoshTreeNode>& nodes,
                       const QString& error) {
    // A stale answer changes nothing, and m_reading stays as the newer Build left it.
    if (generation != m_generation)
        return;
    m_reading = false;
    if (ok) {
        // Ticks made in the tree shown while the new one was read are kept.
        const bool all = !m_haveTree && m_pendingAll;
        m_model->SetNodes(nodes, m_haveTree ? m_model->TickedPoints() : m_pending);
        m_haveTree = true;
        m_pending.clear();
        m_pendingAll = false;
        if (all)
            m_model->SetPointsChecked({}, true, true);
        expandAll();
    }
    emit read(ok, error);
}

void CPoshList::StoreSelection() {
    CPoshSelection::Store(m_model->TickedItems());
}

QSet<long> CPoshList::TickedPoints() const {
    return m_haveTree ? m_model->TickedPoints() : m_pending;
}

// Before the tree is read only -1 is accepted: check true records "every point", false records
// "none"; either way, ids queued earlier are dropped.
bool CPoshList::CheckByType(bool check, long typeCode, QString* error) {
    if (!m_haveTree) {
        if (typeCode != -1) {
            if (error)
                *error = CxTr()("Пункты предоставления услуг еще не прочитаны",
                                "CPoshList::CheckByType");
            return false;
        }
        m_pending.clear();
        m_pendingAll = check;
        return true;
    }
    if (typeCode == -1) {
        m_model->SetPointsChecked({}, check, true);
        return true;
    }
    QSet<long> ids;
    // Only points are matched against the type code; group nodes are skipped.
    for (const CPoshTreeNode& node : m_model->Nodes())
        if (node.pointId > 0 && node.type == typeCode)
            ids.insert(node.pointId);
    m_model->SetPointsChecked(ids, check);
    return true;
}

void CPoshList::SetTickedPoints(const QSet<long>& ids) {
    if (!m_haveTree) {
        m_pending = ids;
        m_pendingAll = false;
        return;
    }
    // Everything is cleared first, so the result is exactly the ids present in the tree; ids it
    // lacks are ignored.
    m_model->SetPointsChecked({}, false, true);
    m_model->SetPointsChecked(ids, true);
}

// Group nodes are skipped; the set drops duplicate codes and std::sort puts them in ascending
// order.
QList<long> CPoshList::PointTypes() const {
    QSet<long> types;
    for (const CPoshTreeNode& node : m_model->Nodes())
        if (node.pointId > 0)
            types.insert(node.type);
    QList<long> sorted(types.begin(), types.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
