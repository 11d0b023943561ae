#pragma once

#include <QString>
#include <stdexcept>

namespace karvel {

// The one failure type of the lower layers: database, file and network failures all carry the
// text that the caller shows to the user or writes to the log.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const noexcept { return message_; }

  private:
    QString message_;
};

}  // namespace karvel
