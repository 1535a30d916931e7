#include "rep_pane.h"

#include "framework/core/files/leftovers.h"
#include "framework/core/files/private_files.h"
#include "framework/core/report/rep_doc.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <atomic>
#include <cctype>
#include <thread>
#include <unistd.h>

namespace {
constexpr CxTr Tr;
// The escapes %XX of a text decoded; a "%" that starts none stays as it is.
QString DecodeEscapes(const QString& text) {
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && isxdigit(uchar(in[i + 1])) &&
            isxdigit(uchar(in[i + 2]))) {
            out += char(QByteArray(in.constData() + i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return QString::fromUtf8(out);
}

// The address of a clicked link as the page wrote it. The engine escapes
// what is not ASCII in an address of a kind it does not know (a command
// address) and leaves a "%" of its text as it stands; QUrl then escapes
// every "%" once more when one of them starts no escape. Web addresses are
// the engine's own kind and stay.
QUrl PageAddress(const QUrl& url) {
    static const QStringList web = {QStringLiteral("http"), QStringLiteral("https"),
                                    QStringLiteral("mailto"), QStringLiteral("file")};
    if (web.contains(url.scheme().toLower()))
        return url;
    return QUrl(DecodeEscapes(QUrl::fromPercentEncoding(url.toEncoded())));
}

QString RendererGone() {
    return Tr("Программа показа страниц отчета завершилась с ошибкой", "CRepPane::Renderer");
}

QString NoSheets() {
    return Tr("Программа показа страниц отчета не подготовила листы", "CRepPane::WritePdf");
}

// A page's file that could not be written, with the system's reason.
QString PageFileFailed(const QString& reason) {
    return Tr("Не удалось записать временный файл страницы отчета: {error}", "CRepPane::ShowPage")
        .replace(QLatin1String("{error}"), reason);
}

// Replaces `to` by the whole of `from`, or leaves it as it was; the
// system's reason when it cannot.
bool CopyWhole(const QString& from, const QString& to, QString* error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString();
        return false;
    }
    // The page holds clients' data: the copy is the owner's alone.
    CxPrivateSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) != source.size() ||
        !target.commit()) {
        if (error)
            *error = target.errorString();
        return false;
    }
    return true;
}

// Fits the page to sheets whose printable width is %1 CSS pixels before the
// engine prints it (its print would cut off what is wider): a page that is
// too wide is scaled to the sheet (CSS zoom) down to %2; below that, every
// innermost table still wider than the sheet at that scale is cut into parts
// of whole columns, each with the table's leading text columns (its row
// labels) and beginning a sheet of its own, and the page takes the scale
// its widest part needs. Cells spanning columns keep the part of their span
// that falls in each part. Answers the scale and the number of parts added.
const char kFitSheetsScript[] = R"(
(function(W, minZoom) {
  var html = document.documentElement;
  var fit = {zoom: 1, continued: 0};
  html.style.width = W + 'px';
  var needed = html.scrollWidth;
  if (needed > W + 1 && W / needed < minZoom) {
    var A = W / minZoom;
    html.style.width = A + 'px';
    var room = A - 24;
    Array.from(document.querySelectorAll('table')).filter(function(t) {
      return !t.querySelector('table') && t.getBoundingClientRect().width > room;
    }).forEach(function(t) { fit.continued += split(t, room); });
    needed = html.scrollWidth;
  }
  html.style.width = '';
  if (needed > W + 1) {
    fit.zoom = Math.max(minZoom, W / needed);
    html.style.zoom = String(fit.zoom);
  }
  return fit;

  function split(table, room) {
    var rows = Array.from(table.rows), taken = [], cells = [], n = 0;
    rows.forEach(function(r, y) {
      taken[y] = taken[y] || [];
      var x = 0;
      Array.from(r.cells).forEach(function(cell) {
        while (taken[y][x]) x++;
        var cs = Math.max(1, cell.colSpan), rs = Math.max(1, cell.rowSpan);
        for (var yy = y; yy < Math.min(rows.length, y + rs); yy++) {
          taken[yy] = taken[yy] || [];
          for (var xx = x; xx < x + cs; xx++) taken[yy][xx] = true;
        }
        cells.push({cell: cell, row: r, x: x, span: cs});
        x += cs;
        n = Math.max(n, x);
      });
    });
    if (n < 2) return 0;
    // Each column's width and whether it holds text (a label) or figures.
    var width = [], texts = [], figures = [];
    for (var i = 0; i < n; i++) { width[i] = 0; texts[i] = 0; figures[i] = 0; }
    var figure = /^[\s\d.,%+\-\u2212]*\d[\s\d.,%+\-\u2212]*$/;
    cells.forEach(function(c) {
      if (c.span != 1) return;
      width[c.x] = Math.max(width[c.x], c.cell.getBoundingClientRect().width + 2);
      var text = c.cell.textContent.trim();
      if (text) { if (figure.test(text)) figures[c.x]++; else texts[c.x]++; }
    });
    var labels = 1;
    while (labels < n - 1 && texts[labels] > figures[labels]) labels++;
    var sum = function(a, b) { var w = 0; for (var i = a; i < b; i++) w += width[i]; return w; };
    while (labels > 1 && sum(0, labels) > room / 2) labels--;
    var parts = [], a = labels, used = sum(0, labels);
    while (a < n) {
      var b = a + 1, w = used + width[a];
      while (b < n && w + width[b] <= room) { w += width[b]; b++; }
      parts.push([a, b]);
      a = b;
    }
    if (parts.length < 2) return 0;
    var byRow = new Map();
    cells.forEach(function(c) {
      if (!byRow.has(c.row)) byRow.set(c.row, []);
      byRow.get(c.row).push(c);
    });
    var overlap = function(a, b, c, d) { return Math.max(0, Math.min(b, d) - Math.max(a, c)); };
    var row = function(r, part) {
      var out = r.cloneNode(false);
      (byRow.get(r) || []).forEach(function(c) {
        var k = overlap(c.x, c.x + c.span, 0, labels) +
                overlap(c.x, c.x + c.span, part[0], part[1]);
        if (!k) return;
        var cell = c.cell.cloneNode(true);
        cell.colSpan = k;
        out.appendChild(cell);
      });
      return out;
    };
    parts.forEach(function(part, k) {
      var copy = table.cloneNode(false);
      copy.removeAttribute('id');
      if (k > 0) copy.style.breakBefore = 'page';
      Array.from(table.children).forEach(function(child) {
        var tag = child.tagName;
        if (tag == 'COLGROUP' || tag == 'COL') return;
        if (tag == 'TR') { copy.appendChild(row(child, part)); return; }
        if (tag != 'THEAD' && tag != 'TBODY' && tag != 'TFOOT') {
          copy.appendChild(child.cloneNode(true));
          return;
        }
        var section = child.cloneNode(false);
        Array.from(child.children).forEach(function(r) {
          if (r.tagName == 'TR') section.appendChild(row(r, part));
        });
        copy.appendChild(section);
      });
      table.parentNode.insertBefore(copy, table);
    });
    table.parentNode.removeChild(table);
    return parts.length - 1;
  }
})(%1, %2)
)";

// The empty page the engine starts with.
QUrl Blank() {
    return QUrl(QStringLiteral("about:blank"));
}
} // namespace

// The pane's page: a clicked link goes to the pane instead of navigating,
// and nothing but the pane's own page is ever loaded (no forms, no going
// back to a page whose file is gone).
class CRepPanePage : public QWebEnginePage {
public:
    explicit CRepPanePage(CRepPane* pane) : QWebEnginePage(pane), m_pane(pane) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (m_pane->IsOwnPage(url))
            return true;
        if (type == NavigationTypeLinkClicked && isMainFrame)
            emit m_pane->linkClicked(PageAddress(url));
        return false;
    }
    // A report page runs no scripts; what the engine says on the page's
    // console (its own notes on the page's layout) is no one's business.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

private:
    CRepPane* m_pane;
};

CRepPane::CRepPane(QWidget* parent) : QWebEngineView(parent) {
    auto* page = new CRepPanePage(this);
    // A report page needs no scripts of its own; the pane's own questions
    // (scroll, width) run in a world of their own, which this does not stop.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // Only the end of the pane's own load counts (not a move to an anchor
        // of the page).
        if (m_requested.isEmpty() || info.status() == QWebEngineLoadingInfo::LoadStartedStatus ||
            info.url().adjusted(QUrl::RemoveFragment) != m_requested)
            return;
        const QUrl ended = std::exchange(m_requested, QUrl());
        if (ended == m_url && m_urlSerial == m_serial && m_loading) {
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                OnLoaded(true);
            else
                OnLoaded(false, Tr("Не удалось показать страницу отчета", "CRepPane::WaitLoaded"));
            return;
        }
        // A page written while another loaded waited for its end.
        LoadGiven();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        const QUrl ended = std::exchange(m_requested, QUrl());
        if (!ended.isEmpty() && ended == m_url && m_urlSerial == m_serial && m_loading) {
            OnLoaded(false, RendererGone());
            return;
        }
        // A page written meanwhile starts a renderer of its own.
        LoadGiven();
    });
    // The engine's renderer takes a second or two to start: it starts now,
    // while the user chooses what to build, not when the first page comes.
    m_requested = Blank();
    load(m_requested);
}

// A page's file written on a thread of its own, started with the page and
// joined before what it wrote is read: the page goes to the thread at its
// start and comes back at its end, hand-overs the thread sanitizer sees (a
// pool hands its tasks to the threads it keeps through Qt's own locks, which
// it cannot see).
struct CRepPane::Writing {
    quint64 serial = 0;
    Written written;
    std::atomic<bool> done{false};
    std::thread thread;
};

CRepPane::~CRepPane() {
    // A file still being written goes as soon as it is.
    for (const std::unique_ptr<Writing>& writing : m_writing) {
        writing->thread.join();
        if (!writing->written.path.isEmpty())
            QFile::remove(writing->written.path);
    }
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

void CRepPane::PrepareApplication() {
    // The engine draws through a graphics context shared with the windows'.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine's renderer refuses to start inside its sandbox as root (a
    // container, a build machine); there it runs without one.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString CRepPane::TemporaryFileTemplate(const QString& kind, const QString& suffix) {
    return QDir::temp().filePath(QStringLiteral("kelda-%1-%2-XXXXXX.%3")
                                     .arg(kind)
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(suffix));
}

QStringList CRepPane::RemoveLeftovers() {
    static const QRegularExpression pattern(
        QStringLiteral("^kelda-(report|print|sheets|page)-(?<pid>[1-9][0-9]{0,9})-[A-Za-z0-9]{6}\\."
                       "(html|pdf)$"));
    return CxLeftovers::Remove(QDir::tempPath(), pattern);
}

CRepPane::Written CRepPane::WritePage(const QString& html) {
    // Written once and closed: the file outlives this object, and the pane
    // removes it when the page goes.
    QTemporaryFile file(TemporaryFileTemplate(QStringLiteral("report"), QStringLiteral("html")));
    file.setAutoRemove(false);
    Written written;
    if (!file.open() || file.write(CRepScreenPage::Make(html)) < 0 || !file.flush()) {
        // The system's reason; the message around it is made on the
        // window's thread, where the dictionary is.
        written.error = file.errorString();
        if (file.isOpen())
            file.remove();
        return written;
    }
    file.close();
    written.path = file.fileName();
    return written;
}

void CRepPane::ShowPage(const QString& html, QPointF scroll) {
    const quint64 serial = ++m_serial;
    m_html = html;
    m_scroll = scroll;
    m_loading = true;
    m_error.clear();
    auto writing = std::make_unique<Writing>();
    writing->serial = serial;
    Writing* own = writing.get();
    // The text goes to the thread shared, not copied: it is only read there.
    own->thread = std::thread([this, own, html] {
        own->written = WritePage(html);
        own->done.store(true);
        // By name and with nothing of this thread's: the window's thread
        // takes the file from `own` once it has joined the thread.
        QMetaObject::invokeMethod(this, "OnPagesWritten", Qt::QueuedConnection);
    });
    m_writing.push_back(std::move(writing));
}

void CRepPane::OnPagesWritten() {
    std::vector<std::unique_ptr<Writing>> ended;
    for (auto it = m_writing.begin(); it != m_writing.end();) {
        if ((*it)->done.load()) {
            ended.push_back(std::move(*it));
            it = m_writing.erase(it);
        } else {
            ++it;
        }
    }
    // In the order the pages were given; what each shows may give another.
    for (const std::unique_ptr<Writing>& writing : ended) {
        writing->thread.join();
        OnWritten(writing->written, writing->serial);
    }
}

void CRepPane::OnWritten(const Written& written, quint64 serial) {
    if (serial != m_serial) {
        // A later page was given meanwhile: this one is never shown.
        if (!written.path.isEmpty())
            QFile::remove(written.path);
        return;
    }
    if (written.path.isEmpty()) {
        OnLoaded(false, PageFileFailed(written.error));
        return;
    }
    // The page shown before is left now; its file may go.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path = written.path;
    m_url = QUrl::fromLocalFile(m_path);
    m_urlSerial = serial;
    LoadGiven();
}

void CRepPane::LoadGiven() {
    // The engine may tell the end of a load given while another is under
    // way under the other's address, or not at all, so a page goes to it
    // only once the load before has ended; the page given last is loaded
    // then.
    if (!m_requested.isEmpty() || !m_loading || m_url.isEmpty() || m_urlSerial != m_serial)
        return;
    m_requested = m_url;
    load(m_requested);
}

void CRepPane::OnLoaded(bool ok, const QString& error) {
    m_loading = false;
    m_error = ok ? QString() : error;
    if (ok && !m_scroll.isNull())
        page()->runJavaScript(
            QStringLiteral("window.scrollTo(%1,%2)").arg(m_scroll.x()).arg(m_scroll.y()),
            QWebEngineScript::ApplicationWorld);
    if (!ok)
        emit pageFailed(m_error);
    emit pageLoaded(ok);
}

bool CRepPane::IsOwnPage(const QUrl& url) const {
    const QUrl page = url.adjusted(QUrl::RemoveFragment);
    if (!m_requested.isEmpty() && page == m_requested)
        return true;
    return m_url.isEmpty() ? url == Blank() : page == m_url;
}

bool CRepPane::Loaded(QString* error) const {
    if (m_error.isEmpty() && !m_url.isEmpty())
        return true;
    if (error)
        *error =
            m_error.isEmpty() ? Tr("Отчет еще не сформирован", "CRepPane::WaitLoaded") : m_error;
    return false;
}

void CRepPane::WhenLoaded(QObject* context, Done done) {
    const QPointer<CRepPane> self(this);
    auto answer = [self, context, done = std::move(done)] {
        if (!self) {
            done(false, RendererGone());
            return;
        }
        // Another page was given meanwhile: the answer is of that one.
        if (self->m_loading) {
            self->WhenLoaded(context, done);
            return;
        }
        QString error;
        const bool ok = self->Loaded(&error);
        done(ok, error);
    };
    if (m_loading)
        connect(this, &CRepPane::pageLoaded, context, std::move(answer),
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
        QMetaObject::invokeMethod(context, std::move(answer), Qt::QueuedConnection);
}

namespace {
// An answer of the engine given once, by the event loop, to `context` while
// it lives: the engine's callback, or the end of its renderer, whichever
// comes first.
template <class... Args> class OnceAnswer {
public:
    OnceAnswer(QObject* context, std::function<void(Args...)> done)
        : m_state(std::make_shared<State>(State{context, std::move(done)})) {}
    void operator()(Args... args) const {
        if (!m_state->context || !m_state->done)
            return;
        QMetaObject::invokeMethod(
            m_state->context.data(),
            [done = std::exchange(m_state->done, {}), args...] { done(args...); },
            Qt::QueuedConnection);
    }

private:
    struct State {
        QPointer<QObject> context;
        std::function<void(Args...)> done;
    };
    std::shared_ptr<State> m_state;
};
} // namespace

void CRepPane::NeededWidth(double width, QObject* context, std::function<void(double)> done) {
    const QPointer<CRepPane> self(this);
    WhenLoaded(context, [self, width, context, done = std::move(done)](bool ok, const QString&) {
        if (!ok || !self) {
            done(0);
            return;
        }
        // The page laid out whole, as wide as the sheet: what overflows it
        // shows in the document's scroll width. The page's own width and
        // the pane's layout come back after.
        const QString script =
            QStringLiteral("(function(w,a){var e=document.documentElement,s=e.style.width;"
                           "e.setAttribute(a,'');e.style.width=w+'px';var n=e.scrollWidth;"
                           "e.style.width=s;e.removeAttribute(a);return n;})(%1,'%2')")
                .arg(width)
                .arg(QLatin1String(CRepPane::kWholeLayout));
        const OnceAnswer<double> answer(context, done);
        self->page()->runJavaScript(
            script, QWebEngineScript::ApplicationWorld,
            [answer](const QVariant& result) { answer(result.toDouble()); });
        connect(
            self->page(), &QWebEnginePage::renderProcessTerminated, context,
            [answer] { answer(0); }, Qt::SingleShotConnection);
    });
}

bool CRepPane::TooLongForSheets(QString* error) const {
    // The engine would end on a page of that length, as it would on the
    // screen: the whole report goes to the saved file and the workbook.
    if (!CRepScreenPage::IsCut(m_html))
        return false;
    if (error)
        *error = Tr("Отчет слишком велик для печати и PDF. Весь отчет записывается кнопкой "
                    "«Сохранить» (страница HTML) и передается в книгу MS Excel; чтобы "
                    "напечатать его, сформируйте его за меньший период или по меньшему "
                    "числу пунктов.",
                    "CRepPane::WritePdf");
    return true;
}

// One print of the page: its files and the engine's page that prints it, the
// asker's child, so that the asker's end drops the print and its files (a
// print dropped late may still write its own file, then in the temporary
// folder). The sheets come from the page as saved, not from the screen's,
// whose tables are cut into groups: a page of its own, loaded from a file of
// its own, for as long as it prints.
class CRepPane::Printing : public QObject {
public:
    Printing(CRepPane* pane, QObject* context, const QString& path, Done done)
        : QObject(context), m_pane(pane), m_path(path), m_done(std::move(done)),
          m_page(TemporaryFileTemplate(QStringLiteral("print"), QStringLiteral("html"))),
          m_pdf(TemporaryFileTemplate(QStringLiteral("sheets"), QStringLiteral("pdf"))) {}

    void Start(const QString& html, const QPageLayout& layout) {
        if (!m_page.open() || m_page.write(CRepDoc::StandalonePage(html).toUtf8()) < 0 ||
            !m_page.flush()) {
            Finish(false, PageFileFailed(m_page.errorString()));
            return;
        }
        m_page.close();
        // The engine writes into a file of the temporary folder, and the
        // file asked for is replaced only by a whole PDF.
        if (!m_pdf.open()) {
            Finish(false, PageFileFailed(m_pdf.errorString()));
            return;
        }
        m_pdf.close();
        auto* printing = new QWebEnginePage(m_pane->page()->profile(), this);
        printing->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        printing->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                           false);
        // The engine lays a sheet out at 96 CSS pixels an inch.
        const double sheetWidth = layout.paintRect(QPageLayout::Inch).width() * 96;
        const QString enginePath = m_pdf.fileName();
        const QPointer<Printing> self(this);
        connect(printing, &QWebEnginePage::loadFinished, this, [=, this](bool loaded) {
            if (!loaded) {
                Finish(false, NoSheets());
                return;
            }
            // The page goes to the sheets once it fits them.
            printing->runJavaScript(
                QString::fromLatin1(kFitSheetsScript).arg(sheetWidth).arg(kMinPrintScale),
                QWebEngineScript::ApplicationWorld,
                [self, printing, enginePath, layout](const QVariant& answer) {
                    if (!self)
                        return;
                    const QVariantMap fitted = answer.toMap();
                    if (self->m_pane) {
                        self->m_pane->m_fit.scale =
                            fitted.value(QStringLiteral("zoom"), 1.0).toDouble();
                        self->m_pane->m_fit.continued =
                            fitted.value(QStringLiteral("continued")).toInt();
                    }
                    printing->printToPdf(enginePath, layout);
                });
        });
        connect(printing, &QWebEnginePage::pdfPrintingFinished, this,
                [this, enginePath](const QString& written, bool success) {
                    if (written != enginePath)
                        return;
                    if (!success || QFileInfo(enginePath).size() == 0) {
                        Finish(false, NoSheets());
                        return;
                    }
                    QString error;
                    const bool copied = CopyWhole(enginePath, m_path, &error);
                    Finish(copied, error);
                });
        connect(printing, &QWebEnginePage::renderProcessTerminated, this,
                [this] { Finish(false, RendererGone()); });
        printing->load(QUrl::fromLocalFile(m_page.fileName()));
    }

private:
    // Told once, by the event loop; the print goes with its files.
    void Finish(bool ok, const QString& error) {
        if (!m_done)
            return;
        QMetaObject::invokeMethod(
            parent(), [done = std::exchange(m_done, {}), ok, error] { done(ok, error); },
            Qt::QueuedConnection);
        deleteLater();
    }

    QPointer<CRepPane> m_pane;
    QString m_path;
    Done m_done;
    QTemporaryFile m_page;
    QTemporaryFile m_pdf;
};

void CRepPane::WritePdf(const QString& path, const QPageLayout& layout, QObject* context,
                        Done done) {
    const QPointer<CRepPane> self(this);
    WhenLoaded(context, [self, path, layout, context,
                         done = std::move(done)](bool ok, const QString& error) {
        if (!ok || !self) {
            done(false, error);
            return;
        }
        QString refused;
        if (self->TooLongForSheets(&refused)) {
            done(false, refused);
            return;
        }
        self->m_fit = SheetsFit();
        (new Printing(self, context, path, done))->Start(self->m_html, layout);
    });
}

QPointF CRepPane::ScrollPosition() const {
    return page()->scrollPosition();
}

void CRepPane::contextMenuEvent(QContextMenuEvent* event) {
    // Only what a report page is for: copying its text.
    QMenu menu(this);
    QAction* copy = menu.addAction(Tr("Копировать", "CRepPane::Copy"), this,
                                   [this] { page()->triggerAction(QWebEnginePage::Copy); });
    copy->setEnabled(hasSelection());
    menu.addAction(Tr("Выделить все", "CRepPane::SelectAll"), this,
                   [this] { page()->triggerAction(QWebEnginePage::SelectAll); });
    menu.exec(event->globalPos());
}
