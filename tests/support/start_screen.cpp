#include "tests/support/start_screen.h"

namespace korvin {

// Rows 1 to 25; column 1 is the first character of each string.
const std::vector<std::string> kStartScreen = {
    "",
    "     PREDICTED DISCHARGE COEFFICIENTS OF STANDARD FLANGE-TAP ORIFICE METERS",
    "",
    "                     ╔═══════════════════════════════════╗",
    "                     ║ EQUATION   DISCHG COEF   RESIDUAL ║",
    "                     ║ ────────   ───────────   ──────── ║",
    "                     ║ API,1990     0.59988       0.00%  ║",
    "                     ║ API,1985     0.59949       0.06%  ║",
    "                     ║ ASME,'84     0.59998      -0.02%  ║",
    "                     ╚═══════════════════════════════════╝",
    "              ╔══════════════════════════════════════════════════╗",
    "              ║                            BETA   B =   0.3500   ║",
    "              ║                                                  ║",
    "              ║            PIPE DIAMETER (inch)   D =   4.0000   ║",
    "              ║                                                  ║",
    "              ║            PIPE REYNOLDS NUMBER   R =   2.00E+05 ║",
    "              ║                                                  ║",
    "              ║  MEASURED DISCHARGE COEFFICIENT   M =   0.59988  ║",
    "              ╟──────────────────────────────────────────────────╢",
    "              ║  ENTER DATA ( x = # ) :                          ║",
    "              ╚══════════════════════════════════════════════════╝",
    "",
    "           ENTER  Q to Quit  ...  H for Help  ...  C for Color toggle",
    "",
    "",
};

}  // namespace korvin
