#pragma once
// Drops the report work tables when one of the tables they are built from
// changes, in this copy or another. The application keeps one for the run;
// the schema update makes it at its end.
//
// A notice comes on the window's thread, which must not wait for "dblock"
// while another copy works alone under it (an import, a restore, a long
// build): the drop then marks the tables stale and is tried again on a timer
// until the lock is free.
#include "framework/core/notify_processor.h"

#include <memory>

class CxSQL;
class QTimer;

class CCacheClear : public CxNotifyProcessor {
public:
    // `sql`: the connection to drop through; nullptr uses the base connection.
    explicit CCacheClear(CxSQL* sql = nullptr);
    ~CCacheClear() override;
    void OnNotify(const QString& channel, const QString& message) override;

    // Whether a drop waits for "dblock" to be free.
    bool DropPending() const;

    // How often a drop that found "dblock" taken is tried again.
    static constexpr int kRetryMs = 500;

private:
    void TryDrop();

    CxSQL* m_sql;
    std::unique_ptr<QTimer> m_retry;
};
