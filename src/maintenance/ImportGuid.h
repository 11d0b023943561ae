#pragma once

#include <QString>

namespace karvel {

// A fresh record guid in the stored form: 38 characters, braces around 8-4-4-4-12 upper-case
// hexadecimal digits.
QString newImportGuid();

}  // namespace karvel
