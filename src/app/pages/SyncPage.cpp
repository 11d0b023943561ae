/*
 * Builds the sync tab and drives the exchanges it offers: a plain SyncServer listener and a secure
 * one configured by pairing::secureServerPolicy, one SyncClient whose full sync runs on a worker
 * thread, background server scans, and pairing either as the host showing a code (PairingHost) or
 * as the side typing it (PairingJoin). Worker, scan and listener callbacks reach the widgets
 * through the navigator's GuiHandOff, and BarRelay turns progress reports from any thread into
 * coalesced bar updates. Both listeners and the client share one sync::SyncState, while flags such
 * as clientCancel_, closing_ and resumeSecure_ decide whether a finished run is shown and whether
 * a paused secure listener returns. Leaving the tab, the lock and stopAll stop the listeners, and
 * any questions still open are withdrawn.
 */
#include "app/pages/SyncPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "app/AppContext.h"
#include "app/GuiHandOff.h"
#include "app/Navigator.h"
#include "app/Widgets.h"
#include "pairing/PairingHost.h"
#include "pairing/PeerStore.h"
#include "pairing/SecureSync.h"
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
    // Read-only, so the logs only change through the memo sinks that write to them and through the
    // Clear Logs button.
    memo->setReadOnly(true);
    return memo;
}

void Reset_ProgressBar(QProgressBar* bar) {
    // Puts a bar back to the range 0 to 100 at 0; BarRelay::reset calls it after resetting its own
    // figures, so later reports start from the same numbers.
    bar->setMinimum(0);
    bar->setMaximum(100);
    bar->setValue(0);
}

// The list of a combo edit box from the lines of a text; the first entry becomes its text.
void PopulateComboEdit_IP(QComboBox* combo, const QString& ips) {
    // clear() also empties the edit text, so the typed text is kept here and put back when no
    // address is found.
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
    // Returns the first entry that starts with the prefix, compared case-sensitively, or -1 when
    // no entry does; the caller selects the entry itself.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(prefix, Qt::CaseSensitive)) return i;
    }
    return -1;
}

// How often the page looks whether the server has gone without a request for too long.
constexpr int kIdleCheckMs = 1000;

// The secure listener's settings live beside the server's other setting in karvel.ini: none of
// them is a secret (the keys and pins stay in the vault).
const QString kSecurePortKey = QStringLiteral("Sync/SecurePort");
const QString kSecureOnlyKey = QStringLiteral("Sync/SecureOnly");
// How often the code's countdown is shown anew.
constexpr int kCountdownMs = 1000;

QString ownName() {
    return QSysInfo::machineHostName();
}

// "2:59"
QString minutesSeconds(qint64 ms) {
    // Rounds up to whole seconds, so a countdown reads 0:01 rather than 0:00 while any time is
    // left: 179001 ms gives 180 s and "3:00", 61000 ms gives "1:01".
    const qint64 seconds = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int idleStopFrom(const QString& iniPath) {
    // Read from the ini each time it is called; a missing key means the default of 10 minutes.
    const QSettings ini(iniPath, QSettings::IniFormat);
    bool ok = false;
    const int minutes = ini.value(QStringLiteral("Sync/ServerIdleStopMinutes"), 10).toInt(&ok);
    // 10 minutes becomes 600000 ms; text that is not an integer, 0 or a negative number gives 0,
    // which checkIdleStop and retranslate treat as no idle stop at all.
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
    // Returns the two callbacks a sync phase reports through: the first sets a new maximum, the
    // second adds one step. Both capture this, so the relay must outlive any phase that still
    // holds them.
    sync::Progress progress() {
        return {[this](int maximum) {
                    state_->maximum = maximum;
                    report();
                },
                [this] {
                    // Compare-and-swap loop: a failed exchange reloads value, so steps from
                    // different threads each add exactly one. Once value reaches the maximum no
                    // step is added: with maximum 5 and value 5 only a report goes out.
                    int value = state_->value;
                    while (value < state_->maximum &&
                           !state_->value.compare_exchange_weak(value, value + 1)) {
                    }
                    report();
                }};
    }

  private:
    // Kept behind a shared_ptr so that a report already posted still finds live figures; the
    // posted lambda holds its own copy of the pointer.
    struct State {
        std::atomic<int> maximum{100};
        std::atomic<int> value{0};
        std::atomic<bool> waiting{false};
    };
    void report() {
        // exchange returns the previous flag. True means a report is already queued and will read
        // the newest figures when it runs, so nothing more is posted.
        if (state_->waiting.exchange(true)) return;
        handOff_->post([bar = bar_, state = state_] {
            // Cleared before the figures are read, so a step that arrives while this runs queues a
            // new report instead of being lost.
            state->waiting = false;
            bar->setMaximum(state->maximum);
            // The value is clamped because the maximum can be lowered after steps were counted:
            // maximum 3 with value 7 shows a full bar at 3.
            bar->setValue(qMin(state->value.load(), state->maximum.load()));
        });
    }

    QProgressBar* bar_;
    GuiHandOff* handOff_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

SyncPage::SyncPage(Navigator& nav) : nav_(nav), state_(std::make_unique<sync::SyncState>()) {
    setObjectName(QStringLiteral("Tab_Sync"));
    // The page holds more than a small window's height (the pairing section, the logs): it
    // scrolls instead of making the whole window taller.
    auto* outer = new QVBoxLayout(this);
    // The scroll area fills the page edge to edge; margins are left to the inner layout.
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("Scroll_Sync"));
    // Resizable, so the content widget takes the viewport's width and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* layout = new QVBoxLayout(content);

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
    // The bars show no percentage text, only their fill.
    progress1_ = new QProgressBar(this);
    progress1_->setObjectName(QStringLiteral("ProgressBar1"));
    progress2_ = new QProgressBar(this);
    progress2_->setObjectName(QStringLiteral("ProgressBar2"));
    for (QProgressBar* bar : {progress1_, progress2_}) {
        Reset_ProgressBar(bar);
        bar->setTextVisible(false);
        layout->addWidget(bar);
    }
    // Bar 1 carries the client's send progress; bar 2 carries both its receive progress and the
    // server's progress, as wired below.
    bar1_ = std::make_unique<BarRelay>(progress1_, &nav_.handOff());
    bar2_ = std::make_unique<BarRelay>(progress2_, &nav_.handOff());

    auto* address = new QGridLayout;
    // Starts at the default sync port; the secure port is derived from this field until the user
    // sets one of their own.
    port_ = new QLineEdit(QString::number(sync::kDefaultSyncPort), this);
    port_->setObjectName(QStringLiteral("v_port_server"));
    hostLabel_ = makeLabel(this, QStringLiteral("l_host"), QString());
    serverIp_ = new QComboBox(this);
    serverIp_->setObjectName(QStringLiteral("dbl_ip"));
    serverIp_->setEditable(true);
    // Typed addresses are used as edit text and are not added to the list.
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
    // Its text, set in retranslate, depends on whether an idle stop is configured.
    lockNote_ = makeLabel(this, QStringLiteral("L_Server_Stops"), QString());
    lockNote_->setWordWrap(true);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(startServer_, 1);
    serverRow->addWidget(stopServer_);
    layout->addLayout(serverRow);
    layout->addWidget(lockNote_);
    for (QPushButton* button : {startSync_, findIp_, scan_}) layout->addWidget(button);

    // Pairing with another copy of Karvel, and the computers paired with this vault.
    const QSettings ini(nav_.ctx().config.iniPath(), QSettings::IniFormat);
    securePortLabel_ = makeLabel(this, QStringLiteral("L_Port_Secure"), QString());
    securePort_ = new QLineEdit(this);
    securePort_->setObjectName(QStringLiteral("v_port_secure"));
    // An absent or empty setting falls back to the secure port derived from the default plain
    // port.
    securePort_->setText(ini.value(kSecurePortKey).toString());
    if (securePort_->text().isEmpty())
        securePort_->setText(QString::number(sync::securePortFor(sync::kDefaultSyncPort)));
    address->addWidget(securePortLabel_, 2, 0);
    address->addWidget(securePort_, 2, 1);
    secureOnly_ = new QCheckBox(this);
    secureOnly_->setObjectName(QStringLiteral("c_secure_only"));
    // Secure-only mode is off unless the ini says otherwise.
    secureOnly_->setChecked(ini.value(kSecureOnlyKey, false).toBool());
    layout->addWidget(secureOnly_);

    auto* pairing = new QWidget(this);
    pairing->setObjectName(QStringLiteral("P_Pairing"));
    auto* pairGrid = new QGridLayout(pairing);
    pairGrid->setContentsMargins(0, 0, 0, 0);
    ownKey_ = makeLabel(pairing, QStringLiteral("L_Own_Key"), QString());
    pairNew_ = makeTextButton(pairing, QStringLiteral("B_Pair_New"), QString());
    pairCancel_ = makeTextButton(pairing, QStringLiteral("B_Pair_Cancel"), QString());
    // Enabled only while a code waits: B_Pair_NewClick enables it, and pairingEnded and
    // voidPairing disable it again.
    pairCancel_->setEnabled(false);
    pairCode_ = makeLabel(pairing, QStringLiteral("L_Pair_Code"), QString());
    // The code is shown large and bold and cannot be selected or copied from the label.
    pairCode_->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont big = pairCode_->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    pairCode_->setFont(big);
    pairInfo_ = makeLabel(pairing, QStringLiteral("L_Pair_Info"), QString());
    pairInfo_->setWordWrap(true);
    pairWithLabel_ = makeLabel(pairing, QStringLiteral("L_Pair_With"), QString());
    pairAddress_ = new QLineEdit(pairing);
    pairAddress_->setObjectName(QStringLiteral("v_pair_address"));
    // Starts equal to the secure port; the port handler below keeps it following only while the
    // two still match.
    pairPort_ = new QLineEdit(securePort_->text(), pairing);
    pairPort_->setObjectName(QStringLiteral("v_pair_port"));
    pairCodeInput_ = new QLineEdit(pairing);
    pairCodeInput_->setObjectName(QStringLiteral("v_pair_code"));
    // Six characters, matching the six-digit check in B_Pair_WithClick; the hints ask input
    // methods for digits and not to keep the text.
    pairCodeInput_->setMaxLength(6);
    pairCodeInput_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    pairWith_ = makeTextButton(pairing, QStringLiteral("B_Pair_With"), QString());
    pairResult_ = makeLabel(pairing, QStringLiteral("L_Pair_Result"), QString());
    pairResult_->setWordWrap(true);
    peersLabel_ = makeLabel(pairing, QStringLiteral("L_Peers"), QString());
    peers_ = new QListWidget(pairing);
    peers_->setObjectName(QStringLiteral("List_Peers"));
    peerAddress_ = new QLineEdit(pairing);
    peerAddress_->setObjectName(QStringLiteral("v_peer_address"));
    peerSync_ = makeTextButton(pairing, QStringLiteral("B_Peer_Sync"), QString());
    peerForget_ = makeTextButton(pairing, QStringLiteral("B_Peer_Forget"), QString());
    peerName_ = new QLineEdit(pairing);
    peerName_->setObjectName(QStringLiteral("v_peer_name"));
    peerRename_ = makeTextButton(pairing, QStringLiteral("B_Peer_Rename"), QString());
    resetIdentity_ = makeTextButton(pairing, QStringLiteral("B_Reset_Identity"), QString());
    pairGrid->addWidget(ownKey_, 0, 0, 1, 4);
    pairGrid->addWidget(pairNew_, 1, 0, 1, 3);
    pairGrid->addWidget(pairCancel_, 1, 3);
    pairGrid->addWidget(pairCode_, 2, 0);
    pairGrid->addWidget(pairInfo_, 2, 1, 1, 3);
    pairGrid->addWidget(pairWithLabel_, 3, 0);
    pairGrid->addWidget(pairAddress_, 3, 1);
    pairGrid->addWidget(pairPort_, 3, 2);
    pairGrid->addWidget(pairCodeInput_, 3, 3);
    pairGrid->addWidget(pairWith_, 4, 0, 1, 4);
    pairGrid->addWidget(pairResult_, 5, 0, 1, 4);
    pairGrid->addWidget(peersLabel_, 6, 0, 1, 4);
    pairGrid->addWidget(peers_, 7, 0, 1, 4);
    pairGrid->addWidget(peerAddress_, 8, 0, 1, 2);
    pairGrid->addWidget(peerSync_, 8, 2);
    pairGrid->addWidget(peerForget_, 8, 3);
    pairGrid->addWidget(peerName_, 9, 0, 1, 2);
    pairGrid->addWidget(peerRename_, 9, 2, 1, 2);
    pairGrid->addWidget(resetIdentity_, 10, 0, 1, 4);
    layout->addWidget(pairing);
    // While running, it redraws the code and its time left once per interval; it only runs during
    // a pairing.
    pairCountdown_ = new QTimer(this);
    pairCountdown_->setInterval(kCountdownMs);
    connect(pairCountdown_, &QTimer::timeout, this, [this] { showPairingCode(); });

    sendRecords_ = makeTextButton(this, QStringLiteral("B_SEND_RECORDS"), QString());
    requestRecords_ = makeTextButton(this, QStringLiteral("B_REQUEST_RECORDS"), QString());
    testPanel_ = new QWidget(this);
    testPanel_->setObjectName(QStringLiteral("P_Test_String"));
    auto* testRow = new QHBoxLayout(testPanel_);
    testRow->setContentsMargins(0, 0, 0, 0);
    testLabel_ = makeLabel(testPanel_, QStringLiteral("L_Test_String"), QString());
    testRow->addWidget(testLabel_);
    // Part of testPanel_, so it is shown and hidden with the other debug tools.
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
    // The log panel takes the spare height of the page.
    layout->addWidget(logPanel_, 1);
    clearLogs_ = makeTextButton(this, QStringLiteral("B_Clear_WS_026"), QString());
    layout->addWidget(clearLogs_);

    // The debug tools start hidden; setDebugToolsVisible is the only thing that shows them.
    setDebugToolsVisible(false);
    // Kept as a function member, so Find IP and the pairing info always read the machine's
    // addresses through one source.
    addressSource_ = [] { return sync::systemAddresses(); };
    // Read once here, so a later change in the ini only counts from the next start of the program.
    idleStopMs_ = idleStopFrom(nav_.ctx().config.iniPath());
    // Started by Start_Server, stopped by Stop_Server, stopWorkers and checkIdleStop itself.
    idleCheck_ = new QTimer(this);
    idleCheck_->setInterval(kIdleCheckMs);
    connect(idleCheck_, &QTimer::timeout, this, [this] { checkIdleStop(); });

    GuiHandOff* handOff = &nav_.handOff();
    sync::ServerEvents serverEvents;
    serverEvents.serverLog = memoSink(serverLog_);
    serverEvents.clientLog = memoSink(clientLog_);
    serverEvents.progress = bar2_->progress();
    // A listener's request for approval is posted through the hand-off, so askApproval and its
    // dialog run on the GUI side rather than inside the listener's call.
    serverEvents.askApproval = [this, handOff](const QHostAddress& peer) {
        handOff->post([this, peer] { askApproval(peer); });
    };
    // Both listeners work on the same database and the same SyncState as the client.
    server_ = std::make_unique<sync::SyncServer>(nav_.ctx().db, *state_, serverEvents);
    // A pinned key is the secure listener's approval: it never asks.
    serverEvents.askApproval = {};
    secureServer_ = std::make_unique<sync::SyncServer>(nav_.ctx().db, *state_, serverEvents);

    // Merge failures are counted and shown in one box at the end of a sync, not one per record.
    sync::ClientEvents clientEvents;
    clientEvents.clientLog = memoSink(clientLog_);
    clientEvents.debugLog = nav_.log();
    clientEvents.sendProgress = bar1_->progress();
    clientEvents.receiveProgress = bar2_->progress();
    client_ = std::make_unique<sync::SyncClient>(nav_.ctx().db, *state_, clientEvents);
    // Summaries from the client use the interface wording, which finishFullSync shows in its
    // closing message.
    client_->setSummaryWording(sync::SummaryWording::Interface);
    // Called only once every widget exists, since it also fills the server status, the own key and
    // the pairing code.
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
    connect(pairNew_, &QPushButton::clicked, this, [this] { B_Pair_NewClick(); });
    connect(pairCancel_, &QPushButton::clicked, this, [this] { B_Pair_CancelClick(); });
    connect(pairWith_, &QPushButton::clicked, this, [this] { B_Pair_WithClick(); });
    connect(peerSync_, &QPushButton::clicked, this, [this] { B_Peer_SyncClick(); });
    connect(peerForget_, &QPushButton::clicked, this, [this] { B_Peer_ForgetClick(); });
    connect(peerRename_, &QPushButton::clicked, this, [this] { B_Peer_RenameClick(); });
    // Enter in the name field renames just as the button does.
    connect(peerName_, &QLineEdit::returnPressed, this, [this] { B_Peer_RenameClick(); });
    connect(resetIdentity_, &QPushButton::clicked, this, [this] { B_Reset_IdentityClick(); });
    connect(peers_, &QListWidget::currentRowChanged, this, [this] { peerSelected(); });
    // The checkbox stores its state at once and can close the plain listener.
    connect(secureOnly_, &QCheckBox::toggled, this, [this](bool on) { secureOnlyToggled(on); });
    // textEdited fires only for the user's own typing, not for setText, so the derived port
    // written by the handler below is never stored in the ini.
    connect(securePort_, &QLineEdit::textEdited, this, [this] { storeSecurePort(); });
    // Until the user gives the secure listener a port of its own, it sits beside the plain one.
    connect(port_, &QLineEdit::textChanged, this, [this] {
        const QSettings ini(nav_.ctx().config.iniPath(), QSettings::IniFormat);
        // Once storeSecurePort has written a port, the secure port no longer follows the plain
        // one.
        if (ini.contains(kSecurePortKey)) return;
        bool ok = false;
        const uint plain = port_->text().toUInt(&ok);
        // Text that is not a number, 0, or anything above 65535 leaves the secure port as it is.
        if (!ok || plain == 0 || plain > 65535) return;
        const QString secure = QString::number(sync::securePortFor(quint16(plain)));
        // Compared before securePort_ changes: the pairing port follows only while it still equals
        // the old secure port, so a port the user typed there stays.
        if (pairPort_->text() == securePort_->text()) pairPort_->setText(secure);
        securePort_->setText(secure);
    });
    connect(&nav_, &Navigator::pageChanged, this,
            [this](Page now, Page before) { pageChanged(now, before); });
    connect(&nav_, &Navigator::lockFired, this, [this] { lockFired(); });
}

SyncPage::~SyncPage() {
    // The window has stopped every worker already; this only frees them.
    stopWorkers();
}

void SyncPage::stopWorkers() {
    // Open questions go first, so none of their answers can still start a sync or approve a peer
    // once the workers are stopped.
    withdrawQuestions();
    // The cancel flag is set before joining, so a running fullSync is told to stop and the join
    // does not wait out a whole sync.
    clientCancel_ = true;
    if (clientWorker_.joinable()) clientWorker_.join();
    scans_.clear();
    client_->shutdown();
    server_->stop();
    secureServer_->stop();
    // A join under way is cancelled and a shown code is voided, so neither side of a pairing is
    // left running.
    if (pairingJoin_) pairingJoin_->cancel();
    if (pairingHost_) pairingHost_->voidCode();
    pairCountdown_->stop();
    idleCheck_->stop();
}

void SyncPage::retranslate() {
#ifdef Q_OS_WIN
    // Only the start button's text differs between Windows and other systems.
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
    securePortLabel_->setText(tr("Secure port:"));
    secureOnly_->setText(tr("Secure only: keep the plain port closed (no phone sync)"));
    pairNew_->setText(tr("Pair a new computer"));
    pairCancel_->setText(tr("Withdraw the code"));
    pairWithLabel_->setText(tr("Pair with a computer (address, port, code):"));
    pairAddress_->setPlaceholderText(tr("Address"));
    pairPort_->setPlaceholderText(tr("Port"));
    pairCodeInput_->setPlaceholderText(tr("Code"));
    pairWith_->setText(tr("Pair with a computer"));
    peersLabel_->setText(tr("Paired computers:"));
    peerAddress_->setPlaceholderText(tr("Address"));
    peerSync_->setText(tr("Sync"));
    peerForget_->setText(tr("Forget"));
    peerName_->setPlaceholderText(tr("Name"));
    peerRename_->setText(tr("Rename"));
    resetIdentity_->setText(tr("Reset identity"));
    // These redraw texts built from live state, so they come out in the new language as well.
    showOwnKey();
    showPairingCode();
    showServerStatus();
    showHostRole();
    // The note names the idle limit only when one is configured; with 0 it mentions the lock
    // alone.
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
    // Up to three significant digits: 600000 ms reads "10" and 90000 ms reads "1.5".
    return QString::number(idleStopMs_ / 60000.0, 'g', 3);
}

void SyncPage::showServerStatus() {
    // Either listener counts, so a secure-only server also reads as working.
    status_->setText(server_->isListening() || secureServer_->isListening()
                         ? tr("Working as server")
                         : tr("Not connected"));
}

void SyncPage::showHostRole() {
    switch (hostRole_) {
        // Unknown is the state before Find IP or a scan has set a role.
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

bool SyncPage::isSecureListening() const {
    return secureServer_->isListening();
}

bool SyncPage::isPairingCodeShown() const {
    // True only while a host exists and its code still waits for the other computer.
    return pairingHost_ && pairingHost_->isWaiting();
}

void SyncPage::setDebugToolsVisible(bool visible) {
    for (QWidget* tool :
         {static_cast<QWidget*>(sendRecords_), static_cast<QWidget*>(requestRecords_), testPanel_,
          static_cast<QWidget*>(sendHello_)}) {
        tool->setVisible(visible);
    }
}

// Goes through the same navigator sink as the listeners and the client, so lines from all of them
// are written the same way.
void SyncPage::appendLog(QPlainTextEdit* memo, const QString& line, LogLevel level) {
    memoSink(memo)(line, level);
}

LogSink SyncPage::memoSink(QPlainTextEdit* memo) {
    return nav_.memoSink(memo);
}

void SyncPage::restackLogs() {
    // The server log takes half of the panel's height and the client log gets the rest through its
    // stretch.
    serverLog_->setFixedHeight(qRound(logPanel_->height() / 2.0));
}

void SyncPage::Clear_Sync_Counters() {
    // Clears the counters shared by both listeners and the client, then both bars with their relay
    // figures.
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
    if (before == Page::Sync && now != Page::Sync) {
        // false: a secure listener paused by the code is not restarted, since the servers stop
        // next anyway.
        voidPairing(false);
        if (server_->isListening() || secureServer_->isListening()) Stop_Server();
    }
    // Coming back from the lock or from the help pages is no new opening of the tab.
    if (now == Page::Sync && before != Page::Sync && before != Page::Login &&
        before != Page::Intro) {
        // Only a real opening refreshes the tab: the logs are restacked, counters reset and the
        // stored server and the peers reloaded.
        openTab();
    }
}

void SyncPage::lockFired() {
    withdrawQuestions();
    voidPairing(false);
    // pairWith_ is disabled only while a join runs, so this cancels a join under way and readies
    // the form for another try.
    if (pairingJoin_ && !pairWith_->isEnabled()) {
        pairingJoin_->cancel();
        pairWith_->setEnabled(true);
        pairCodeInput_->clear();
    }
    if (server_->isListening() || secureServer_->isListening()) {
        Stop_Server();
        appendLog(serverLog_, tr("Server: Karvel's lock stopped the server."), LogLevel::Always);
    }
    // joinable means a full sync was started and its result has not been handled yet.
    if (clientWorker_.joinable()) {
        // Marks this run as cut by the lock; with clientCancel_ set, finishFullSync shows no
        // summary for it.
        cutByLock_ = true;
        cancelFullSync();
        appendLog(clientLog_, tr("Client: Karvel's lock cut the sync off."), LogLevel::Always);
    }
}

void SyncPage::withdrawQuestions() {
    // openQuestions_ is swapped out before the loop, so it is empty while the ids are withdrawn
    // and the loop runs over a copy nothing else changes.
    const QSet<int> open = std::exchange(openQuestions_, {});
    for (const int id : open) nav_.ctx().dialogs.withdraw(id);
}

void SyncPage::askApproval(const QHostAddress& peer) {
    // Asked for a run that has ended meanwhile: nobody waits for the answer.
    if (!server_->isListening()) return;
    const QString address = peer.toString();
    // The id is shared with the callback, which needs it to drop the question from openQuestions_
    // once askLater has returned it; a zero id is not tracked.
    auto id = std::make_shared<int>(0);
    *id = nav_.ctx().dialogs.askLater(
        tr("Allow %1 to read and change the records?").arg(address),
        [this, peer, address, id](bool yes) {
            openQuestions_.remove(*id);
            // The answer goes back to the listener for that one peer; the log line records whether
            // it may sync or is refused until the next start.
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
    if (!server_->isListening() && !secureServer_->isListening()) {
        idleCheck_->stop();
        return;
    }
    // Idle means neither listener has had a request for that long.
    qint64 idle = std::numeric_limits<qint64>::max();
    for (sync::SyncServer* listener : {server_.get(), secureServer_.get()}) {
        if (listener->isListening()) idle = std::min<qint64>(idle, listener->msSinceLastRequest());
    }
    // idleStopMs_ of 0 turns the idle stop off entirely.
    if (idleStopMs_ <= 0 || idle < idleStopMs_) return;
    Stop_Server();
    appendLog(serverLog_,
              tr("Server: stopped after %1 minutes without a request.").arg(idleMinutes()),
              LogLevel::Always);
}

void SyncPage::openTab() {
    // Each opening starts from empty bars and counters and re-splits the log panel for its current
    // height.
    restackLogs();
    Clear_Sync_Counters();
    try {
        const QString server = vaultSettings::syncServer(nav_.ctx().db);
        // The stored sync server fills the address box only when it is a valid IPv4 address; a
        // read failure is shown but does not stop the opening.
        if (sync::IsValidIPv4(server)) serverIp_->setEditText(server);
    } catch (const Error& e) {
        message(e.message());
    }
    refreshPeers();
    showOwnKey();
}

void SyncPage::Exit_Tab_SyncClick() {
    voidPairing(false);
    // Both sides stop before leaving, and every list is marked changed since a sync may have
    // brought in records.
    Stop_Server();
    Stop_Client();
    nav_.recordsChanged(lists::All);
    nav_.Change_2_Main_Tab();
}

void SyncPage::stopAll() {
    // Set first, so answers, sync results and pairing ends that arrive later see the window going
    // and do nothing.
    closing_ = true;
    Stop_Server();
    stopWorkers();
}

void SyncPage::Start_Server() {
    B_Clear_WS_026Click();
    // In secure-only mode the plain listener is never started.
    if (!secureOnly()) {
        const QString portText = port_->text();
        // portFromText may throw an Error, which reaches the caller before the secure listener is
        // tried.
        server_->start(sync::portFromText(portText), portText, listenAddress_);
    }
    try {
        startSecureServer();
    } catch (const Error& e) {
        // The plain listener serves the phone all the same.
        if (!server_->isListening()) throw;
        message(e.message());
    }
    appendLog(serverLog_, tr("Server: Server started, waiting for connections..."),
              LogLevel::Always);
    showServerStatus();
    // The idle check runs only while a server is meant to be up.
    idleCheck_->start();
}

void SyncPage::startSecureServer() {
    // A pairing holds the port: the listener takes it back when the pairing ends.
    if (pairingHost_ && pairingHost_->isWaiting()) {
        resumeSecure_ = true;
        return;
    }
    // An already listening secure server is left as it is, so calling this twice does not restart
    // it.
    if (secureServer_->isListening()) return;
    const quint16 port = securePort();
    // The TLS policy is read from the vault on each start, so a new identity or new pins take
    // effect at the next start.
    secureServer_->setTls(pairing::secureServerPolicy(nav_.ctx().db));
    secureServer_->start(port, QString::number(port), listenAddress_);
}

void SyncPage::Stop_Server() {
    appendLog(serverLog_, tr("Server: Server stopped."), LogLevel::Always);
    // Questions from this run are withdrawn before the listeners go, so no late answer reaches a
    // stopped server.
    withdrawQuestions();
    server_->stop();
    secureServer_->stop();
    // A pairing that ends later must not reopen a listener the user has stopped.
    resumeSecure_ = false;
    showServerStatus();
    idleCheck_->stop();
}

quint16 SyncPage::securePort() const {
    // portFromText may throw an Error for bad text; the callers catch it.
    return sync::portFromText(securePort_->text());
}

bool SyncPage::secureOnly() const {
    return secureOnly_->isChecked();
}

void SyncPage::secureOnlyToggled(bool on) {
    QSettings ini(nav_.ctx().config.iniPath(), QSettings::IniFormat);
    // Stored at once, so the choice holds for the next start of the program too.
    ini.setValue(kSecureOnlyKey, on);
    // Turning it on closes a running plain listener and withdraws its questions; turning it off
    // does not start one, which waits for the next Start Server.
    if (on && server_->isListening()) {
        withdrawQuestions();
        server_->stop();
        appendLog(serverLog_, tr("Server: the plain port is closed; only paired computers sync."),
                  LogLevel::Always);
        showServerStatus();
    }
}

void SyncPage::storeSecurePort() {
    QSettings ini(nav_.ctx().config.iniPath(), QSettings::IniFormat);
    // Clearing the field removes the stored port, and the secure port then follows the plain one
    // again.
    if (securePort_->text().trimmed().isEmpty()) {
        ini.remove(kSecurePortKey);
    } else {
        ini.setValue(kSecurePortKey, securePort_->text().trimmed());
    }
}

void SyncPage::B_Stop_ServerClick() {
    Stop_Server();
    // Stop means no more exchange at all: a full sync under way is cut off too.
    Stop_Client();
}

void SyncPage::Stop_Client() {
    // A full sync on the worker is only flagged to stop; the other client actions run on the GUI
    // thread and are stopped directly.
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
    // Any Error from Start_Server, including a secure failure while the plain port is closed, ends
    // up as one message.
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
    // Ignored while another client action or a question about a new server is still open.
    if (clientRunning_) return;
    const QString ip = serverIp_->currentText();
    if (!sync::IsValidIPv4(ip)) {
        message(tr("Invalid IP"));
        return;
    }
    std::optional<pairing::Peer> peer;
    quint16 securePortNow = 0;
    try {
        peer = pairing::peerAt(nav_.ctx().db, ip);
        // A paired peer uses its stored port, or this computer's secure port when it has none
        // stored (port 0).
        if (peer) securePortNow = peer->port ? peer->port : securePort();
    } catch (const Error& e) {
        message(e.message());
        return;
    }
    // A paired computer is never synced over the plain port.
    if (peer) {
        startSecureSync(*peer, ip, securePortNow);
        return;
    }
    B_Clear_WS_026Click();
    Clear_Sync_Counters();
    quint16 port = 0;
    try {
        // A bad plain port stops here, before anything goes over the network.
        port = sync::portFromText(port_->text());
    } catch (const Error& e) {
        message(e.message());
        return;
    }
    // The server is probed first, so an unreachable address gets the advice message instead of a
    // failed sync.
    if (!sync::Check4Server(ip, port, memoSink(clientLog_))) {
        message(tr("Server not found at IP: %1").arg(ip) + QStringLiteral("\r\n") +
                tr("Use the option, %1, and try the sync again if the server is found")
                    .arg(scan_->text()) +
                QStringLiteral("\r\n") +
                tr("Make sure the Windows application is on the same network as the Android "
                   "device (LAN or WiFi)"));
        return;
    }
    // Marked running before the question is asked, so a second click is ignored while it is open;
    // every outcome of the question either starts the sync or clears the mark again.
    setClientRunning(true);
    const QString portText = port_->text();
    bool known = false;
    try {
        known = sync::isKnownServer(nav_.ctx().db, ip);
    } catch (const Error&) {
        // Unknown, then: asking once more is the safe side.
    }
    if (known) {
        // A server remembered from an earlier successful sync starts without a question.
        startFullSync(ip, portText);
        return;
    }
    // Every record goes to the server and its records come in: a new address is the user's call.
    auto id = std::make_shared<int>(0);
    *id = nav_.ctx().dialogs.askLater(
        tr("Sync with %1 (send every record and receive its records)?").arg(ip),
        [this, id, ip, portText](bool yes) {
            openQuestions_.remove(*id);
            // Checked again on answering: the window may be closing or Karvel locked by the time
            // the answer comes.
            if (yes && !closing_ && !nav_.isLocked()) {
                startFullSync(ip, portText);
            } else {
                setClientRunning(false);
            }
        });
    if (*id) openQuestions_.insert(*id);
}

void SyncPage::startSecureSync(const pairing::Peer& peer, const QString& address, quint16 port) {
    // One client connection only: a run already under way wins.
    if (clientRunning_) return;
    B_Clear_WS_026Click();
    Clear_Sync_Counters();
    try {
        // The client policy pins the peer's key; if building it fails, nothing starts and
        // clientRunning_ is untouched.
        client_->setTls(pairing::secureClientPolicy(nav_.ctx().db, peer));
    } catch (const Error& e) {
        message(e.message());
        return;
    }
    // A non-empty pin marks the run as secure for startFullSync and finishFullSync; the port is
    // kept to store the peer's address afterwards.
    securePeerPin_ = peer.pin;
    securePeerPort_ = port;
    setClientRunning(true);
    appendLog(clientLog_,
              tr("Client: encrypted sync with \"%1\" (key %2) at %3 port %4.")
                  .arg(peer.name, pairing::shortFingerprint(peer.pin), address)
                  .arg(port),
              LogLevel::Always);
    startFullSync(address, QString::number(port));
}

void SyncPage::startFullSync(const QString& ip, const QString& portText) {
    // An empty pin means a plain run: any TLS left on the client is cleared and the log says the
    // records travel unencrypted.
    if (securePeerPin_.isEmpty()) {
        client_->setTls(std::nullopt);
        appendLog(clientLog_,
                  tr("Client: not encrypted: %1 is not a paired computer, the records cross the "
                     "network in clear.")
                      .arg(ip),
                  LogLevel::Always);
    }
    // Both flags are reset per run, so a cancel or a lock from an earlier run does not cut this
    // one.
    clientCancel_ = false;
    cutByLock_ = false;
    GuiHandOff* handOff = &nav_.handOff();
    // The worker captures this; stopWorkers and finishFullSync join it before the page or the
    // thread object is reused.
    clientWorker_ = std::thread([this, handOff, ip, portText] {
        // fullSync reads clientCancel_ through the pointer, so setting the flag on the GUI side
        // stops it while it runs.
        auto result =
            std::make_shared<sync::FullSyncResult>(client_->fullSync(ip, portText, &clientCancel_));
        // The result is shared with the posted lambda, which carries it to finishFullSync on the
        // GUI side.
        handOff->post([this, result, ip] { finishFullSync(*result, ip); });
    });
}

void SyncPage::finishFullSync(const sync::FullSyncResult& result, const QString& ip) {
    // Posting is the worker's last step, so this join only waits for the thread to return.
    if (clientWorker_.joinable()) clientWorker_.join();
    setClientRunning(false);
    // Taking the pin clears it, so the next run starts as a plain one unless startSecureSync sets
    // a pin again.
    const QByteArray securePin = std::exchange(securePeerPin_, {});
    client_->setTls(std::nullopt);
    // Stopped by the user, the lock or the window going: nobody waits for a summary.
    if (clientCancel_ || closing_) return;
    using Outcome = sync::FullSyncResult::Outcome;
    if (result.outcome != Outcome::Synced) {
        // The peer refused its pinned key: the only offer is to forget it and pair again.
        if (result.keyRefused) {
            offerForgetAndPairAgain(result.connectError, securePin);
            return;
        }
        if (result.earlierConnectionStuck) message(QStringLiteral("2"));
        message(tr("Could not connect to the server"));
        return;
    }
    try {
        // A plain server is remembered so the next sync with it asks nothing; a paired peer gets
        // its address and port updated instead.
        if (securePin.isEmpty()) {
            sync::rememberServer(nav_.ctx().db, ip);
        } else {
            pairing::setPeerAddress(nav_.ctx().db, securePin, ip, securePeerPort_);
            refreshPeers();
        }
    } catch (const Error&) {
        // Then the next sync asks again.
    }
    // All merge failures come in one message with the count and the first failure, before the
    // summary.
    if (result.mergeFailures > 0) {
        message(tr("%1 received records could not be saved. The first: %2")
                    .arg(result.mergeFailures)
                    .arg(result.firstMergeFailure));
    }
    message(result.sendResult + QStringLiteral("\r\n") + result.receiveResult);
    if (result.disconnectFailed) message(tr("Could not disconnect from the server"));
}

void SyncPage::B_SEND_RECORDSClick() {
    // Runs on the GUI thread and blocks until the client returns; clientRunning_ is set around the
    // call so the other client buttons are disabled during it.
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
    // Same blocking pattern as sending: the result text is shown once the client returns.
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
    // Sends to the address and port as typed, with no address check beforehand.
    client_->SendTestMessage(serverIp_->currentText(), port_->text());
    setClientRunning(false);
}

void SyncPage::B_Find_IP_012Click() {
    state_->servicePort = false;
    const QString ips = sync::GetWindowsLocalIPAddress(addressSource_(), memoSink(clientLog_));
    PopulateComboEdit_IP(serverIp_, ips);
    // More than one address found means this computer acts as the client; an address starting with
    // "192" is preferred when one exists.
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
    // Finished scans are dropped before a new one is added, so scans_ holds only running scans and
    // this one.
    std::erase_if(scans_,
                  [](const std::unique_ptr<sync::ServerScan>& scan) { return scan->isFinished(); });
    state_->servicePort = true;
    sync::ScanEvents events;
    events.showProgress = [this](const QString& text) { scanText_->setText(text); };
    events.clientLog = memoSink(clientLog_);
    events.finished = [this](const QString& address) { scanFinished(address); };
    GuiHandOff* handOff = &nav_.handOff();
    // The scan's callbacks are posted through the hand-off, so showProgress and finished touch the
    // widgets only on the GUI side.
    auto scan = std::make_unique<sync::ServerScan>(
        [handOff](std::function<void()> fn) { handOff->post(std::move(fn)); }, events);
    scan->start(ip, port_->text());
    scans_.push_back(std::move(scan));
    state_->servicePort = false;
}

void SyncPage::scanFinished(const QString& address) {
    // An empty or invalid address means the scan found nothing.
    if (!sync::IsValidIPv4(address)) {
        message(tr("Server not found!"));
        return;
    }
    // The found address replaces the whole list.
    serverIp_->clear();
    serverIp_->addItem(address);
    serverIp_->setCurrentIndex(0);
    try {
        // If storing the address fails, the role and the success message are skipped; the address
        // still shows in the box.
        vaultSettings::setSyncServer(nav_.ctx().db, serverIp_->currentText());
    } catch (const Error&) {
        return;
    }
    hostRole_ = HostRole::Server;
    showHostRole();
    message(tr("Server found at IP %1").arg(address));
}

void SyncPage::offerForgetAndPairAgain(const QString& refusal, const QByteArray& pin) {
    // The refusal goes to the client log before the question, so it stays on record whatever the
    // answer.
    appendLog(clientLog_, tr("Client: ") + refusal, LogLevel::Always);
    // No way on with the new key: forgetting it and pairing again is the only offer.
    auto id = std::make_shared<int>(0);
    *id = nav_.ctx().dialogs.askLater(
        refusal + QStringLiteral("\r\n\r\n") + tr("Forget this computer and pair again?"),
        [this, id, pin](bool yes) {
            openQuestions_.remove(*id);
            // A refusal, a closing window or a lock ends it here without forgetting anything.
            if (!yes || closing_ || nav_.isLocked()) return;
            try {
                pairing::forgetPeer(nav_.ctx().db, pin);
            } catch (const Error& e) {
                message(e.message());
            }
            refreshPeers();
            // The peer is gone from the list either way; the text tells what to do next.
            pairResult_->setText(tr("Forgotten: pair that computer again with a new code."));
        });
    if (*id) openQuestions_.insert(*id);
}

void SyncPage::showOwnKey() {
    // With the vault closed there is no identity to read, so the key line is blank.
    if (!nav_.ctx().db.isOpen()) {
        ownKey_->clear();
        return;
    }
    try {
        // The first call creates and stores an identity, so a vault that has never paired shows a
        // key too.
        const pairing::Identity own = pairing::loadOrCreateIdentity(nav_.ctx().db);
        ownKey_->setText(tr("This computer: \"%1\", key %2")
                             .arg(ownName(), pairing::shortFingerprint(own.pin())));
    } catch (const Error&) {
        ownKey_->clear();
    }
}

void SyncPage::refreshPeers() {
    // The selection is remembered by pin, so it survives the rebuild even when names or addresses
    // change.
    const QByteArray selected = peers_->currentItem()
                                    ? peers_->currentItem()->data(Qt::UserRole).toByteArray()
                                    : QByteArray();
    peers_->clear();
    QList<pairing::Peer> peers;
    try {
        // On a read error the list stays empty and the peer buttons are disabled.
        peers = pairing::listPeers(nav_.ctx().db);
    } catch (const Error& e) {
        message(e.message());
    }
    for (const pairing::Peer& peer : peers) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1  %2  %3")
                .arg(peer.name, pairing::shortFingerprint(peer.pin), peer.address),
            peers_);
        // Each item carries the pin, the address and the name in consecutive user roles;
        // peerSelected and the peer buttons read them back.
        item->setData(Qt::UserRole, peer.pin);
        item->setData(Qt::UserRole + 1, peer.address);
        item->setData(Qt::UserRole + 2, peer.name);
        if (peer.pin == selected) peers_->setCurrentItem(item);
    }
    // Without a remembered selection the first peer is chosen; peerSelected then fills the fields,
    // or empties them when there are no peers.
    if (!peers_->currentItem() && peers_->count() > 0) peers_->setCurrentRow(0);
    peerSelected();
}

void SyncPage::peerSelected() {
    const QListWidgetItem* item = peers_->currentItem();
    // No selection leaves the fields empty and every per-peer button disabled.
    peerAddress_->setText(item ? item->data(Qt::UserRole + 1).toString() : QString());
    peerSync_->setEnabled(item != nullptr);
    peerForget_->setEnabled(item != nullptr);
    peerName_->setText(item ? item->data(Qt::UserRole + 2).toString() : QString());
    peerName_->setEnabled(item != nullptr);
    peerRename_->setEnabled(item != nullptr);
}

void SyncPage::B_Peer_SyncClick() {
    const QListWidgetItem* item = peers_->currentItem();
    if (!item || clientRunning_) return;
    const QString address = peerAddress_->text().trimmed();
    if (!sync::IsValidIPv4(address)) {
        message(tr("Invalid IP"));
        return;
    }
    std::optional<pairing::Peer> peer;
    quint16 port = 0;
    try {
        peer = pairing::findPeer(nav_.ctx().db, item->data(Qt::UserRole).toByteArray());
        if (peer) port = peer->port && peer->address == address ? peer->port : securePort();
    } catch (const Error& e) {
        message(e.message());
        return;
    }
    // A peer gone from the vault since the list was drawn starts nothing.
    if (peer) startSecureSync(*peer, address, port);
}

void SyncPage::B_Peer_ForgetClick() {
    const QListWidgetItem* item = peers_->currentItem();
    if (!item) return;
    const QByteArray pin = item->data(Qt::UserRole).toByteArray();
    if (!nav_.ctx().dialogs.askYesNo(
            tr("Forget %1? Syncing with that computer will need a new pairing.")
                .arg(item->text().section(QStringLiteral("  "), 0, 1)))) {
        return;
    }
    try {
        pairing::forgetPeer(nav_.ctx().db, pin);
    } catch (const Error& e) {
        message(e.message());
    }
    // Redrawn even after an error, so the list shows what the vault really holds.
    refreshPeers();
}

void SyncPage::B_Peer_RenameClick() {
    const QListWidgetItem* item = peers_->currentItem();
    if (!item) return;
    const QByteArray pin = item->data(Qt::UserRole).toByteArray();
    // Trimmed, so a name of spaces counts as empty.
    const QString name = peerName_->text().trimmed();
    if (name.isEmpty()) {
        message(tr("Give the computer a name."));
        return;
    }
    try {
        // Names pick a computer (karvel-cli sync NAME), so no two may share one.
        if (pairing::peerNameTaken(nav_.ctx().db, pin, name)) {
            message(tr("Another paired computer is already named %1.").arg(name));
            return;
        }
        // The pin picks the peer, so a rename never touches another entry.
        pairing::renamePeer(nav_.ctx().db, pin, name);
    } catch (const Error& e) {
        message(e.message());
    }
    refreshPeers();
}

void SyncPage::B_Reset_IdentityClick() {
    if (!nav_.ctx().dialogs.askYesNo(
            tr("Make a new key for this computer? Every pairing is forgotten, and each computer "
               "must be paired again."))) {
        return;
    }
    try {
        // A running secure listener is restarted, and startSecureServer reads the policy again
        // with the new key.
        pairing::resetIdentity(nav_.ctx().db);
        // A running secure listener presents the new key from now on.
        if (secureServer_->isListening()) {
            secureServer_->stop();
            startSecureServer();
        }
    } catch (const Error& e) {
        message(e.message());
    }
    // Peers, own key and status are all redrawn, since each of them may have changed.
    refreshPeers();
    showOwnKey();
    showServerStatus();
}

void SyncPage::B_Pair_NewClick() {
    // A code shown before gives way; the secure listener it paused stays paused for this one.
    const bool secureWasOn = secureServer_->isListening() || resumeSecure_;
    // voidPairing(false) clears resumeSecure_, which is why secureWasOn is taken before this call.
    voidPairing(false);
    pairResult_->clear();
    quint16 port = 0;
    pairing::Identity own;
    try {
        port = securePort();
        own = pairing::loadOrCreateIdentity(nav_.ctx().db);
    } catch (const Error& e) {
        message(e.message());
        return;
    }
    // The pairing takes the secure port for its three minutes.
    if (secureServer_->isListening()) secureServer_->stop();
    auto host = std::make_unique<pairing::PairingHost>(own, ownName());
    // The host listens on the secure port; if that fails, a listener that was running before is
    // brought back.
    if (!host->listen(listenAddress_, port)) {
        message(tr("Could not listen on port %1: %2").arg(port).arg(host->errorString()));
        if (secureWasOn) {
            try {
                startSecureServer();
            } catch (const Error& e) {
                message(e.message());
            }
        }
        return;
    }
    // Remembered so pairingEnded or a withdrawal can give the port back to the secure listener.
    resumeSecure_ = secureWasOn;
    pairing::PairingHost* raw = host.get();
    // On success the peer is stored, the host says farewell and the pairing ends; a storing error
    // is shown, but the pairing still ends.
    connect(raw, &pairing::PairingHost::paired, this, [this, raw] {
        try {
            raw->storePeer(nav_.ctx().db);
        } catch (const Error& e) {
            message(e.message());
        }
        raw->farewell(0);
        pairingEnded(pairing::pairedText(*raw->pairedSession()));
    });
    // A failure only reports: the countdown and the withdraw button stay as they are.
    connect(raw, &pairing::PairingHost::failed, this, [this](const QString& text) {
        pairResult_->setText(text);
        appendLog(serverLog_, tr("Server: ") + text, LogLevel::Always);
    });
    connect(raw, &pairing::PairingHost::expired, this,
            [this](const QString& text) { pairingEnded(text); });
    // Replaces any earlier host, whose code was voided at the start of this click.
    pairingHost_ = std::move(host);
    pairCancel_->setEnabled(true);
    pairCountdown_->start();
    showPairingCode();
}

void SyncPage::showPairingCode() {
    // Without a waiting code the code and its info are blank; the countdown timer keeps calling
    // this until pairingEnded or voidPairing stops it.
    if (!pairingHost_ || !pairingHost_->isWaiting()) {
        pairCode_->clear();
        pairInfo_->clear();
        return;
    }
    QStringList addresses;
    for (const QHostAddress& address : addressSource_()) addresses.append(address.toString());
    // With no address found, a specific listen address is shown instead; the any-address value is
    // not shown.
    if (addresses.isEmpty() && listenAddress_ != QHostAddress(QHostAddress::AnyIPv4))
        addresses.append(listenAddress_.toString());
    pairCode_->setText(pairingHost_->code());
    pairInfo_->setText(
        tr("Type this code on the other computer, nowhere else (%1 left). This computer: \"%2\", "
           "address %3, port %4.")
            .arg(minutesSeconds(pairingHost_->msLeft()), ownName(),
                 addresses.join(QStringLiteral(", ")))
            .arg(pairingHost_->serverPort()));
}

void SyncPage::pairingEnded(const QString& text) {
    pairCountdown_->stop();
    pairCancel_->setEnabled(false);
    showPairingCode();
    pairResult_->setText(text);
    appendLog(serverLog_, tr("Server: ") + text, LogLevel::Always);
    refreshPeers();
    // The port goes back to the secure listener.
    if (std::exchange(resumeSecure_, false) && !nav_.isLocked() && !closing_) {
        try {
            startSecureServer();
        } catch (const Error& e) {
            message(e.message());
        }
        showServerStatus();
    }
    // The final text is shown in the result line, in the server log and then in a message.
    message(text);
}

void SyncPage::B_Pair_CancelClick() {
    voidPairing(true);
}

void SyncPage::voidPairing(bool resumeSecure) {
    // Only a code still waiting is voided; otherwise nothing changes.
    if (!pairingHost_ || !pairingHost_->isWaiting()) return;
    pairingHost_->voidCode();
    pairCountdown_->stop();
    pairCancel_->setEnabled(false);
    showPairingCode();
    pairResult_->setText(
        pairing::pairingFailureText(pairing::PairingSession::Failure::CodeVoid, -1));
    // false drops the wish to resume, so a paused secure listener stays closed; true, from the
    // withdraw button, restarts it if it was paused.
    if (!resumeSecure) resumeSecure_ = false;
    if (std::exchange(resumeSecure_, false)) {
        try {
            startSecureServer();
        } catch (const Error& e) {
            message(e.message());
        }
    }
}

void SyncPage::B_Pair_WithClick() {
    // Disabled while a join runs, so a call while one is under way does nothing.
    if (!pairWith_->isEnabled()) return;
    const QString address = pairAddress_->text().trimmed();
    const QString digits = pairCodeInput_->text().trimmed();
    if (!sync::IsValidIPv4(address)) {
        message(tr("Invalid IP"));
        return;
    }
    // Exactly six ASCII digits: "12345" and "12a456" are both refused.
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (!sixDigits.match(digits).hasMatch()) {
        message(tr("A pairing code is six digits"));
        return;
    }
    quint16 port = 0;
    pairing::Identity own;
    try {
        port = sync::portFromText(pairPort_->text());
        own = pairing::loadOrCreateIdentity(nav_.ctx().db);
    } catch (const Error& e) {
        message(e.message());
        return;
    }
    pairResult_->clear();
    // Re-enabled by the paired or failed handlers, or by the lock cancelling the join.
    pairWith_->setEnabled(false);
    auto join = std::make_unique<pairing::PairingJoin>(own, ownName());
    pairing::PairingJoin* raw = join.get();
    connect(raw, &pairing::PairingJoin::paired, this, [this, raw] {
        try {
            raw->storePeer(nav_.ctx().db);
        } catch (const Error& e) {
            message(e.message());
        }
        raw->farewell(0);
        pairWith_->setEnabled(true);
        pairCodeInput_->clear();
        const QString text = pairing::pairedText(*raw->session());
        pairResult_->setText(text);
        appendLog(clientLog_, tr("Client: ") + text, LogLevel::Always);
        refreshPeers();
        message(text);
    });
    connect(raw, &pairing::PairingJoin::failed, this, [this](const QString& text) {
        pairWith_->setEnabled(true);
        pairCodeInput_->clear();
        pairResult_->setText(text);
        appendLog(clientLog_, tr("Client: ") + text, LogLevel::Always);
        message(text);
    });
    // An earlier attempt's object may still be delivering its own signal: it goes later.
    if (pairingJoin_) pairingJoin_.release()->deleteLater();
    pairingJoin_ = std::move(join);
    // The join runs asynchronously; its result arrives through the paired or failed signal
    // connected above.
    pairingJoin_->start(address, port, digits);
}

}  // namespace karvel
