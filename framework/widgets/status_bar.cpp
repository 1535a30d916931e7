#include "status_bar.h"

#include "framework/core/sql_connection.h"
#include "framework/core/translation.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLibrary>
#include <QTimer>

namespace {
constexpr CxTr Tr("CxStatusBar");

// Lock-key state from the X keyboard extension when the program runs on X11;
// libX11 is loaded only then, so the program needs no X11 to build or run.
int LockKeysMask() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return -1;
    using GetState = int (*)(void*, unsigned, unsigned*);
    static GetState getState = reinterpret_cast<GetState>(
        QLibrary::resolve(QStringLiteral("X11"), 6, "XkbGetIndicatorState"));
    if (!getState)
        return -1;
    unsigned state = 0;
    constexpr unsigned kUseCoreKbd = 0x0100;
    if (getState(x11->display(), kUseCoreKbd, &state) != 0)
        return -1;
    return int(state);
}

// A lock key's pane: its short word, and what it says in full.
struct Indicator {
    QString text;
    QString tip;
};

Indicator PaneText(unsigned id) {
    switch (id) {
    case CxStatusBar::ID_INDICATOR_CAPS:
        return {Tr("ПРОП"), Tr("Прописные буквы: клавиша фиксации прописных включена")};
    case CxStatusBar::ID_INDICATOR_NUM:
        return {Tr("ЦИФР"), Tr("Цифры: цифровая клавиатура включена")};
    case CxStatusBar::ID_INDICATOR_SCRL:
        return {Tr("ПРОКР"), Tr("Прокрутка: клавиша фиксации прокрутки включена")};
    default:
        return {};
    }
}
} // namespace

CxStatusBar::CxStatusBar(QWidget* parent) : QStatusBar(parent) {
    // Its text is set when it shows: the localisation form lists the texts
    // a run showed.
    m_connection = new QLabel(this);
    m_connection->setObjectName(QStringLiteral("ConnectionState"));
    m_connection->setStyleSheet(QStringLiteral("QLabel { color: white; background: #b00020; "
                                               "padding: 0 6px; }"));
    m_connection->setVisible(false);
    addPermanentWidget(m_connection);
    m_encryption = new QLabel(this);
    m_encryption->setObjectName(QStringLiteral("Encryption"));
    m_encryption->setFrameShape(QFrame::StyledPanel);
    m_encryption->setFrameShadow(QFrame::Sunken);
    addPermanentWidget(m_encryption);
    UpdateEncryption();
    RequestForNotify(QString::fromLatin1(kSQLConnectionChannel), QString());
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CxStatusBar::UpdateIndicators);
    timer->start(500);
}

bool CxStatusBar::SetIndicators(const QList<unsigned>& ids) {
    for (unsigned id : ids)
        if (id != ID_SEPARATOR && PaneText(id).text.isEmpty())
            return false;
    m_ids = ids;
    for (unsigned id : ids) {
        if (id == ID_SEPARATOR) {
            // The idle text; command tips show over it for a while.
            auto* pane = new QLabel(Tr("Готово"), this);
            addWidget(pane, 1);
            m_panes.insert(id, pane);
            continue;
        }
        const Indicator indicator = PaneText(id);
        auto* pane = new QLabel(indicator.text, this);
        pane->setToolTip(indicator.tip);
        pane->setAlignment(Qt::AlignCenter);
        // The panes are as wide as the widest word, so they line up.
        int widest = 0;
        for (unsigned key : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
            widest = qMax(widest, pane->fontMetrics().horizontalAdvance(PaneText(key).text));
        pane->setMinimumWidth(widest + 12);
        pane->setFrameShape(QFrame::StyledPanel);
        pane->setFrameShadow(QFrame::Sunken);
        addPermanentWidget(pane);
        m_panes.insert(id, pane);
    }
    UpdateIndicators();
    return true;
}

void CxStatusBar::UpdateIndicators() {
    const int mask = LockKeysMask();
    // Caps, Num and Scroll Lock are the first three keyboard indicators.
    const QHash<unsigned, int> bits{
        {ID_INDICATOR_CAPS, 1}, {ID_INDICATOR_NUM, 2}, {ID_INDICATOR_SCRL, 4}};
    for (auto it = m_panes.cbegin(); it != m_panes.cend(); ++it)
        if (it.key() != ID_SEPARATOR)
            it.value()->setEnabled(mask >= 0 && (mask & bits.value(it.key())));
}

void CxStatusBar::UpdateEncryption() {
    // Whether the login and the clients' rows travel encrypted between this
    // computer and the server, so that the user can tell on an office network.
    const QString cipher = g_pBaseSQLConnection ? g_pBaseSQLConnection->Cipher() : QString();
    m_encryption->setVisible(g_pBaseSQLConnection != nullptr);
    if (cipher.isEmpty()) {
        m_encryption->setText(Tr("Соединение не зашифровано"));
        m_encryption->setToolTip(Tr("Данные передаются между компьютером и сервером базы данных "
                                    "в открытом виде"));
    } else {
        m_encryption->setText(Tr("Соединение зашифровано"));
        m_encryption->setToolTip(Tr("Данные передаются между компьютером и сервером базы данных "
                                    "в зашифрованном виде (%1)")
                                     .arg(cipher));
    }
}

void CxStatusBar::OnNotify(const QString&, const QString& message) {
    if (message.compare(QLatin1String(kSQLConnectionLost), Qt::CaseInsensitive) == 0) {
        m_connection->setText(
            Tr("Нет соединения с сервером базы данных — идёт повторное подключение…"));
        m_connection->setVisible(true);
    } else if (message.compare(QLatin1String(kSQLConnectionRestored), Qt::CaseInsensitive) == 0) {
        m_connection->setVisible(false);
        UpdateEncryption();
        showMessage(Tr("Соединение с сервером базы данных восстановлено"), 10000);
    }
}
