#pragma once
// The rows a user may pick from a table (see CSQLAutoComplete) as a list
// model: each row's name as text and its key as KeyRole, in name order,
// fetched in pages; a prefix narrows the list to the names that begin with
// it. The SQL combo list shows it in its drop-down and its completion list.
// It reads its rows again when the change notice of its table comes (a row
// added in another window is offered at once), as many as it had.
// A drop-down's model reads every page off the window's thread
// (CxChoiceReader): the rows come into the list when they arrive (rowsRead);
// until then the list shows what it had, and a read asked for later wins
// over one still on its way. A completion list's model reads on the window's
// thread as the user types, so that what is typed and Enter always meet the
// matches of the text typed.
#include "sql_auto_complete.h"

#include <QAbstractListModel>

class QTimer;

class CxSQLChoiceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles : int { KeyRole = Qt::UserRole + 1 };
    static constexpr int kPageSize = 100;

    enum class Reading { OffWindow, AsTyped };
    explicit CxSQLChoiceModel(Reading reading, QObject* parent = nullptr);

    // What to list; null lists nothing. The model does not own it.
    void SetSource(const CSQLAutoComplete* source);
    const CSQLAutoComplete* Source() const { return m_source; }
    void SetPrefix(const QString& prefix);
    const QString& Prefix() const { return m_prefix; }
    // Loads the first page again.
    void Reload();
    // Whether a read is on its way: its rows are not in the list yet.
    bool IsReading() const { return m_reading; }

    qint64 KeyAt(int row) const;
    // The row of a key among the loaded rows, -1 when not loaded.
    int RowOfKey(qint64 key) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

signals:
    // The rows of a read have come into the list (none when it failed).
    void rowsRead();

private:
    void OnTableChanged(const QString& table);
    // Reads the first rows again, at least as many as were loaded.
    void ReadAgain(int atLeast);
    // The list from the first rows read, or with the page read after it.
    void TakeRows(const QList<QPair<qint64, QString>>& rows, int limit, bool page);

    void Read(const QString& statement, int limit, bool page);

    const Reading m_readingMode;
    const CSQLAutoComplete* m_source = nullptr;
    QTimer* m_reloadTimer;
    QString m_prefix;
    QList<QPair<qint64, QString>> m_rows;
    bool m_atEnd = true;
    bool m_changing = false;
    bool m_reading = false;
    // Counts the reads asked for: the rows of an older one are not taken.
    quint64 m_generation = 0;
};
