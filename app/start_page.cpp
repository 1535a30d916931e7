#include "start_page.h"

#include "backup_reminder.h"
#include "exchange/widgets/org_info_view.h"
#include "first_steps.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "html_news.h"
#include "kelda2_app.h"
#include "model/config/configuration.h"
#include "rep_menu.h"

#include <QFrame>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr CxTr Tr("CKelda2View::DoDataExchange");

constexpr int kStartPicture = 1268;

// The start-page picture: hands passing on a parcel, painted (the program
// ships no picture files).
QPixmap StartPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(220, 232, 248));
    sky.setColorAt(1, QColor(250, 252, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 10, 10);
    const qreal w = size.width(), h = size.height();
    p.setBrush(QColor(210, 40, 50));
    QPainterPath ribbon;
    ribbon.moveTo(w * 0.5, h * 0.22);
    ribbon.cubicTo(w * 0.38, h * 0.05, w * 0.28, h * 0.35, w * 0.5, h * 0.62);
    ribbon.cubicTo(w * 0.72, h * 0.35, w * 0.62, h * 0.05, w * 0.5, h * 0.22);
    p.drawPath(ribbon);
    p.setBrush(QColor(60, 120, 200));
    p.drawEllipse(QPointF(w * 0.22, h * 0.55), h * 0.12, h * 0.12);
    p.drawRoundedRect(QRectF(w * 0.12, h * 0.68, w * 0.2, h * 0.3), 12, 12);
    p.setBrush(QColor(70, 160, 120));
    p.drawEllipse(QPointF(w * 0.78, h * 0.55), h * 0.12, h * 0.12);
    p.drawRoundedRect(QRectF(w * 0.68, h * 0.68, w * 0.2, h * 0.3), 12, 12);
    return picture;
}
} // namespace

CKelda2View::CKelda2View(QWidget* parent)
    : CxWelcomeForm(parent), m_steps(new CHTMLStatic(this)), m_news(new CHTMLNews(this)),
      m_picture(new CHTMLStatic(this)) {
    RegisterHTMLPicture(kStartPicture, QSize(246, 150), StartPicture);
    setWindowTitle(Tr("Главное окно"));
    m_steps->setObjectName(QStringLiteral("firstSteps"));
    m_steps->SetTransparent(true, 0x40000);
    m_steps->DisableScroll(3);
    m_steps->hide();
    Content()->addWidget(m_steps);
    m_stepsTimer = new QTimer(this);
    m_stepsTimer->setSingleShot(true);
    m_stepsTimer->setInterval(100);
    connect(m_stepsTimer, &QTimer::timeout, this, &CKelda2View::FillFirstSteps);
    m_news->setObjectName(QStringLiteral("news"));
    m_news->setMinimumHeight(140);
    Content()->addWidget(m_news, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    Content()->addWidget(line);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->SetTransparent(true, 0x40000);
    m_picture->DisableScroll(3);
    Content()->addWidget(m_picture);
}

CKelda2View::~CKelda2View() = default;

QString CKelda2View::NewsAddress() {
    return QStringLiteral("https://kelda2.example/news/");
}

QString CKelda2View::OrganisationAddress() {
    return QStringLiteral("https://velmar.example");
}

QString CKelda2View::MakerAddress() {
    return QStringLiteral("https://kelda2.example");
}

bool CKelda2View::OnInitialUpdate() {
    FillPage();
    // The steps follow what is entered in any window (or another copy).
    RequestForNotify(QStringLiteral("SQL"), QStringLiteral("DIR"));
    RequestForNotify(QStringLiteral("SQL"), QStringLiteral("ORGINF"));
    return CxWelcomeForm::OnInitialUpdate();
}

void CKelda2View::OnNotify(const QString&, const QString&) {
    // Several notices of one save read the database once.
    m_stepsTimer->start();
}

int CKelda2View::OnProcessURL(const QString& address) {
    if (address != QLatin1String(kOrgCardAddress))
        return CxWelcomeForm::OnProcessURL(address);
    // The card is a dialog of its own: it opens once the click is over.
    QTimer::singleShot(0, this, [page = QPointer<CKelda2View>(this)] {
        ShowOrgInfoSettings();
        if (page)
            page->FillFirstSteps();
    });
    return 1;
}

void CKelda2View::FillFirstSteps() {
    QList<CFirstStep> steps;
    QString error;
    const bool read = ReadFirstSteps(g_pBaseSQLConnection.get(), &steps, &error);
    const bool pending = read && std::any_of(steps.cbegin(), steps.cend(),
                                             [](const CFirstStep& step) { return !step.done; });
    if (!pending) {
        m_steps->hide();
        m_steps->SetHTML(QString());
        return;
    }
    QString html = QStringLiteral("<p style='font-size:large'><b>%1</b></p><p>%2</p><ol>")
                       .arg(Tr("С чего начать").toHtmlEscaped(),
                            Tr("Прежде чем вносить ежедневные отчеты, заполните справочники, из "
                               "которых отчет берет пункт, сотрудников и материалы, и сведения о "
                               "своей организации:")
                                .toHtmlEscaped());
    for (const CFirstStep& step : std::as_const(steps)) {
        const QString link = QStringLiteral("<a href=\"%1\">%2</a>")
                                 .arg(step.address.toHtmlEscaped(), step.name.toHtmlEscaped());
        if (step.done)
            html += QStringLiteral("<li style='color:#707070'>%1 — %2 ✓</li>")
                        .arg(link, Tr("заполнено").toHtmlEscaped());
        else
            html +=
                QStringLiteral("<li><b>%1</b> — %2</li>").arg(link, step.purpose.toHtmlEscaped());
    }
    html += QStringLiteral("</ol><p>%1 <a href=\"opendoc:CJDiaryMain\">%2</a>.</p>")
                .arg(Tr("Затем ежедневные отчеты вносятся в журнал").toHtmlEscaped(),
                     Tr("«Журналы → Ежедневные учетные формы»").toHtmlEscaped());
    m_steps->SetHTML(html);
    m_steps->show();
    FitFirstSteps();
}

void CKelda2View::FitFirstSteps() {
    if (m_steps->isHidden())
        return;
    m_steps->setFixedHeight(m_steps->GetMinHeight());
}

void CKelda2View::resizeEvent(QResizeEvent* event) {
    CxWelcomeForm::resizeEvent(event);
    FitFirstSteps();
}

void CKelda2View::OnInitialSetTitle(CxDocument* document) {
    if (document)
        document->SetTitle(windowTitle());
}

void CKelda2View::FillPage() {
    m_picture->SetHTML(QStringLiteral("<table border=0 align=center><tr><td width=246><img "
                                      "idres=\"%1\"></td></tr><tr><td align=center><a "
                                      "href=\"%2\">%2</a></td></tr></table>")
                           .arg(kStartPicture)
                           .arg(OrganisationAddress()));
    m_news->SetURL(NewsAddress());
    m_picture->setFixedHeight(qMax(m_picture->GetMinHeight(), 190));
    FillFirstSteps();

    ClearLinks();
    AddLinkTitle(Tr("Перейти"));
    AddLink(Tr("Перейти на сайт Велмара"), OrganisationAddress());
    AddLink(Tr("Перейти на сайт разработчика"), MakerAddress());
    AddLinkBreak();
    AddLinkTitle(Tr("Открыть"));
    AddLink(Tr("Клиенты проекта"), QStringLiteral("opendoc:CJClients"));
    AddLink(Tr("Ежедневные формы"), QStringLiteral("opendoc:CJDiaryMain"));
    AddLinkBreak();
    AddLinkTitle(Tr("Другие отчеты"));
    for (const CLinkedReport& report : LinkedReports())
        AddLink(report.caption, CKelda2App::CommandAddress(report.id));
    UpdateLinks();

    const int count = CountBackupReminderDay(QDate::currentDate());
    long reminder = 0;
    if (auto* config = CurrentConfiguration())
        reminder = config->Periods.BackupReminder;
    if (IsBackupReminderDue(count, reminder))
        CTarvikApp::AddAppQuery(BackupReminderAddress());
}
