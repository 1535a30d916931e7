#pragma once
// The tree of service points with tri-state check boxes: the points under
// their groups in the grouping the user chose ("Settings/PoshMode"); a group
// shows ticked, unticked or partly ticked after its points, and ticking it
// ticks or clears all of them. The window that starts a build writes its
// ticked points into the application's choice (StoreSelection) and hands
// them to its build.
#include "reports/base/core/posh_selection.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QTreeView>
#include <QVector>

class CxSQL;

// The tree as an item model: one column, the caption, and the check state;
// Qt::UserRole gives a point's id (0 for a group).
class CPoshTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    // Replaces the tree; the points of `ticked` come ticked.
    void SetNodes(const QList<CPoshTreeNode>& nodes, const QSet<long>& ticked);
    const QList<CPoshTreeNode>& Nodes() const { return m_nodes; }
    // The ticked points (id and caption), in tree order.
    QList<QPair<long, QString>> TickedItems() const;
    QSet<long> TickedPoints() const;
    // Ticks or clears the points of the ids (every point when `all`);
    // answers how many changed.
    int SetPointsChecked(const QSet<long>& ids, bool check, bool all = false);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The user (or a command) changed the ticks.
    void ticksChanged();

private:
    QModelIndex IndexOf(int node) const;
    // Sets a point's tick, keeping the counts of its groups; answers whether
    // it changed. Changed nodes are collected for one notice.
    bool SetPoint(int node, bool check, QSet<int>& changed);
    void Notify(const QSet<int>& changed);
    void LeavesOf(int node, QList<int>& leaves) const;

    QList<CPoshTreeNode> m_nodes;
    QList<int> m_roots;
    QVector<QList<int>> m_children;
    QVector<int> m_row;     // position among its siblings
    QVector<char> m_ticked; // points only
    QVector<int> m_leaves;  // points under a node (1 for a point)
    QVector<int> m_tickedLeaves;
};

class CPoshList : public QTreeView {
    Q_OBJECT
public:
    explicit CPoshList(QWidget* parent = nullptr);

    // The connection the tree reads (default: the base connection).
    void SetSQL(CxSQL* sql) { m_sql = sql; }
    // (Re)reads the tree in the current grouping, keeping the ticks, on a
    // thread and a session of its own: a busy server never holds the
    // window. `read` follows; until then the tree shown stays.
    void Build();
    // A read is under way.
    bool IsReading() const { return m_reading; }
    // The tree has been read once: until then the ticks asked for wait for it.
    bool HasTree() const { return m_haveTree; }
    // The application's choice becomes the ticked points (where a new window
    // starts from).
    void StoreSelection();
    // Ticks (check) or clears the points of a type; -1: every point. Before
    // the tree is read only -1 is taken (false with the reason otherwise).
    bool CheckByType(bool check, long typeCode, QString* error = nullptr);
    // The ticked points; before the tree is read, those it will come with
    // (TicksKnown is false when that is "every point", not yet known).
    QSet<long> TickedPoints() const;
    bool TicksKnown() const { return m_haveTree || !m_pendingAll; }
    void SetTickedPoints(const QSet<long>& ids);
    // The types of the points in the tree, in code order.
    QList<long> PointTypes() const;
    CPoshTreeModel* Model() const { return m_model; }

signals:
    // The ticks changed (the form holds changes).
    void modified();
    // A read has ended: the tree is the new one, or (ok false) the one
    // before stays and `error` says why.
    void read(bool ok, const QString& error);

private:
    void OnRead(int generation, bool ok, const QList<CPoshTreeNode>& nodes, const QString& error);

    CPoshTreeModel* m_model;
    CxSQL* m_sql = nullptr;
    bool m_reading = false;
    bool m_haveTree = false;
    // The read under way; an answer of an earlier one is dropped.
    int m_generation = 0;
    // The ticks the first tree comes with (every point when m_pendingAll).
    QSet<long> m_pending;
    bool m_pendingAll = false;
};
