#pragma once
// One build of a report document off the window's thread: Start takes the
// document's options and preset on the window's thread (TakeRunValues), then
// its RunBuild runs on a thread of its own over a connection of its own, a
// clone of the document's connection (same server, socket, TLS, database, and the
// session settings every connection of the program opens with), so the
// window answers all the while and two windows build at once. Temporary
// tables belong to a session: each run makes its own.
//
// The run hands its progress out as queued signals and takes «Прервать»
// (Cancel): the statement the build runs is stopped on the server at once
// (KILL QUERY of the run's session, sent over the document's connection from
// the window's thread), and the build ends at its next step; finished() says
// how it ended. The document must not be touched by the window meanwhile
// (the window keeps its parameters, its build button and its page's commands
// off); its page, check texts and figures are the window's again once
// finished() has come.
// A build whose connection is lost ends with the page before it and a reason
// for the user.
//
// A window that goes while it builds gives its run up (Abandon): the run is
// stopped, and one that has not ended within a moment keeps the document and
// deletes itself with it once it has, so a closed window never waits for a
// statement. The program's end waits for those runs (WaitAbandoned), stopping
// their statements again and again, before it closes the connection and
// destroys what a run reads (the dictionary, the settings): each step of a
// build reads the stop, so the wait is as long as one step.
#include "framework/core/job_run.h"

class CRepDoc;
class CxSQL;

// The run's machinery (thread, connection, stop, giving up) is every long
// job's (CxJobRun); a build adds the document's values and its page.
class CRepRun : public CxJobRun {
    Q_OBJECT
public:
    explicit CRepRun(CRepDoc* doc, QObject* parent = nullptr);

    // Starts the build on its own thread; finished() follows in any case:
    // `ok` true when the document has its new page (or, stopped or refused,
    // the one before); false with the reason in `error` when the build
    // failed.
    void Start();
    // Gives the run up (its window goes); the document stays with a run that
    // has not ended (CxJobRun::Abandon).
    void Abandon();

    // Gives a connection the session a build runs in (the run's own does so
    // before the build): it reads committed data without locks, and its
    // temporary tables are Aria's, which any binary log takes as statements,
    // where an InnoDB table written at that isolation is refused (error 1665)
    // on a server that logs statements. False, with the server's reason in
    // *error, when the session could not be set so: the run then builds
    // nothing, its page and the user's list say why.
    [[nodiscard]] static bool PrepareBuildSession(CxSQL* sql, QString* error);

private:
    CRepDoc* m_doc;
};
