#pragma once

#include <QString>
#include <functional>
#include <mutex>

namespace karvel::pairing {

// The six-digit code that the computer waiting to be paired shows: drawn uniformly from
// 000000-999999, good for one pairing, for kValidMs, and for kTries wrong tries, whichever ends
// first. One exchange at a time may hold it (claim), so parallel connections cannot multiply the
// guesses; an exchange that has shown a code-dependent tag and does not succeed counts as a wrong
// try. Thread-safe: the listener's connections may run on threads of their own.
class PairingCode {
  public:
    // Milliseconds of a monotonic clock; tests pass their own.
    using Clock = std::function<qint64()>;

    static constexpr int kTries = 3;
    static constexpr qint64 kValidMs = 3 * 60 * 1000;

    enum class Status {
        Usable,
        Expired,  // its three minutes are over
        Spent,    // three wrong tries
        Used,     // it paired a computer
        Voided,   // withdrawn (the window locked, the user cancelled)
    };

    explicit PairingCode(Clock clock = {});
    // Fixed digits for tests of the exchange.
    PairingCode(const QString& digits, Clock clock);

    // Six ASCII digits. A secret while it is shown: never logged.
    QString digits() const { return digits_; }
    Status status() const;
    int triesLeft() const;
    qint64 msLeft() const;
    void voidCode();

    // For the exchange: claim() succeeds when the code is usable and no other exchange holds it.
    bool claim();
    enum class Outcome { Paired, WrongTry, NothingShown };
    // Ends a claim. Paired marks the code used and returns true, unless it was voided meanwhile
    // (false: the pairing must not be stored).
    bool release(Outcome outcome);

  private:
    Status statusLocked() const;

    mutable std::mutex mutex_;
    Clock clock_;
    QString digits_;
    qint64 shownAt_ = 0;
    int wrongTries_ = 0;
    bool claimed_ = false;
    bool used_ = false;
    bool voided_ = false;
};

}  // namespace karvel::pairing
