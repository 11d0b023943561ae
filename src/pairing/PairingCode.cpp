/*
 * Keeps one pairing code and the state that decides whether it may still be used: six random
 * digits, the moment it was shown on a monotonic clock, a count of wrong tries, and claimed, used
 * and voided flags, all behind one mutex. statusLocked() derives the status from these in a fixed
 * order, and every public method reads or changes them under the lock. An exchange calls claim()
 * before using the digits and release() with its outcome afterwards; only one claim is held at a
 * time.
 */
#include "pairing/PairingCode.h"

#include <sodium.h>

#include <chrono>

#include "pairing/CPace.h"

namespace karvel::pairing {

namespace {

qint64 steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString randomDigits() {
    cpace::ensureSodium();
    // randombytes_uniform has no modulo bias.
    return QStringLiteral("%1").arg(randombytes_uniform(1000000), 6, 10, QLatin1Char('0'));
}

}  // namespace

PairingCode::PairingCode(Clock clock) : PairingCode(randomDigits(), std::move(clock)) {}

PairingCode::PairingCode(const QString& digits, Clock clock)
    : clock_(clock ? std::move(clock) : Clock(steadyNowMs)), digits_(digits) {
    shownAt_ = clock_();
}

PairingCode::Status PairingCode::statusLocked() const {
    // The order decides ties: a code that paired and then ran out of time still reads Used, and
    // Voided comes before Spent and Expired.
    if (used_) return Status::Used;
    if (voided_) return Status::Voided;
    if (wrongTries_ >= kTries) return Status::Spent;
    // Example: shown at clock 1000, the code is Expired from 181000 on, since kValidMs is 180000.
    if (clock_() - shownAt_ >= kValidMs) return Status::Expired;
    return Status::Usable;
}

PairingCode::Status PairingCode::status() const {
    std::lock_guard lock(mutex_);
    return statusLocked();
}

int PairingCode::triesLeft() const {
    std::lock_guard lock(mutex_);
    return statusLocked() == Status::Usable ? kTries - wrongTries_ : 0;
}

qint64 PairingCode::msLeft() const {
    std::lock_guard lock(mutex_);
    if (statusLocked() != Status::Usable) return 0;
    return kValidMs - (clock_() - shownAt_);
}

void PairingCode::voidCode() {
    std::lock_guard lock(mutex_);
    voided_ = true;
}

bool PairingCode::claim() {
    std::lock_guard lock(mutex_);
    // A held claim refuses a second exchange even while the code is usable; PairingSession reports
    // that as Busy.
    if (claimed_ || statusLocked() != Status::Usable) return false;
    claimed_ = true;
    return true;
}

bool PairingCode::release(Outcome outcome) {
    std::lock_guard lock(mutex_);
    // Every outcome ends the claim, a refused Paired included.
    claimed_ = false;
    switch (outcome) {
        case Outcome::Paired:
            // A voidCode() between claim and release wins: the code stays unused and the caller
            // must not store the pairing.
            if (voided_ || used_) return false;
            used_ = true;
            return true;
        case Outcome::WrongTry:
            // The third wrong try brings wrongTries_ to kTries, and the status becomes Spent.
            ++wrongTries_;
            return false;
        case Outcome::NothingShown:
            return false;
    }
    return false;
}

}  // namespace karvel::pairing
