#pragma once
// The relative uncertainty of the mass flow by the ISO 5167-2:2003 equation,
// combined as ISO 5167-1:2003 does, all terms in percent:
//   (u_qm/qm)^2 = (u_C/C)^2 + (u_eps/eps)^2 + (2 beta^4 / (1 - beta^4))^2 (u_D/D)^2
//               + (2 / (1 - beta^4))^2 (u_d/d)^2 + (u_dp/dp)^2 / 4 + (u_rho1/rho1)^2 / 4
// u_C is the equation's own (uncertainty_iso2003), u_eps is 3.5 dp / (kappa p1)
// for a gas and 0 for a liquid; the four measured ones come from the row
// (0 where it gives none). With a measured flow the same budget, u_qm in
// place of u_C, is that of the measured C.
//   beta 0.5, D 4 in, Re 1e5, liquid, no measured terms -> 0.5

namespace korvin {

struct FlowUncertaintyInputs {
  double reynolds = 0;
  double beta = 0;
  double diameter_in = 0;
  bool gas = false;
  double dp = 0;  // Pa
  double p1 = 0;  // Pa
  double kappa = 0;
  // Of the measured quantities, in percent.
  double u_dp = 0;
  double u_rho1 = 0;
  double u_bore = 0;
  double u_diameter = 0;
  double u_qm = 0;  // of a measured flow, for the measured C
};

// False, leaving percent alone, where the equation states no uncertainty of
// its C (beta outside 0.1 to 0.75).
bool uncertainty_qm_iso2003(const FlowUncertaintyInputs& in, double& percent);

// The uncertainty of the C that a measured flow gives, percent: the budget
// above with u_qm for u_C.
double uncertainty_measured_cd(const FlowUncertaintyInputs& in);

}  // namespace korvin
