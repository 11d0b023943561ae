/*
 * Runs one command under /usr/bin/time and collects what it cost. The input goes through a file in
 * the given folder, and the child's three standard streams are bound to files there. After the
 * wait, the outputs and time's usage line are read back.
 */
#include "bench/MeasuredProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QList>

namespace karvel::bench {

namespace {

// Returns an empty array when the file cannot be opened, so a missing output reads as nothing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines of a file that may be far larger than memory should hold.
qint64 countLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    qint64 lines = 0;
    // A reused 1 MiB block keeps memory flat however large the file is; a last line without a
    // newline is not counted.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 n = 0; (n = file.read(block.data(), block.size())) > 0;)
        lines += QByteArrayView(block.constData(), n).count('\n');
    return lines;
}

}  // namespace

Measured runMeasured(const QString& folder, QStringList command, const QByteArray& input) {
    const QString usageFile = folder + QStringLiteral("/usage");
    // The child is GNU time itself, with the real command as its trailing arguments; it writes
    // peak kB, user seconds and system seconds to the usage file.
    command = QStringList{QStringLiteral("/usr/bin/time"), QStringLiteral("-f"),
                          QStringLiteral("%M %U %S"), QStringLiteral("-o"), usageFile} +
              command;
    const QString in = folder + QStringLiteral("/stdin");
    const QString out = folder + QStringLiteral("/stdout");
    const QString err = folder + QStringLiteral("/stderr");
    QFile inFile(in);
    if (!inFile.open(QIODevice::WriteOnly) || inFile.write(input) != input.size())
        qFatal("cannot write %s", qPrintable(in));
    inFile.close();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray inPath = in.toLocal8Bit(), outPath = out.toLocal8Bit(),
                     errPath = err.toLocal8Bit();
    // The file actions bind descriptors 0, 1 and 2 in the child only; both outputs are truncated,
    // so a leftover file from an earlier run never mixes in.
    posix_spawn_file_actions_addopen(&actions, 0, inPath.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    QList<QByteArray> arguments;
    for (const QString& a : command) arguments.append(a.toLocal8Bit());
    QList<char*> argv;
    // argv points into the byte arrays held by arguments, which must stay alive until the spawn
    // returns.
    for (QByteArray& a : arguments) argv.append(a.data());
    argv.append(nullptr);
    Measured m;
    pid_t pid = 0;
    QElapsedTimer wall;
    wall.start();
    if (posix_spawnp(&pid, argv.first(), &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        m.err = "cannot start " + arguments.first();
        return m;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    m.wallMs = double(wall.nsecsElapsed()) / 1e6;
    // A child ended by a signal gives -1, the same value as the default.
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.outLines = countLines(out);
    // The line count always comes from the file, but the bytes are kept only up to 16 MiB (16 <<
    // 20).
    if (QFile(out).size() <= (16 << 20)) m.out = readAll(out);
    m.err = readAll(err);
    QFile::remove(out);
    // "peak-kB user-s system-s"; a last line after any "Command exited with ..." note.
    const QList<QByteArray> usage = readAll(usageFile).trimmed().split('\n').last().split(' ');
    // A missing or malformed usage file leaves a single field, so peak and CPU stay 0.
    if (usage.size() == 3) {
        m.peakMB = usage.at(0).toDouble() / 1024.0;
        m.cpuMs = (usage.at(1).toDouble() + usage.at(2).toDouble()) * 1000.0;
    }
    return m;
}

}  // namespace karvel::bench
