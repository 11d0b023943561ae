#pragma once

#include <QByteArray>
#include <QString>

#include "i18n/Language.h"

namespace karvel {

// The kind of program file a build runs as. A signed release names its platform, but the file
// itself is checked too before it takes the running program's place: a file that cannot start
// here would leave no working program behind.
struct ProgramFormat {
    enum class Container {
        Elf,        // Linux and the other ELF systems
        Pe,         // Windows
        Unchecked,  // any other: no check of the file's form
    };
    Container container = Container::Unchecked;
    bool wide = true;        // ELF: 64-bit class
    bool bigEndian = false;  // ELF: byte order
    quint16 machine = 0;     // ELF e_machine or PE machine; 0: any processor
};

// The format of this very build, as the compiler made it.
ProgramFormat thisBuildProgramFormat();

// The most of a file's beginning that programFormatProblem reads.
inline constexpr qint64 kProgramHeadBytes = 4096;

// Why a file that begins with `head` is not a program of `expected` (platform names it in the
// text), in the language installed; empty when it is one.
QString programFormatProblem(const QByteArray& head, const ProgramFormat& expected,
                             const QString& platform);

}  // namespace karvel
