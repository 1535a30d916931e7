/*
 * Shows HTML news fetched from an address. The copy cached in the profile is shown at once; the
 * address is then fetched. A successful, non-empty reply replaces both the display and the cached
 * copy. A failure leaves the cached copy shown, or a grey note when nothing was cached, and loaded
 * reports the outcome.
 */
#include "html_news.h"

#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
const QString kCacheSection = QStringLiteral("State//Cache//htmlnews");

// The note in place of the news, grey; the translation holds its text only.
QString Note() {
    return QStringLiteral("<p style='color:#606060'>") +
           CxTr()("Новости сейчас недоступны: нет связи с сервером новостей.", "msgNewsUnavailable")
               .toHtmlEscaped() +
           QStringLiteral("</p>");
}
} // namespace

CHTMLNews::CHTMLNews(QWidget* parent)
    : CHTMLStatic(parent), m_network(new QNetworkAccessManager(this)) {
    SetTransparent(true, 0x40000);
}

QString CHTMLNews::CacheEntry(const QString& address) {
    // Each address keeps its own profile entry, named "data_" plus the checksum of its UTF-8
    // bytes.
    return QStringLiteral("data_%1").arg(qChecksum(address.toUtf8()));
}

int CHTMLNews::SetURL(const QString& address) {
    const QString entry = CacheEntry(address);
    const QString kept = CTarvikApp::GetProfileString(kCacheSection, entry);
    // The cached text shows while the request runs; it is empty when the address was never cached.
    SetHTML(kept);
    QNetworkRequest request{QUrl(address)};
    // A reply that exceeds m_timeout ends with an error, so it counts as a failure.
    request.setTransferTimeout(m_timeout);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, entry, kept] {
        // The reply is deleted later because it is still emitting finished.
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        const bool ok = reply->error() == QNetworkReply::NoError && !body.isEmpty();
        if (ok) {
            const QString news = QString::fromUtf8(body);
            SetHTML(news);
            CTarvikApp::WriteProfileString(kCacheSection, entry, news);
        } else if (kept.isEmpty()) {
            SetHTML(Note());
        }
        emit loaded(ok);
    });
    // The result is always 1; whether the fetch succeeded is known only through loaded.
    return 1;
}
