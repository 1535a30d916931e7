#include "cache_clear.h"

#include "cache_tables.h"

#include <QTimer>

CCacheClear::CCacheClear(CxSQL* sql) : m_sql(sql), m_retry(std::make_unique<QTimer>()) {
    // The tables the work tables are made from: the reports' data and the
    // clients' dated histories; their space goes back as soon as they
    // change. Whether a work table is current is never taken from here: a
    // build compares the moment it was made at with the data-change counts
    // (CCacheHold), whatever table changed.
    for (const char* table :
         {"dir", "dailyreport", "dailyvisits", "clientdata", "traininglist", "clientdatachanges",
          "drugusedata", "riskbehavior", "socialstatus", "healthstatus"})
        RequestForNotify(QStringLiteral("SQL"), QString::fromLatin1(table));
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
