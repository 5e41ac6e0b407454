#include "screen/app_state.h"

namespace korvin {

AppState app;

}  // namespace korvin
