#pragma once

#include <QString>

namespace karvel {

// The master password of the vault open in this run, kept for the unlock after the idle lock and
// for the work that re-keys or copies the vault. Only two moments write it: the login that opens
// the vault and a password change that completed.
class MasterPasswordKeeper {
  public:
    const QString& value() const { return password_; }
    void openedWith(const QString& password) { password_ = password; }
    void changedTo(const QString& password) { password_ = password; }

  private:
    QString password_;
};

}  // namespace karvel
