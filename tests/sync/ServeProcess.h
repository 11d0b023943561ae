/*
 * Starts the command-line program named by the KARVEL_CLI environment variable in serve mode on a
 * system-chosen loopback port, with the environment of the given vault and its password written to
 * stdin. The first line the process prints gives the port. The destructor kills a process still
 * running, so a test that never calls stop leaves nothing behind. stop sends a chosen signal to
 * check how the server ends and which exit code it gives.
 */
#pragma once

#include <signal.h>

#include <QProcess>

#include "tests/support/TestVault.h"

namespace karvel::test {

// A running `karvel-cli serve`; stopped with a signal.
class Serve {
  public:
    explicit Serve(const TestVault& vault, const QStringList& extra = {}) {
        process_.setProcessEnvironment(vault.environment());
        process_.start(qEnvironmentVariable("KARVEL_CLI"),
                       QStringList{QStringLiteral("--password-stdin"), QStringLiteral("serve"),
                                   QStringLiteral("--port"), QStringLiteral("0"),
                                   QStringLiteral("--bind"), QStringLiteral("127.0.0.1")} +
                           extra);
        process_.write(kPassword.toUtf8() + "\n");
        process_.closeWriteChannel();
        // Waits up to 10 s for each chunk until a whole line has arrived; a process that prints
        // nothing leaves port_ at 0.
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        // The prefix is 18 characters long, so "listening on port 41234" gives 41234; any other
        // first line leaves port_ at 0.
        if (line.startsWith(QLatin1String("listening on port "))) port_ = line.mid(18).toUShort();
    }
    ~Serve() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    quint16 port() const { return port_; }
    QString portText() const { return QString::number(port_); }
    // Sends the signal and returns the exit status (-1 when it did not end normally).
    int stop(int signal) {
        ::kill(pid_t(process_.processId()), signal);
        if (!process_.waitForFinished(10000)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QString err() { return QString::fromUtf8(process_.readAllStandardError()); }

  private:
    QProcess process_;
    quint16 port_ = 0;
};

}  // namespace karvel::test
