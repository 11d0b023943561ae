#pragma once

#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/LogSink.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace karvel {

class Navigator;
enum class Page;

namespace sync {
struct SyncState;
struct FullSyncResult;
class SyncServer;
class SyncClient;
class ServerScan;
}  // namespace sync

namespace pairing {
class PairingHost;
class PairingJoin;
struct Peer;
}  // namespace pairing

class BarRelay;

// Tab_Sync: the LAN synchronisation page: the sync server, the full sync as client, the address
// finding and the server scan, and the two logs.
//
// The server runs only while the page shows and the window is unlocked: leaving the page, the
// lock, Stop and ten minutes without a request stop it. Each remote address is approved once per
// server run through a question that does not block the window. The full sync runs whole on one
// worker thread of the page (connection, both phases, close); the page only starts it, shows its
// progress and takes its result through the window's hand-off.
class SyncPage : public QWidget {
    Q_OBJECT
  public:
    explicit SyncPage(Navigator& nav);
    ~SyncPage() override;

    void restackLogs();
    // Sets the page's captions in the language installed.
    void retranslate();
    // Stops the sync server, closes the client and ends every thread of the page, waiting for
    // them (the window is closing or going).
    void stopAll();

    // Back arrow (also run by the Escape key).
    void Exit_Tab_SyncClick();

    // Handlers of the page's controls.
    void B_START_SERVER_010Click();
    void B_Stop_ServerClick();
    void B_START_SYNC_011Click();
    void B_Find_IP_012Click();
    void B_Scan4Server_013Click();
    void B_SEND_RECORDSClick();
    void B_REQUEST_RECORDSClick();
    void B_SEND_HELLOClick();
    void B_Clear_WS_026Click();
    // Pairing with another copy of Karvel and the paired computers.
    void B_Pair_NewClick();
    void B_Pair_CancelClick();
    void B_Pair_WithClick();
    void B_Peer_SyncClick();
    void B_Peer_ForgetClick();
    void B_Peer_RenameClick();
    void B_Reset_IdentityClick();

    void Start_Server();
    void Stop_Server();
    void Stop_Client();
    void Clear_Sync_Counters();

    sync::SyncState& syncState() { return *state_; }
    bool isServerListening() const;
    sync::SyncServer& server() { return *server_; }
    // The listener for paired computers (TLS 1.3, pinned keys), started and stopped with the
    // plain one.
    bool isSecureListening() const;
    sync::SyncServer& secureServer() { return *secureServer_; }
    // A code shown by "pair a new computer" that may still pair a computer.
    bool isPairingCodeShown() const;
    // A full sync is running on the page's worker.
    bool isSyncRunning() const { return clientWorker_.joinable(); }

    // Where the server listens: every local IPv4 address unless a test narrows it to loopback.
    void setListenAddress(const QHostAddress& address) { listenAddress_ = address; }
    // Where the local addresses come from: the platform unless a test supplies its own.
    void setAddressSource(std::function<QList<QHostAddress>()> source) {
        addressSource_ = std::move(source);
    }
    void setReplyTimeout(int ms);
    void setDebugToolsVisible(bool visible);
    // How long the server may go without a request before it stops by itself; 0 = never.
    void setIdleStop(int ms) {
        idleStopMs_ = ms;
        retranslate();
    }

  private:
    void stopWorkers();
    void openTab();
    void pageChanged(Page now, Page before);
    void lockFired();
    // The idle stop's limit in minutes, as the note and the log say it.
    QString idleMinutes() const;
    // L_WS_Status and l_host in the language installed, for what the page is doing.
    void showServerStatus();
    void showHostRole();
    void askApproval(const QHostAddress& peer);
    void withdrawQuestions();
    void checkIdleStop();
    void startFullSync(const QString& ip, const QString& portText);
    void finishFullSync(const sync::FullSyncResult& result, const QString& ip);
    void cancelFullSync();
    void scanFinished(const QString& address);
    void setClientRunning(bool running);

    // The port of the secure listener and of the pairing: its box, else beside the plain port.
    quint16 securePort() const;
    bool secureOnly() const;
    void startSecureServer();
    void secureOnlyToggled(bool on);
    void storeSecurePort();
    // The address aimed at is a paired computer's: the sync goes over TLS to it, never plain.
    void startSecureSync(const pairing::Peer& peer, const QString& address, quint16 port);
    void offerForgetAndPairAgain(const QString& refusal, const QByteArray& pin);
    void showPairingCode();
    void pairingEnded(const QString& text);
    // Withdraws a code still shown (the lock, leaving the page); the pairing port goes back to
    // the secure listener when it ran before.
    void voidPairing(bool resumeSecure);
    void refreshPeers();
    void peerSelected();
    void showOwnKey();
    // Send2Memo on one of the page's logs: Debug lines only while the debug switch is on.
    void appendLog(QPlainTextEdit* memo, const QString& line, LogLevel level);
    // A sink for the log, usable from any thread: lines reach the memo in order, queued.
    LogSink memoSink(QPlainTextEdit* memo);
    void message(const QString& text);

    Navigator& nav_;

    QLineEdit* scanText_;
    QProgressBar* progress1_;
    QProgressBar* progress2_;
    QLineEdit* port_;
    QLabel* hostLabel_;
    QLabel* portLabel_;
    QLabel* testLabel_;
    QLabel* serverLabel_;
    QLabel* clientLabel_;
    // What l_host calls the address: as made, after finding several local ones, after a scan.
    enum class HostRole { Unknown, Client, Server };
    HostRole hostRole_ = HostRole::Unknown;
    QComboBox* serverIp_;
    QPushButton* startServer_;
    QPushButton* stopServer_;
    QLabel* lockNote_;
    QPushButton* startSync_;
    QPushButton* findIp_;
    QPushButton* scan_;
    QPushButton* clearLogs_;
    QPushButton* sendRecords_;
    QPushButton* requestRecords_;
    QWidget* testPanel_;
    QPushButton* sendHello_;
    QLabel* status_;
    QWidget* logPanel_;
    QPlainTextEdit* serverLog_;
    QPlainTextEdit* clientLog_;

    QLineEdit* securePort_;
    QLabel* securePortLabel_;
    QCheckBox* secureOnly_;
    QLabel* ownKey_;
    QPushButton* pairNew_;
    QPushButton* pairCancel_;
    QLabel* pairCode_;
    QLabel* pairInfo_;
    QLabel* pairWithLabel_;
    QLineEdit* pairAddress_;
    QLineEdit* pairPort_;
    QLineEdit* pairCodeInput_;
    QPushButton* pairWith_;
    QLabel* pairResult_;
    QLabel* peersLabel_;
    QListWidget* peers_;
    QLineEdit* peerAddress_;
    QPushButton* peerSync_;
    QPushButton* peerForget_;
    QLineEdit* peerName_;
    QPushButton* peerRename_;
    QPushButton* resetIdentity_;
    QTimer* pairCountdown_;
    std::unique_ptr<pairing::PairingHost> pairingHost_;
    std::unique_ptr<pairing::PairingJoin> pairingJoin_;
    // The secure listener gave its port to a pairing and takes it back when the pairing ends.
    bool resumeSecure_ = false;
    // The running full sync goes to a paired computer over TLS (its pin, for the refusal).
    QByteArray securePeerPin_;
    quint16 securePeerPort_ = 0;

    QHostAddress listenAddress_ = QHostAddress::AnyIPv4;
    std::function<QList<QHostAddress>()> addressSource_;
    bool clientRunning_ = false;
    bool closing_ = false;
    std::unique_ptr<BarRelay> bar1_;
    std::unique_ptr<BarRelay> bar2_;

    // Questions of the server's approvals and of the client's new server that are still open.
    QSet<int> openQuestions_;
    int idleStopMs_ = 10 * 60 * 1000;
    QTimer* idleCheck_;

    std::thread clientWorker_;
    std::atomic<bool> clientCancel_{false};
    bool cutByLock_ = false;

    std::unique_ptr<sync::SyncState> state_;
    std::unique_ptr<sync::SyncServer> server_;
    std::unique_ptr<sync::SyncServer> secureServer_;
    std::unique_ptr<sync::SyncClient> client_;
    std::vector<std::unique_ptr<sync::ServerScan>> scans_;
};

}  // namespace karvel
