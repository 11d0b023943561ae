// The sync line reader over arbitrary bytes from a peer. The input is a small program that builds
// the peer's bytes (literal bytes, line ends, long runs that reach the line limit) and cuts them
// into pieces; a second thread writes the pieces one at a time into a local socket, each only
// after the reader has taken the one before, then closes its side. Checks, against splitting the
// whole byte string at line feeds: every line comes out in order, without its line feed and one
// carriage return before it; a line of more than kMaxLineBytes bytes (its carriage return
// counted) fails the read, also when the bytes so far hold no line feed; the end of the peer's
// bytes fails the read as a closed connection; nothing waits until a time limit.

#include <fuzzer/FuzzedDataProvider.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>
#include <atomic>
#include <thread>

#include "platform/Error.h"
#include "sync/LineChannel.h"
#include "sync/Protocol.h"
#include "tests/fuzz/FuzzSupport.h"

using karvel::fuzz::require;
using karvel::sync::kMaxLineBytes;

namespace {

constexpr qsizetype kMaxWire = 1 << 20;

struct Wire {
    QByteArray bytes;
    QVector<qsizetype> cuts;  // piece boundaries, ascending
};

Wire buildWire(FuzzedDataProvider& input) {
    Wire wire;
    while (input.remaining_bytes() > 0 && wire.bytes.size() < kMaxWire) {
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0:
                wire.bytes += QByteArray::fromStdString(input.ConsumeRandomLengthString(64));
                break;
            case 1:
                wire.bytes += "\r\n";
                break;
            case 2:
                wire.bytes += '\n';
                break;
            case 3:
                wire.bytes += '\r';
                break;
            case 4:  // right at the line limit
                wire.bytes += QByteArray(kMaxLineBytes - 2 + input.ConsumeIntegralInRange(0, 3),
                                         input.ConsumeIntegral<char>());
                break;
            case 5:  // anything up to several socket buffers
                wire.bytes += QByteArray(input.ConsumeIntegralInRange(0, 300000), 'x');
                break;
            case 6:
                if (wire.cuts.isEmpty() || wire.cuts.last() < wire.bytes.size())
                    wire.cuts.append(wire.bytes.size());
                break;
        }
    }
    return wire;
}

// Writes each piece, then waits until the reader has taken all of it, so that the reader sees
// the pieces as separate arrivals.
void writePieces(int fd, const Wire& wire, const std::atomic<bool>& readerDone) {
    QVector<qsizetype> ends = wire.cuts;
    ends.append(wire.bytes.size());
    qsizetype pos = 0;
    for (const qsizetype end : ends) {
        while (pos < end) {
            const ssize_t sent =
                ::send(fd, wire.bytes.constData() + pos, size_t(end - pos), MSG_NOSIGNAL);
            if (sent <= 0) return;  // the reader has closed
            pos += sent;
        }
        for (;;) {
            int unread = 0;
            if (readerDone || ::ioctl(fd, SIOCOUTQ, &unread) != 0 || unread == 0) break;
            std::this_thread::yield();
        }
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const Wire wire = buildWire(input);

    // What the reader must give: the lines, then the failure that ends the reading.
    QVector<QByteArray> expected;
    bool overLimit = false;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lf = wire.bytes.indexOf('\n', pos);
        if (lf < 0) {
            overLimit = wire.bytes.size() - pos > kMaxLineBytes;
            break;
        }
        if (lf - pos > kMaxLineBytes) {
            overLimit = true;
            break;
        }
        QByteArray line = wire.bytes.mid(pos, lf - pos);
        if (line.endsWith('\r')) line.chop(1);
        expected.append(line);
        pos = lf + 1;
    }

    int fds[2];
    require(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0, "a socket pair opens");
    auto socket = std::make_unique<QTcpSocket>();
    require(socket->setSocketDescriptor(fds[0]), "the socket takes the descriptor");
    karvel::sync::LineChannel channel(std::move(socket));

    std::atomic<bool> readerDone{false};
    std::thread writer(writePieces, fds[1], std::cref(wire), std::cref(readerDone));
    QVector<QByteArray> lines;
    QString failure;
    try {
        for (;;) {
            lines.append(channel.readLine(10000));
            require(lines.size() <= expected.size(), "no line beyond those sent");
        }
    } catch (const karvel::Error& e) {
        failure = e.message();
    }
    readerDone = true;
    channel.close();
    writer.join();
    ::close(fds[1]);

    require(lines == expected.mid(0, lines.size()), "lines come out as they were sent");
    require(lines.size() == expected.size(), "every line sent is read",
            QStringLiteral("read %1 of %2, then: %3")
                .arg(lines.size())
                .arg(expected.size())
                .arg(failure));
    if (overLimit) {
        require(failure == QLatin1String("Max line length exceeded."),
                "a line over the limit fails the read", failure);
    } else {
        require(failure == QLatin1String("Connection closed gracefully."),
                "the end of the bytes reads as a closed connection", failure);
    }
    return 0;
}
