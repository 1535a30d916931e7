#pragma once
// Reads the rows of the list fields' drop-down and completion lists (key,
// name) off the window's thread: the statement runs on a thread and a
// session of the reader's own (CxSessionThread::Of), one for the connection
// the lists read through, and the rows come back queued to the window's thread.
// A window that opens with list fields, and a user who types into one, never
// wait for the server: the field is there at once, its rows follow.
// Reads run one after the other in the order asked.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class CxSQL;
class QObject;

class CxChoiceReader {
public:
    using Rows = QList<QPair<qint64, QString>>;
    // The rows read, or ok false when the statement failed (the connection
    // has put why on the error list).
    using Done = std::function<void(const Rows& rows, bool ok)>;

    // On the window's thread: runs `statement` (its first column the key,
    // its second the name) over a session cloned from `base`; `done` follows
    // on the window's thread unless `receiver` is gone by then.
    static void Read(CxSQL* base, const QString& statement, QObject* receiver, Done done);
};
