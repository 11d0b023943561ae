#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace karvel::bench {

// One whole process as the person running it pays for it.
struct Measured {
    int exitCode = -1;
    QByteArray out;  // standard output, when it is at most 16 MB
    qint64 outLines = 0;
    QByteArray err;
    double wallMs = 0;
    double cpuMs = 0;
    double peakMB = 0;
};

// Runs command with input on its standard input and both outputs in files inside folder, under
// GNU time: the peak resident memory is then the program's own, where wait4's would also count
// this process's memory at the fork.
Measured runMeasured(const QString& folder, QStringList command, const QByteArray& input);

// For a benchmark whose every run is a whole process or a whole login: one run a repetition, three
// repetitions, the time each run reports itself (SetIterationTime) and their median shown.
inline void medianOfThree(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->DisplayAggregatesOnly()
        ->UseManualTime();
}

}  // namespace karvel::bench
