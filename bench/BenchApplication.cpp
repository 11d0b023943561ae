/*
 * Builds the bench's single QApplication on first call from static arguments, setting the
 * offscreen platform beforehand when none is chosen.
 */
#include "bench/BenchApplication.h"

namespace karvel::bench {

QApplication& application() {
    static int argc = 1;
    static char name[] = "karvel_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace karvel::bench
