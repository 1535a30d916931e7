#include "cache_clear.h"

#include "cache_tables.h"
#include "watched_tables.h"

#include <QTimer>

CCacheClear::CCacheClear(CxSQL* sql) : m_sql(sql), m_retry(std::make_unique<QTimer>()) {
    // Every data table: the work tables are of one moment of all the data
    // the builds read (the marker's counts), so a change of any of them
    // leaves them stale, and the space goes back at once.
    for (const QString& table : WatchedDataTables())
        RequestForNotify(QStringLiteral("SQL"), table);
    m_retry->setInterval(kRetryMs);
    QObject::connect(m_retry.get(), &QTimer::timeout, [this] { TryDrop(); });
}

CCacheClear::~CCacheClear() = default;

void CCacheClear::OnNotify(const QString&, const QString&) {
    TryDrop();
}

bool CCacheClear::DropPending() const {
    return m_retry->isActive();
}

void CCacheClear::TryDrop() {
    // A failed drop is on the error list already; trying it again every
    // moment would fill the list, and the next notice tries again anyway.
    if (DropCacheTablesNow(m_sql) == CacheDrop::LockBusy)
        m_retry->start();
    else
        m_retry->stop();
}
