#pragma once

#include <QtGlobal>
#include <functional>

namespace karvel {

// How far a long maintenance operation has come: done out of total (total is -1 when unknown).
// Called on the thread that runs the operation.
using ProgressCallback = std::function<void(qint64 done, qint64 total)>;

}  // namespace karvel
