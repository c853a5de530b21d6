#include "runstate/run_state.h"
