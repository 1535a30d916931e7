#pragma once
// One build of a report document off the window's thread: Start takes the
// document's options and preset on the window's thread (TakeRunValues), then
// its RunBuild runs on a thread of its own over a connection of its own, a clone of
// the document's connection (same server, socket, TLS, database, and the
// session settings every connection of the program opens with), so the
// window answers all the while and two windows build at once. Temporary
// tables belong to a session: each run makes its own.
//
// The run hands its progress out as queued signals and takes «Прервать»
// (Cancel) at the document's next step; finished() says how it ended. The
// document must not be touched by the window meanwhile (the window keeps its
// parameters, its build button and its page's commands off); its page, check texts and
// figures are the window's again once finished() has come. Destroying a run
// that is still going cancels it and waits for its end.
#include <QObject>
#include <QString>
#include <memory>

class CRepDoc;
class QThread;

class CRepRun : public QObject {
    Q_OBJECT
public:
    explicit CRepRun(CRepDoc* doc, QObject* parent = nullptr);
    ~CRepRun() override;
    CRepRun(const CRepRun&) = delete;
    CRepRun& operator=(const CRepRun&) = delete;

    // Starts the build on its own thread; finished() follows in any case.
    void Start();
    // The build stops at its next step and keeps the page before it.
    void Cancel();
    bool IsCancelled() const;
    bool IsRunning() const;
    // Waits for the build's thread to end (it has been cancelled, or the
    // caller must not go on before it ends).
    void Wait();

signals:
    void progressBegun(const QString& title, int count);
    void progressRange(int count, const QString& caption);
    // `text` empty: the steps only.
    void progressStep(const QString& text, int steps);
    // `built`: the document has its new page (or, stopped or refused, the one
    // before); false with the reason in `error` when the build failed.
    void finished(bool built, const QString& error);

private:
    class Progress;
    CRepDoc* m_doc;
    std::unique_ptr<Progress> m_progress;
    QThread* m_thread = nullptr;
};
