/*
 * Keeps the loaded (key, name) pairs of a CSQLAutoComplete source as a flat list model. SetSource,
 * SetPrefix, Reload and the table-change timer all go through ReadAgain, which replaces the list
 * with whole first pages; fetchMore appends one page after the last pair. Read either runs the
 * statement at once (AsTyped) or hands it to CxChoiceReader, and a generation counter lets the
 * callback drop the rows of any read older than the latest. TakeRows installs the rows a read
 * delivers, while m_changing and m_reading keep canFetchMore false during a change or a read.
 */
#include "sql_choice_model.h"

#include "choice_reader.h"
#include "framework/core/notify/table_change_notifier.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_result.h"
#include "framework/core/table/cx_table.h"

#include <QTimer>

CxSQLChoiceModel::CxSQLChoiceModel(Reading reading, QObject* parent)
    : QAbstractListModel(parent), m_readingMode(reading), m_reloadTimer(new QTimer(this)) {
    // A single-shot, zero-interval timer folds several change notices from one event-loop pass
    // into one reload, which reads at least as many rows as are loaded when it fires.
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(0);
    connect(m_reloadTimer, &QTimer::timeout, this, [this] { ReadAgain(int(m_rows.size())); });
    connect(CxTableChangeNotifier::Instance(), &CxTableChangeNotifier::tableChanged, this,
            &CxSQLChoiceModel::OnTableChanged);
}

void CxSQLChoiceModel::OnTableChanged(const QString& table) {
    const CxTable* source = m_source ? m_source->GetTable() : nullptr;
    if (source && source->GetSQLTable().compare(table, Qt::CaseInsensitive) == 0)
        m_reloadTimer->start(0);
}

void CxSQLChoiceModel::SetSource(const CSQLAutoComplete* source) {
    if (source != m_source && !m_rows.isEmpty()) {
        // Another table's rows are no choice while this one's are read.
        beginResetModel();
        m_rows.clear();
        m_atEnd = true;
        endResetModel();
    }
    m_source = source;
    Reload();
}

void CxSQLChoiceModel::SetPrefix(const QString& prefix) {
    // An empty list is read again even for the same prefix.
    if (prefix == m_prefix && !m_rows.isEmpty())
        return;
    m_prefix = prefix;
    Reload();
}

void CxSQLChoiceModel::Reload() {
    ReadAgain(0);
}

void CxSQLChoiceModel::ReadAgain(int atLeast) {
    // This read supersedes a pending change reload, and the incremented generation makes any read
    // still on its way be ignored.
    m_reloadTimer->stop();
    ++m_generation;
    // Whole pages, so that the list goes on after them as before.
    const int limit = qMax(kPageSize, (atLeast + kPageSize - 1) / kPageSize * kPageSize);
    const QString statement = m_source ? m_source->MatchSQL(m_prefix, limit) : QString();
    // No source, or a table without key or name columns, empties the list and marks it at its end.
    if (statement.isEmpty()) {
        m_reading = false;
        TakeRows({}, limit, false);
        return;
    }
    Read(statement, limit, false);
}

void CxSQLChoiceModel::Read(const QString& statement, int limit, bool page) {
    if (m_readingMode == Reading::AsTyped) {
        CxChoiceReader::Rows rows;
        // Runs blocking on the calling thread. Read is reached only with a statement built from
        // m_source, so m_source is set here.
        CxResult res = m_source->Connection()->Execute(statement);
        while (res.FetchRow())
            rows.append({res.SFieldValue(0).toLongLong(), res.SFieldValue(1)});
        m_reading = false;
        TakeRows(rows, limit, page);
        return;
    }
    m_reading = true;
    const quint64 generation = m_generation;
    CxChoiceReader::Read(m_source->Connection(), statement, this,
                         [this, generation, limit, page](const CxChoiceReader::Rows& rows, bool) {
                             // A read asked for after this one has bumped the generation, so these
                             // rows are stale.
                             if (generation != m_generation)
                                 return;
                             m_reading = false;
                             TakeRows(rows, limit, page);
                         });
}

void CxSQLChoiceModel::TakeRows(const QList<QPair<qint64, QString>>& rows, int limit, bool page) {
    // m_changing keeps canFetchMore false while views react to the begin/end signals.
    m_changing = true;
    if (page) {
        // A short page ends the list; for example, 37 rows against a limit of 100. An empty page
        // inserts nothing but still ends the list and emits rowsRead.
        m_atEnd = rows.size() < limit;
        if (!rows.isEmpty()) {
            beginInsertRows(QModelIndex(), int(m_rows.size()),
                            int(m_rows.size() + rows.size()) - 1);
            m_rows.append(rows);
            endInsertRows();
        }
    } else {
        beginResetModel();
        m_rows = rows;
        m_atEnd = rows.size() < limit;
        endResetModel();
    }
    m_changing = false;
    emit rowsRead();
}

qint64 CxSQLChoiceModel::KeyAt(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].first : -1;
}

int CxSQLChoiceModel::RowOfKey(qint64 key) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].first == key)
            return i;
    return -1;
}

int CxSQLChoiceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CxSQLChoiceModel::data(const QModelIndex& index, int role) const {
    // An invalid index asks for nothing (views and the model tester ask so);
    // only a valid one is checked.
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const auto& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.second;
    case KeyRole:
        return row.first;
    default:
        return QVariant();
    }
}

bool CxSQLChoiceModel::canFetchMore(const QModelIndex& parent) const {
    // Refusing to fetch while a read is on its way stops two pages from being read after the same
    // last pair.
    return !parent.isValid() && m_source && !m_atEnd && !m_changing && !m_reading;
}

void CxSQLChoiceModel::fetchMore(const QModelIndex& parent) {
    // An empty list has no pair to continue after; its first rows come from ReadAgain instead.
    if (!canFetchMore(parent) || m_rows.isEmpty())
        return;
    const auto last = m_rows.last();
    const QString statement = m_source->MatchSQL(m_prefix, kPageSize, &last);
    if (!statement.isEmpty())
        Read(statement, kPageSize, true);
}
