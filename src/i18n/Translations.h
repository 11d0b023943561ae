#pragma once

#include <QString>
#include <array>

#include "i18n/Language.h"

namespace karvel {

// The interface texts: one Portuguese and one English text per row. Row i captions the control
// whose name ends in the three digits of i.
class Translations {
  public:
    static constexpr int kRows = 100;
    static constexpr int kFilledRows = 48;

    // Fills rows 0 to 49: rows 0 to 47 caption controls (row 44 is the outcome of the start-up
    // version check in both languages); 48 and 49 are the Yes/No buttons of every question.
    void InitializeTranslations(const QString& updateStatusPT, const QString& updateStatusEN);

    QString text(int row, TLanguage language) const;

    // The name of the control that row i captions, or an empty text (row 4 has none).
    static QString controlName(int row);

  private:
    std::array<std::array<QString, 2>, kRows> rows_{};
};

}  // namespace karvel
