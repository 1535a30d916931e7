#pragma once
// "Подготовка таблиц ускорения": the window that shows the four steps of the
// fast work tables (CFastTables) as they run, each line ticked when done and
// half-ticked while under way, with a bar over the statements. Start shows
// it and builds the missing tables as a job (CxJobRun: a thread and a
// connection of its own, its locks that session's), so the window answers
// all the while; finished() says how the build ended. The window cannot be
// closed while the build runs, since its steps leave nothing half-built only
// when they end themselves.
#include <QDialog>

class CxJobRun;
class CxSQL;
class QProgressBar;
class QTreeWidget;

class CFastTablesDlg : public QDialog {
    Q_OBJECT
public:
    // sql: the connection the build's own is cloned from (the base
    // connection when null).
    explicit CFastTablesDlg(QWidget* parent = nullptr, CxSQL* sql = nullptr);
    // A build still going is stopped and waited for.
    ~CFastTablesDlg() override;

    // Shows the window and starts the build; false when one runs already.
    // The window stays shown (the caller hides it).
    bool Start();
    bool IsRunning() const { return m_job != nullptr; }

    QTreeWidget* Steps() const { return m_steps; }
    QProgressBar* Bar() const { return m_bar; }

signals:
    // ok: all four tables exist now; else error says why.
    void finished(bool ok, const QString& error);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ShowStep(int step, int state);
    void OnEnded(bool ok, const QString& error);

    CxSQL* m_sql;
    QTreeWidget* m_steps;
    QProgressBar* m_bar;
    CxJobRun* m_job = nullptr;
};
