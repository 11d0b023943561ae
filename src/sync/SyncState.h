#pragma once

#include <QString>
#include <atomic>
#include <functional>

namespace karvel::sync {

// One set of the four sync counts. Written by connection threads and the client's worker, read
// by the window, so each count is atomic.
struct SyncCounters {
    std::atomic<int> inserted{0};
    std::atomic<int> updated{0};
    std::atomic<int> ignored{0};
    std::atomic<int> total{0};

    void clear();
    // Adds one to the count of the status ("inserted", "updated", "ignored") and one to total;
    // any other status counts in total only.
    void count(const QString& status);
};

// What the server and the client share for the length of a run.
struct SyncState {
    SyncCounters merge;  // merges of received records, by the server and the receive phase
    SyncCounters send;   // status replies of the send phase
    // While set, the server greets each new connection with the service-port line. Written on
    // the window's thread, read on connection threads.
    std::atomic<bool> servicePort{false};

    void clearCounters();
};

// How a phase reports its progress: the number of steps, then one call per step. Called on
// whichever thread runs the phase; the window queues them to its own thread.
struct Progress {
    std::function<void(int maximum)> setMaximum;
    std::function<void()> step;

    void maximum(int value) const {
        if (setMaximum) setMaximum(value);
    }
    void advance() const {
        if (step) step();
    }
};

// Who reads a phase's summary: a person in the window, in the interface language, or a program
// reading karvel-cli's output, which gets one fixed wording whatever the language.
enum class SummaryWording { Fixed, Interface };

// "#OK - Registos enviados com sucesso: ..." and "#OK - Registos recebidos com sucesso...". The
// counts keep the names of the statuses in either wording.
QString sendSummary(const SyncCounters& counters, SummaryWording wording = SummaryWording::Fixed);
QString receiveSummary(const SyncCounters& counters,
                       SummaryWording wording = SummaryWording::Fixed);
inline const QString kSendFailed = QStringLiteral("#ERRO - Ocorreu um erro ao enviar os registos");
inline const QString kReceiveFailed =
    QStringLiteral("#ERRO - Ocorreu um erro ao receber os registos");
// kSendFailed and kReceiveFailed in the wording asked for.
QString sendFailed(SummaryWording wording);
QString receiveFailed(SummaryWording wording);

}  // namespace karvel::sync
