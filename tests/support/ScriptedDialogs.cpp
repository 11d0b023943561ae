#include "tests/support/ScriptedDialogs.h"
