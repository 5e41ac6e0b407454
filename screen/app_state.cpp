#include "screen/app_state.h"

AppState app;
