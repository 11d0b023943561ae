#include "app/pages/SyncPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/GuiHandOff.h"
#include "app/Navigator.h"
#include "app/Widgets.h"
#include "platform/Error.h"
#include "sync/Discovery.h"
#include "sync/Protocol.h"
#include "sync/SyncClient.h"
#include "sync/SyncServer.h"
#include "sync/SyncState.h"

namespace karvel {

namespace {

QPushButton* makeTextButton(QWidget* parent, const QString& objectName, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    return button;
}

QPlainTextEdit* makeMemo(QWidget* parent, const QString& objectName) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setReadOnly(true);
    return memo;
}

void Reset_ProgressBar(QProgressBar* bar) {
    bar->setMinimum(0);
    bar->setMaximum(100);
    bar->setValue(0);
}

// The list of a combo edit box from the lines of a text; the first entry becomes its text.
void PopulateComboEdit_IP(QComboBox* combo, const QString& ips) {
    const QString typed = combo->currentText();
    combo->clear();
    for (const QString& ip : ips.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        combo->addItem(ip);
    if (combo->count() > 0) {
        combo->setCurrentIndex(0);
    } else {
        combo->setEditText(typed);
    }
}

int LocateAndSelectIP(const QComboBox* combo, const QString& prefix) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(prefix, Qt::CaseSensitive)) return i;
    }
    return -1;
}

// Any progress bar repaints at most this often while a loop runs on the window's thread.
constexpr qint64 kRepaintIntervalMs = 30;

}  // namespace

SyncPage::SyncPage(Navigator& nav) : nav_(nav), state_(std::make_unique<sync::SyncState>()) {
    setObjectName(QStringLiteral("Tab_Sync"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* exit = makeButton(this, QStringLiteral("Exit_Tab_Sync"), QStringLiteral("back"));
    auto* help = makeButton(this, QStringLiteral("B_Help_Sync"), QStringLiteral("help"));
    top->addWidget(exit);
    top->addStretch();
    top->addWidget(help);
    layout->addLayout(top);

    scanText_ = new QLineEdit(this);
    scanText_->setObjectName(QStringLiteral("v_scan"));
    scanText_->setReadOnly(true);
    layout->addWidget(scanText_);
    progress1_ = new QProgressBar(this);
    progress1_->setObjectName(QStringLiteral("ProgressBar1"));
    progress2_ = new QProgressBar(this);
    progress2_->setObjectName(QStringLiteral("ProgressBar2"));
    for (QProgressBar* bar : {progress1_, progress2_}) {
        Reset_ProgressBar(bar);
        bar->setTextVisible(false);
        layout->addWidget(bar);
    }

    auto* address = new QGridLayout;
    port_ = new QLineEdit(QStringLiteral("50001"), this);
    port_->setObjectName(QStringLiteral("v_port_server"));
    hostLabel_ = makeLabel(this, QStringLiteral("l_host"), QStringLiteral("Server:"));
    serverIp_ = new QComboBox(this);
    serverIp_->setObjectName(QStringLiteral("dbl_ip"));
    serverIp_->setEditable(true);
    serverIp_->setInsertPolicy(QComboBox::NoInsert);
    address->addWidget(
        makeLabel(this, QStringLiteral("L_Port_Server"), QStringLiteral("Port server:")), 0, 0);
    address->addWidget(port_, 0, 1);
    address->addWidget(hostLabel_, 1, 0);
    address->addWidget(serverIp_, 1, 1);
    layout->addLayout(address);

    startServer_ = makeTextButton(this, QStringLiteral("B_START_SERVER_010"),
#ifdef Q_OS_WIN
                                  QStringLiteral("Iniciar Servidor Windows"));
#else
                                  QStringLiteral("Iniciar Servidor"));
#endif
    startSync_ = makeTextButton(this, QStringLiteral("B_START_SYNC_011"),
                                QStringLiteral("Sincronizar com o Servidor"));
    findIp_ =
        makeTextButton(this, QStringLiteral("B_Find_IP_012"), QStringLiteral("Encontrar IP local"));
    scan_ = makeTextButton(this, QStringLiteral("B_Scan4Server_013"),
                           QStringLiteral("Encontrar o Servidor na rede local"));
    for (QPushButton* button : {startServer_, startSync_, findIp_, scan_})
        layout->addWidget(button);

    sendRecords_ =
        makeTextButton(this, QStringLiteral("B_SEND_RECORDS"), QStringLiteral("Send records"));
    requestRecords_ = makeTextButton(this, QStringLiteral("B_REQUEST_RECORDS"),
                                     QStringLiteral("Request records"));
    testPanel_ = new QWidget(this);
    testPanel_->setObjectName(QStringLiteral("P_Test_String"));
    auto* testRow = new QHBoxLayout(testPanel_);
    testRow->setContentsMargins(0, 0, 0, 0);
    testRow->addWidget(
        makeLabel(testPanel_, QStringLiteral("L_Test_String"), QStringLiteral("Test string")));
    auto* testText = new QLineEdit(QStringLiteral("Hello!"), testPanel_);
    testText->setObjectName(QStringLiteral("v_test"));
    testRow->addWidget(testText, 1);
    sendHello_ =
        makeTextButton(this, QStringLiteral("B_SEND_HELLO"), QStringLiteral("Send test string"));
    layout->addWidget(sendRecords_);
    layout->addWidget(requestRecords_);
    layout->addWidget(testPanel_);
    layout->addWidget(sendHello_);

    status_ = makeLabel(this, QStringLiteral("L_WS_Status"), QStringLiteral("Not connected"));
    layout->addWidget(status_);

    logPanel_ = new QWidget(this);
    logPanel_->setObjectName(QStringLiteral("P_Sync_Log"));
    auto* logs = new QVBoxLayout(logPanel_);
    logs->setContentsMargins(0, 0, 0, 0);
    serverLog_ = makeMemo(logPanel_, QStringLiteral("Memo_WS_Server"));
    clientLog_ = makeMemo(logPanel_, QStringLiteral("Memo_WS_Client"));
    logs->addWidget(makeLabel(logPanel_, QStringLiteral("L_Server"), QStringLiteral("Server")));
    logs->addWidget(serverLog_);
    logs->addWidget(makeLabel(logPanel_, QStringLiteral("L_Client"), QStringLiteral("Client")));
    logs->addWidget(clientLog_, 1);
    layout->addWidget(logPanel_, 1);
    auto* clear =
        makeTextButton(this, QStringLiteral("B_Clear_WS_026"), QStringLiteral("Clear Logs"));
    layout->addWidget(clear);

    setDebugToolsVisible(false);
    sinceRepaint_.start();
    addressSource_ = [] { return sync::systemAddresses(); };

    sync::ServerEvents serverEvents;
    serverEvents.serverLog = memoSink(serverLog_);
    serverEvents.clientLog = memoSink(clientLog_);
    serverEvents.progress = {progressMaximum(progress2_), progressStep(progress2_)};
    server_ = std::make_unique<sync::SyncServer>(nav_.ctx().db, *state_, serverEvents);

    sync::ClientEvents clientEvents;
    clientEvents.clientLog = memoSink(clientLog_);
    clientEvents.debugLog = nav_.log();
    clientEvents.sendProgress = {progressMaximum(progress1_), progressStep(progress1_)};
    clientEvents.receiveProgress = {progressMaximum(progress2_), progressStep(progress2_)};
    clientEvents.mergeFailed = [this](const QString& text) { message(text); };
    client_ = std::make_unique<sync::SyncClient>(nav_.ctx().db, *state_, clientEvents);

    connect(exit, &QToolButton::clicked, this, [this] { Exit_Tab_SyncClick(); });
    connect(startServer_, &QPushButton::clicked, this, [this] { B_START_SERVER_010Click(); });
    connect(startSync_, &QPushButton::clicked, this, [this] { B_START_SYNC_011Click(); });
    connect(findIp_, &QPushButton::clicked, this, [this] { B_Find_IP_012Click(); });
    connect(scan_, &QPushButton::clicked, this, [this] { B_Scan4Server_013Click(); });
    connect(sendRecords_, &QPushButton::clicked, this, [this] { B_SEND_RECORDSClick(); });
    connect(requestRecords_, &QPushButton::clicked, this, [this] { B_REQUEST_RECORDSClick(); });
    connect(sendHello_, &QPushButton::clicked, this, [this] { B_SEND_HELLOClick(); });
    connect(clear, &QPushButton::clicked, this, [this] { B_Clear_WS_026Click(); });
    connect(&nav_, &Navigator::pageChanged, this,
            [this](Page now, Page before) { pageChanged(now, before); });
}

SyncPage::~SyncPage() {
    // The window has stopped every worker already; this only frees them.
    stopWorkers();
}

void SyncPage::stopWorkers() {
    scans_.clear();
    client_->shutdown();
    server_->stop();
}

void SyncPage::message(const QString& text) {
    nav_.ctx().dialogs.message(text);
}

void SyncPage::setReplyTimeout(int ms) {
    client_->setReplyTimeout(ms);
}

bool SyncPage::isServerListening() const {
    return server_->isListening();
}

void SyncPage::setDebugToolsVisible(bool visible) {
    for (QWidget* tool :
         {static_cast<QWidget*>(sendRecords_), static_cast<QWidget*>(requestRecords_), testPanel_,
          static_cast<QWidget*>(sendHello_)}) {
        tool->setVisible(visible);
    }
}

void SyncPage::appendLog(QPlainTextEdit* memo, const QString& line, LogLevel level) {
    memoSink(memo)(line, level);
}

LogSink SyncPage::memoSink(QPlainTextEdit* memo) {
    return nav_.memoSink(memo);
}

std::function<void(int)> SyncPage::progressMaximum(QProgressBar* bar) {
    GuiHandOff* handOff = &nav_.handOff();
    QThread* gui = thread();
    return [handOff, bar, gui](int maximum) {
        if (QThread::currentThread() == gui) {
            bar->setMaximum(maximum);
        } else {
            handOff->post([bar, maximum] { bar->setMaximum(maximum); });
        }
    };
}

std::function<void()> SyncPage::progressStep(QProgressBar* bar) {
    GuiHandOff* handOff = &nav_.handOff();
    QThread* gui = thread();
    return [this, handOff, bar, gui] {
        if (QThread::currentThread() == gui) {
            Increment_ProgressBar(bar);
            return;
        }
        handOff->post([bar] {
            if (bar->value() < bar->maximum()) bar->setValue(bar->value() + 1);
        });
    };
}

void SyncPage::Increment_ProgressBar(QProgressBar* bar) {
    if (!bar) return;
    if (bar->value() < bar->maximum()) bar->setValue(bar->value() + 1);
    // A loop on the window's thread lets the window repaint and take input now and then.
    if (sinceRepaint_.elapsed() >= kRepaintIntervalMs) {
        sinceRepaint_.restart();
        QCoreApplication::processEvents();
    }
}

void SyncPage::restackLogs() {
    serverLog_->setFixedHeight(qRound(logPanel_->height() / 2.0));
}

void SyncPage::Clear_Sync_Counters() {
    state_->clearCounters();
    Reset_ProgressBar(progress1_);
    Reset_ProgressBar(progress2_);
}

void SyncPage::B_Clear_WS_026Click() {
    serverLog_->clear();
    clientLog_->clear();
}

void SyncPage::pageChanged(Page now, Page before) {
    // Coming back from the lock or from the help pages is no new opening of the tab.
    if (now == Page::Sync && before != Page::Sync && before != Page::Login &&
        before != Page::Intro) {
        openTab();
    }
}

void SyncPage::openTab() {
    restackLogs();
    Clear_Sync_Counters();
    try {
        const ResultSet settings =
            nav_.ctx().db.query(QStringLiteral("select * from settings where trim(server)<>'' "));
        if (!settings.rows.isEmpty()) {
            const QString server = settings.value(0, QStringLiteral("server")).toString();
            if (sync::IsValidIPv4(server)) serverIp_->setEditText(server);
        }
    } catch (const Error& e) {
        message(e.message());
    }
}

void SyncPage::Exit_Tab_SyncClick() {
    Stop_Server();
    Stop_Client();
    nav_.recordsChanged(lists::All);
    nav_.Change_2_Main_Tab();
}

void SyncPage::stopAll() {
    closing_ = true;
    Stop_Server();
    stopWorkers();
}

void SyncPage::Start_Server() {
    B_Clear_WS_026Click();
    const QString portText = port_->text();
    server_->start(sync::portFromText(portText), portText, listenAddress_);
    appendLog(serverLog_, QStringLiteral("Server: Server started, waiting for connections..."),
              LogLevel::Always);
    status_->setText(QStringLiteral("Working as server"));
}

void SyncPage::Stop_Server() {
    status_->setText(QStringLiteral("Not connected"));
    appendLog(serverLog_, QStringLiteral("Server: Server stopped."), LogLevel::Always);
    server_->stop();
}

void SyncPage::Stop_Client() {
    client_->stop();
}

void SyncPage::B_START_SERVER_010Click() {
    state_->servicePort = false;
    Clear_Sync_Counters();
    try {
        Start_Server();
    } catch (const Error& e) {
        message(e.message());
    }
}

void SyncPage::setClientRunning(bool running) {
    clientRunning_ = running;
    // One action at a time on the one client connection.
    for (QPushButton* button : {startSync_, sendRecords_, requestRecords_, sendHello_})
        button->setEnabled(!running);
}

void SyncPage::B_START_SYNC_011Click() {
    if (clientRunning_) return;
    const QString ip = serverIp_->currentText();
    if (!sync::IsValidIPv4(ip)) {
        message(QStringLiteral("IP inválido"));
        return;
    }
    B_Clear_WS_026Click();
    Clear_Sync_Counters();
    quint16 port = 0;
    try {
        port = sync::portFromText(port_->text());
    } catch (const Error& e) {
        message(e.message());
        return;
    }
    if (!sync::Check4Server(ip, port, memoSink(clientLog_))) {
        message(QStringLiteral("Não foi encontrado o Servidor no IP: ") + ip +
                QStringLiteral("\r\nUtilize a opção, ") + scan_->text() +
                QStringLiteral(", e volte a tentar o sincronismo se o servidor for encontrado"
                               "\r\nCertifique-se que a aplicação Windows está na mesma rede do "
                               "dispositivo Android (LAN ou WiFi)"));
        return;
    }
    const auto outcome = client_->IdTCPClient1_Connect(ip, port_->text());
    if (outcome == sync::SyncClient::ConnectOutcome::DisconnectFailed) message(QStringLiteral("2"));
    if (outcome != sync::SyncClient::ConnectOutcome::Connected) {
        message(QStringLiteral("Não foi possível ligar ao servidor"));
        return;
    }
    appendLog(clientLog_, QStringLiteral("Connected"), LogLevel::Always);
    setClientRunning(true);
    client_->startSendPhase([this](const QString& sendResult) { finishFullSync(sendResult); });
}

void SyncPage::finishFullSync(const QString& sendResult) {
    const QString receiveResult = client_->Request_Records();
    if (!closing_) message(sendResult + QStringLiteral("\r\n") + receiveResult);
    if (!client_->IdTCPClient1_Disconnect())
        message(QStringLiteral("Não foi possível desconectar do servidor"));
    setClientRunning(false);
}

void SyncPage::B_SEND_RECORDSClick() {
    if (clientRunning_) return;
    if (!sync::IsValidIPv4(serverIp_->currentText())) {
        message(QStringLiteral("IP inválido"));
        return;
    }
    B_Clear_WS_026Click();
    setClientRunning(true);
    const QString result = client_->SyncRecords();
    setClientRunning(false);
    message(result);
}

void SyncPage::B_REQUEST_RECORDSClick() {
    if (clientRunning_) return;
    B_Clear_WS_026Click();
    setClientRunning(true);
    const QString result = client_->Request_Records();
    setClientRunning(false);
    message(result);
}

void SyncPage::B_SEND_HELLOClick() {
    if (clientRunning_) return;
    B_Clear_WS_026Click();
    setClientRunning(true);
    client_->SendTestMessage(serverIp_->currentText(), port_->text());
    setClientRunning(false);
}

void SyncPage::B_Find_IP_012Click() {
    state_->servicePort = false;
    const QString ips = sync::GetWindowsLocalIPAddress(addressSource_(), memoSink(clientLog_));
    PopulateComboEdit_IP(serverIp_, ips);
    if (serverIp_->count() > 1) {
        hostLabel_->setText(QStringLiteral("Client: "));
        const int index = LocateAndSelectIP(serverIp_, QStringLiteral("192"));
        if (index >= 0) serverIp_->setCurrentIndex(index);
    }
}

void SyncPage::B_Scan4Server_013Click() {
    const QString ip = serverIp_->currentText();
    if (!sync::IsValidIPv4(ip)) {
        message(QStringLiteral("IP inválido"));
        state_->servicePort = false;
        return;
    }
    std::erase_if(scans_,
                  [](const std::unique_ptr<sync::ServerScan>& scan) { return scan->isFinished(); });
    state_->servicePort = true;
    sync::ScanEvents events;
    events.showProgress = [this](const QString& text) { scanText_->setText(text); };
    events.clientLog = memoSink(clientLog_);
    events.finished = [this](const QString& address) { scanFinished(address); };
    GuiHandOff* handOff = &nav_.handOff();
    auto scan = std::make_unique<sync::ServerScan>(
        [handOff](std::function<void()> fn) { handOff->post(std::move(fn)); }, events);
    scan->start(ip, port_->text());
    scans_.push_back(std::move(scan));
    state_->servicePort = false;
}

void SyncPage::scanFinished(const QString& address) {
    if (!sync::IsValidIPv4(address)) {
        message(QStringLiteral("Server not found!"));
        return;
    }
    serverIp_->clear();
    serverIp_->addItem(address);
    serverIp_->setCurrentIndex(0);
    try {
        nav_.ctx().db.exec(QStringLiteral("UPDATE settings SET server = :server WHERE line = 1"),
                           {serverIp_->currentText()});
    } catch (const Error&) {
        return;
    }
    hostLabel_->setText(QStringLiteral("Server: "));
    message(QStringLiteral("Server found at IP ") + address);
}

}  // namespace karvel
