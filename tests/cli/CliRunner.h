/*
 * Runs the karvel-cli executable named by the KARVEL_CLI environment variable in a test vault's
 * environment, writes the given bytes to its standard input, then closes it and collects the exit
 * code and both output streams as UTF-8 text.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "tests/support/TestVault.h"

namespace karvel::test {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real karvel-cli with the test vault's home as HOME, feeding stdin.
inline CliResult runCli(const TestVault& vault, const QStringList& args,
                        const QByteArray& input = {}) {
    QProcess cli;
    cli.setProcessEnvironment(vault.environment());
    cli.start(qEnvironmentVariable("KARVEL_CLI"), args);
    if (!cli.waitForStarted())
        qFatal("karvel-cli did not start (KARVEL_CLI=%s)",
               qPrintable(qEnvironmentVariable("KARVEL_CLI")));
    cli.write(input);
    cli.closeWriteChannel();
    cli.waitForFinished(120000);
    // A crash or kill reports -1, so it can never match an expected status such as 0 or 1.
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

}  // namespace karvel::test
