#include "app/pages/SyncPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/GuiHandOff.h"
#include "app/Navigator.h"
#include "app/Widgets.h"
#include "platform/Error.h"
#include "store/VaultSettings.h"
#include "sync/Discovery.h"
#include "sync/KnownServers.h"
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

// How often the page looks whether the server has gone without a request for too long.
constexpr int kIdleCheckMs = 1000;

int idleStopFrom(const QString& iniPath) {
    const QSettings ini(iniPath, QSettings::IniFormat);
    bool ok = false;
    const int minutes = ini.value(QStringLiteral("Sync/ServerIdleStopMinutes"), 10).toInt(&ok);
    return ok && minutes > 0 ? minutes * 60 * 1000 : 0;
}

}  // namespace

// Carries a progress bar's maximum and steps from any thread to the bar, coalesced: however
// often a phase reports, at most one report waits in the hand-off, and it shows the latest
// figures when it runs, so the last one is never lost.
class BarRelay {
  public:
    BarRelay(QProgressBar* bar, GuiHandOff* handOff) : bar_(bar), handOff_(handOff) {}

    // GUI thread: value 0, minimum 0, maximum 100.
    void reset() {
        state_->maximum = 100;
        state_->value = 0;
        Reset_ProgressBar(bar_);
    }
    sync::Progress progress() {
        return {[this](int maximum) {
                    state_->maximum = maximum;
                    report();
                },
                [this] {
                    int value = state_->value;
                    while (value < state_->maximum &&
                           !state_->value.compare_exchange_weak(value, value + 1)) {
                    }
                    report();
                }};
    }

  private:
    struct State {
        std::atomic<int> maximum{100};
        std::atomic<int> value{0};
        std::atomic<bool> waiting{false};
    };
    void report() {
        if (state_->waiting.exchange(true)) return;
        handOff_->post([bar = bar_, state = state_] {
            state->waiting = false;
            bar->setMaximum(state->maximum);
            bar->setValue(qMin(state->value.load(), state->maximum.load()));
        });
    }

    QProgressBar* bar_;
    GuiHandOff* handOff_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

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
    bar1_ = std::make_unique<BarRelay>(progress1_, &nav_.handOff());
    bar2_ = std::make_unique<BarRelay>(progress2_, &nav_.handOff());

    auto* address = new QGridLayout;
    port_ = new QLineEdit(QStringLiteral("50001"), this);
    port_->setObjectName(QStringLiteral("v_port_server"));
    hostLabel_ = makeLabel(this, QStringLiteral("l_host"), QString());
    serverIp_ = new QComboBox(this);
    serverIp_->setObjectName(QStringLiteral("dbl_ip"));
    serverIp_->setEditable(true);
    serverIp_->setInsertPolicy(QComboBox::NoInsert);
    portLabel_ = makeLabel(this, QStringLiteral("L_Port_Server"), QString());
    address->addWidget(portLabel_, 0, 0);
    address->addWidget(port_, 0, 1);
    address->addWidget(hostLabel_, 1, 0);
    address->addWidget(serverIp_, 1, 1);
    layout->addLayout(address);

    startServer_ = makeTextButton(this, QStringLiteral("B_START_SERVER_010"), QString());
    startSync_ = makeTextButton(this, QStringLiteral("B_START_SYNC_011"), QString());
    findIp_ = makeTextButton(this, QStringLiteral("B_Find_IP_012"), QString());
    scan_ = makeTextButton(this, QStringLiteral("B_Scan4Server_013"), QString());
    stopServer_ = makeTextButton(this, QStringLiteral("B_Stop_Server"), QString());
    lockNote_ = makeLabel(this, QStringLiteral("L_Server_Stops"), QString());
    lockNote_->setWordWrap(true);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(startServer_, 1);
    serverRow->addWidget(stopServer_);
    layout->addLayout(serverRow);
    layout->addWidget(lockNote_);
    for (QPushButton* button : {startSync_, findIp_, scan_}) layout->addWidget(button);

    sendRecords_ = makeTextButton(this, QStringLiteral("B_SEND_RECORDS"), QString());
    requestRecords_ = makeTextButton(this, QStringLiteral("B_REQUEST_RECORDS"), QString());
    testPanel_ = new QWidget(this);
    testPanel_->setObjectName(QStringLiteral("P_Test_String"));
    auto* testRow = new QHBoxLayout(testPanel_);
    testRow->setContentsMargins(0, 0, 0, 0);
    testLabel_ = makeLabel(testPanel_, QStringLiteral("L_Test_String"), QString());
    testRow->addWidget(testLabel_);
    auto* testText = new QLineEdit(QStringLiteral("Hello!"), testPanel_);
    testText->setObjectName(QStringLiteral("v_test"));
    testRow->addWidget(testText, 1);
    sendHello_ = makeTextButton(this, QStringLiteral("B_SEND_HELLO"), QString());
    layout->addWidget(sendRecords_);
    layout->addWidget(requestRecords_);
    layout->addWidget(testPanel_);
    layout->addWidget(sendHello_);

    status_ = makeLabel(this, QStringLiteral("L_WS_Status"), QString());
    layout->addWidget(status_);

    logPanel_ = new QWidget(this);
    logPanel_->setObjectName(QStringLiteral("P_Sync_Log"));
    auto* logs = new QVBoxLayout(logPanel_);
    logs->setContentsMargins(0, 0, 0, 0);
    serverLog_ = makeMemo(logPanel_, QStringLiteral("Memo_WS_Server"));
    clientLog_ = makeMemo(logPanel_, QStringLiteral("Memo_WS_Client"));
    serverLabel_ = makeLabel(logPanel_, QStringLiteral("L_Server"), QString());
    clientLabel_ = makeLabel(logPanel_, QStringLiteral("L_Client"), QString());
    logs->addWidget(serverLabel_);
    logs->addWidget(serverLog_);
    logs->addWidget(clientLabel_);
    logs->addWidget(clientLog_, 1);
    layout->addWidget(logPanel_, 1);
    clearLogs_ = makeTextButton(this, QStringLiteral("B_Clear_WS_026"), QString());
    layout->addWidget(clearLogs_);

    setDebugToolsVisible(false);
    addressSource_ = [] { return sync::systemAddresses(); };
    idleStopMs_ = idleStopFrom(nav_.ctx().config.iniPath());
    idleCheck_ = new QTimer(this);
    idleCheck_->setInterval(kIdleCheckMs);
    connect(idleCheck_, &QTimer::timeout, this, [this] { checkIdleStop(); });

    GuiHandOff* handOff = &nav_.handOff();
    sync::ServerEvents serverEvents;
    serverEvents.serverLog = memoSink(serverLog_);
    serverEvents.clientLog = memoSink(clientLog_);
    serverEvents.progress = bar2_->progress();
    serverEvents.askApproval = [this, handOff](const QHostAddress& peer) {
        handOff->post([this, peer] { askApproval(peer); });
    };
    server_ = std::make_unique<sync::SyncServer>(nav_.ctx().db, *state_, serverEvents);

    // Merge failures are counted and shown in one box at the end of a sync, not one per record.
    sync::ClientEvents clientEvents;
    clientEvents.clientLog = memoSink(clientLog_);
    clientEvents.debugLog = nav_.log();
    clientEvents.sendProgress = bar1_->progress();
    clientEvents.receiveProgress = bar2_->progress();
    client_ = std::make_unique<sync::SyncClient>(nav_.ctx().db, *state_, clientEvents);
    client_->setSummaryWording(sync::SummaryWording::Interface);
    retranslate();

    connect(exit, &QToolButton::clicked, this, [this] { Exit_Tab_SyncClick(); });
    connect(startServer_, &QPushButton::clicked, this, [this] { B_START_SERVER_010Click(); });
    connect(stopServer_, &QPushButton::clicked, this, [this] { B_Stop_ServerClick(); });
    connect(startSync_, &QPushButton::clicked, this, [this] { B_START_SYNC_011Click(); });
    connect(findIp_, &QPushButton::clicked, this, [this] { B_Find_IP_012Click(); });
    connect(scan_, &QPushButton::clicked, this, [this] { B_Scan4Server_013Click(); });
    connect(sendRecords_, &QPushButton::clicked, this, [this] { B_SEND_RECORDSClick(); });
    connect(requestRecords_, &QPushButton::clicked, this, [this] { B_REQUEST_RECORDSClick(); });
    connect(sendHello_, &QPushButton::clicked, this, [this] { B_SEND_HELLOClick(); });
    connect(clearLogs_, &QPushButton::clicked, this, [this] { B_Clear_WS_026Click(); });
    connect(&nav_, &Navigator::pageChanged, this,
            [this](Page now, Page before) { pageChanged(now, before); });
    connect(&nav_, &Navigator::lockFired, this, [this] { lockFired(); });
}

SyncPage::~SyncPage() {
    // The window has stopped every worker already; this only frees them.
    stopWorkers();
}

void SyncPage::stopWorkers() {
    withdrawQuestions();
    clientCancel_ = true;
    if (clientWorker_.joinable()) clientWorker_.join();
    scans_.clear();
    client_->shutdown();
    server_->stop();
    idleCheck_->stop();
}

void SyncPage::retranslate() {
#ifdef Q_OS_WIN
    startServer_->setText(tr("Start Windows Server"));
#else
    startServer_->setText(tr("Start Server"));
#endif
    startSync_->setText(tr("Sync with Server"));
    findIp_->setText(tr("Find Local IP"));
    scan_->setText(tr("Find Server on the local network"));
    clearLogs_->setText(tr("Clear Logs"));
    stopServer_->setText(tr("Stop Server"));
    portLabel_->setText(tr("Port server:"));
    sendRecords_->setText(tr("Send records"));
    requestRecords_->setText(tr("Request records"));
    testLabel_->setText(tr("Test string"));
    sendHello_->setText(tr("Send test string"));
    serverLabel_->setText(tr("Server"));
    clientLabel_->setText(tr("Client"));
    showServerStatus();
    showHostRole();
    if (idleStopMs_ > 0) {
        lockNote_->setText(tr("The server stops when Karvel locks or after %1 minutes without a "
                              "request, and asks before it answers each new address.")
                               .arg(idleMinutes()));
    } else {
        lockNote_->setText(
            tr("The server stops when Karvel locks, and asks before it answers "
               "each new address."));
    }
}

QString SyncPage::idleMinutes() const {
    return QString::number(idleStopMs_ / 60000.0, 'g', 3);
}

void SyncPage::showServerStatus() {
    status_->setText(server_->isListening() ? tr("Working as server") : tr("Not connected"));
}

void SyncPage::showHostRole() {
    switch (hostRole_) {
        case HostRole::Unknown:
            hostLabel_->setText(tr("Server:"));
            break;
        case HostRole::Client:
            hostLabel_->setText(tr("Client: "));
            break;
        case HostRole::Server:
            hostLabel_->setText(tr("Server: "));
            break;
    }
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

void SyncPage::restackLogs() {
    serverLog_->setFixedHeight(qRound(logPanel_->height() / 2.0));
}

void SyncPage::Clear_Sync_Counters() {
    state_->clearCounters();
    bar1_->reset();
    bar2_->reset();
}

void SyncPage::B_Clear_WS_026Click() {
    serverLog_->clear();
    clientLog_->clear();
}

void SyncPage::pageChanged(Page now, Page before) {
    // The server answers only while its page shows: leaving it any way stops it.
    if (before == Page::Sync && now != Page::Sync && server_->isListening()) Stop_Server();
    // Coming back from the lock or from the help pages is no new opening of the tab.
    if (now == Page::Sync && before != Page::Sync && before != Page::Login &&
        before != Page::Intro) {
        openTab();
    }
}

void SyncPage::lockFired() {
    withdrawQuestions();
    if (server_->isListening()) {
        Stop_Server();
        appendLog(serverLog_, tr("Server: Karvel's lock stopped the server."), LogLevel::Always);
    }
    if (clientWorker_.joinable()) {
        cutByLock_ = true;
        cancelFullSync();
        appendLog(clientLog_, tr("Client: Karvel's lock cut the sync off."), LogLevel::Always);
    }
}

void SyncPage::withdrawQuestions() {
    const QSet<int> open = std::exchange(openQuestions_, {});
    for (const int id : open) nav_.ctx().dialogs.withdraw(id);
}

void SyncPage::askApproval(const QHostAddress& peer) {
    // Asked for a run that has ended meanwhile: nobody waits for the answer.
    if (!server_->isListening()) return;
    const QString address = peer.toString();
    auto id = std::make_shared<int>(0);
    *id = nav_.ctx().dialogs.askLater(
        tr("Allow %1 to read and change the records?").arg(address),
        [this, peer, address, id](bool yes) {
            openQuestions_.remove(*id);
            server_->answerApproval(peer, yes);
            appendLog(serverLog_,
                      yes ? tr("Server: %1 may read and change the records.").arg(address)
                          : tr("Server: %1 refused until the server starts again.").arg(address),
                      LogLevel::Always);
        });
    // A scripted answer may have come already.
    if (*id) openQuestions_.insert(*id);
}

void SyncPage::checkIdleStop() {
    if (!server_->isListening()) {
        idleCheck_->stop();
        return;
    }
    if (idleStopMs_ <= 0 || server_->msSinceLastRequest() < idleStopMs_) return;
    Stop_Server();
    appendLog(serverLog_,
              tr("Server: stopped after %1 minutes without a request.").arg(idleMinutes()),
              LogLevel::Always);
}

void SyncPage::openTab() {
    restackLogs();
    Clear_Sync_Counters();
    try {
        const QString server = vaultSettings::syncServer(nav_.ctx().db);
        if (sync::IsValidIPv4(server)) serverIp_->setEditText(server);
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
    appendLog(serverLog_, tr("Server: Server started, waiting for connections..."),
              LogLevel::Always);
    showServerStatus();
    idleCheck_->start();
}

void SyncPage::Stop_Server() {
    appendLog(serverLog_, tr("Server: Server stopped."), LogLevel::Always);
    withdrawQuestions();
    server_->stop();
    showServerStatus();
    idleCheck_->stop();
}

void SyncPage::B_Stop_ServerClick() {
    Stop_Server();
    // Stop means no more exchange at all: a full sync under way is cut off too.
    Stop_Client();
}

void SyncPage::Stop_Client() {
    if (clientWorker_.joinable()) {
        cancelFullSync();
    } else {
        client_->stop();
    }
}

void SyncPage::cancelFullSync() {
    // The worker sees the flag within a fraction of a second; its result then arrives through the
    // hand-off as usual and is shown to nobody.
    clientCancel_ = true;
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
        message(tr("Invalid IP"));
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
        message(tr("Server not found at IP: %1").arg(ip) + QStringLiteral("\r\n") +
                tr("Use the option, %1, and try the sync again if the server is found")
                    .arg(scan_->text()) +
                QStringLiteral("\r\n") +
                tr("Make sure the Windows application is on the same network as the Android "
                   "device (LAN or WiFi)"));
        return;
    }
    setClientRunning(true);
    const QString portText = port_->text();
    bool known = false;
    try {
        known = sync::isKnownServer(nav_.ctx().db, ip);
    } catch (const Error&) {
        // Unknown, then: asking once more is the safe side.
    }
    if (known) {
        startFullSync(ip, portText);
        return;
    }
    // Every record goes to the server and its records come in: a new address is the user's call.
    auto id = std::make_shared<int>(0);
    *id = nav_.ctx().dialogs.askLater(
        tr("Sync with %1 (send every record and receive its records)?").arg(ip),
        [this, id, ip, portText](bool yes) {
            openQuestions_.remove(*id);
            if (yes && !closing_ && !nav_.isLocked()) {
                startFullSync(ip, portText);
            } else {
                setClientRunning(false);
            }
        });
    if (*id) openQuestions_.insert(*id);
}

void SyncPage::startFullSync(const QString& ip, const QString& portText) {
    clientCancel_ = false;
    cutByLock_ = false;
    GuiHandOff* handOff = &nav_.handOff();
    clientWorker_ = std::thread([this, handOff, ip, portText] {
        auto result =
            std::make_shared<sync::FullSyncResult>(client_->fullSync(ip, portText, &clientCancel_));
        handOff->post([this, result, ip] { finishFullSync(*result, ip); });
    });
}

void SyncPage::finishFullSync(const sync::FullSyncResult& result, const QString& ip) {
    if (clientWorker_.joinable()) clientWorker_.join();
    setClientRunning(false);
    // Stopped by the user, the lock or the window going: nobody waits for a summary.
    if (clientCancel_ || closing_) return;
    using Outcome = sync::FullSyncResult::Outcome;
    if (result.outcome != Outcome::Synced) {
        if (result.earlierConnectionStuck) message(QStringLiteral("2"));
        message(tr("Could not connect to the server"));
        return;
    }
    try {
        sync::rememberServer(nav_.ctx().db, ip);
    } catch (const Error&) {
        // Then the next sync asks again.
    }
    if (result.mergeFailures > 0) {
        message(tr("%1 received records could not be saved. The first: %2")
                    .arg(result.mergeFailures)
                    .arg(result.firstMergeFailure));
    }
    message(result.sendResult + QStringLiteral("\r\n") + result.receiveResult);
    if (result.disconnectFailed) message(tr("Could not disconnect from the server"));
}

void SyncPage::B_SEND_RECORDSClick() {
    if (clientRunning_) return;
    if (!sync::IsValidIPv4(serverIp_->currentText())) {
        message(tr("Invalid IP"));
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
        hostRole_ = HostRole::Client;
        showHostRole();
        const int index = LocateAndSelectIP(serverIp_, QStringLiteral("192"));
        if (index >= 0) serverIp_->setCurrentIndex(index);
    }
}

void SyncPage::B_Scan4Server_013Click() {
    const QString ip = serverIp_->currentText();
    if (!sync::IsValidIPv4(ip)) {
        message(tr("Invalid IP"));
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
        message(tr("Server not found!"));
        return;
    }
    serverIp_->clear();
    serverIp_->addItem(address);
    serverIp_->setCurrentIndex(0);
    try {
        vaultSettings::setSyncServer(nav_.ctx().db, serverIp_->currentText());
    } catch (const Error&) {
        return;
    }
    hostRole_ = HostRole::Server;
    showHostRole();
    message(tr("Server found at IP %1").arg(address));
}

}  // namespace karvel
