#include "table/evaluate/solve_flow.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/asme1984_taps.h"
#include "models/iso2003.h"
#include "models/orifice_flow.h"

namespace korvin {

namespace {

constexpr std::int16_t kFlangeTapCode = 1;

// Far enough that every Re term of every equation is below its rounding.
constexpr double kReynoldsInfinity = 1e30;
// The lowest Re the historic routines take.
constexpr double kLowestHistoricReynolds = 100;

// The secant steps in double stop where x - F(x) is below this share of x:
// a few units in the last place above the rounding noise of the ISO C.
constexpr double kDoubleTolerance = 0x1p-46;
// For the historic equations the secant steps only bring Re near; the
// single-precision steps that follow decide it.
constexpr double kSingleApproach = 0x1p-18;
constexpr int kSecantCap = 40;
constexpr int kSingleCap = 40;
// The bore's root in beta is wanted finer than a single beta resolves.
constexpr double kSingleBetaTolerance = 0x1p-30;
constexpr int kBrentCap = 100;

bool single_precision(FlowEquation e) { return e != FlowEquation::kIso2003; }

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

const char* historic_refusal(std::int16_t status) {
  switch (status) {
    case STATUS_LOW_REYNOLDS:
      return "Re below 100";
    case STATUS_BAD_TAP:
      return "tap code refused";
    case STATUS_BETA_RANGE:
      return "beta outside 0.001 to 0.999";
    case STATUS_SMALL_DIAMETER:
      return "D below 0.1 in";
    default:
      return "a term beyond single precision";
  }
}

bool historic_cd(FlowEquation equation, const Meter& meter, double beta, double reynolds,
                 double& cd, std::string& why) {
  const float r = static_cast<float>(reynolds);
  const float b = static_cast<float>(beta);
  const float d = static_cast<float>(meter.diameter_in);
  float c = 0;
  std::int16_t status = 0;
  if (meter.taps != Taps::kFlange) {
    if (equation != FlowEquation::kAsme1984) {
      why = "the equation is for flange taps only";
      return false;
    }
    compute_asme1984(meter.taps, r, b, d, c, status);
  } else if (equation == FlowEquation::kApi1990) {
    compute_api1990(kFlangeTapCode, r, b, d, c, status);
  } else {
    float c1985 = 0, c1984 = 0;
    compute_api1985_asme1984(kFlangeTapCode, r, b, d, c1985, c1984, status);
    c = equation == FlowEquation::kApi1985 ? c1985 : c1984;
  }
  if (status > 100) {
    why = std::string(historic_refusal(status)) + " at Re " + number(reynolds) + ", beta " +
          number(beta);
    return false;
  }
  cd = c;
  return true;
}

bool positive(double v) { return v > 0 && std::isfinite(v); }

// The quantities every mode takes, checked once so that the iterations meet
// only numbers that make sense.
bool check_meter(const Meter& m, std::string& why) {
  if (!positive(m.diameter_m) || !positive(m.diameter_in)) {
    why = "the pipe diameter must be positive";
  } else if (!positive(m.rho1)) {
    why = "rho1 must be positive";
  } else if (!positive(m.mu)) {
    why = "mu must be positive";
  } else if (m.expansion.form != Expansion::Form::kLiquid &&
             (!positive(m.expansion.kappa) || !positive(m.expansion.pressure))) {
    why = "a gas needs a positive kappa and pressure";
  } else {
    return true;
  }
  return false;
}

bool epsilon_of(const Meter& m, double beta, double dp, double& eps, std::string& why) {
  if (m.expansion.form != Expansion::Form::kLiquid && !(dp < upstream_pressure(m.expansion, dp))) {
    why = "dp " + number(dp) + " Pa reaches p1";
    return false;
  }
  eps = expansibility_at(m.expansion, beta, dp);
  if (!positive(eps)) {
    why = "eps " + number(eps) + " at dp " + number(dp) + " Pa";
    return false;
  }
  return true;
}

FlowSolution no_solution(FlowSolution s, std::string why) {
  s.status = SolveStatus::kNoSolution;
  s.error = std::move(why);
  return s;
}

// x = F(x), x > 0, by secant steps on g(x) = x - F(x) from x0: g is nearly
// linear, its slope 1 - dF/dx close to 1. A secant step that leaves the
// domain of F (or x > 0) is replaced by a plain step x = F(x). Stops where
// |g(x)| <= tolerance x, and fails with why when F fails at a plain step or
// after cap steps. slope is the last secant's slope of g, 1 before any.
template <typename Map>
bool settle(const Map& map, double x0, double tolerance, int& evaluations, double& root,
            double& slope, std::string& why) {
  slope = 1;
  double good = x0;
  double f_good;
  ++evaluations;
  if (!map(good, f_good, why)) return false;
  double candidate = f_good;
  bool from_secant = false;
  for (int step = 0; step < kSecantCap; ++step) {
    double f;
    ++evaluations;
    if (!map(candidate, f, why)) {
      if (!from_secant) return false;
      candidate = f_good;
      from_secant = false;
      continue;
    }
    const double g = candidate - f;
    if (std::fabs(g) <= tolerance * candidate) {
      root = candidate;
      return true;
    }
    const double g_good = good - f_good;
    slope = (g - g_good) / (candidate - good);
    const double secant = candidate - g / slope;
    good = candidate;
    f_good = f;
    from_secant = std::isfinite(secant) && secant > 0;
    candidate = from_secant ? secant : f;
  }
  why = "no convergence in " + std::to_string(kSecantCap) + " steps";
  return false;
}

// The single Re that the historic iteration ends on, from an Re near it: a
// single r that maps onto itself, r = single(A1 C(r)), or, where none does,
// the two adjacent singles the crossing lies between, one mapping above
// itself and the next below (plain steps would swing between them); of
// those the one whose x - A1 C(x) is smaller. The search steps by the slope
// of x - A1 C(x) that the secant steps found, inside the bracket it keeps.
bool settle_single(const auto& map, double near, double slope, int& evaluations, double& root,
                   bool& swing, std::string& why) {
  if (!(slope >= 0.25 && slope <= 4)) slope = 1;
  float lo = 0, hi = INFINITY;  // the largest r seen mapping above, the smallest below
  double gap_lo = 0, gap_hi = 0;
  float r = static_cast<float>(near);
  for (int i = 0; i < kSingleCap; ++i) {
    double f;
    ++evaluations;
    if (!map(r, f, why)) return false;
    const float next = static_cast<float>(f);
    if (next == r) {
      root = r;
      return true;
    }
    if (next > r) {
      lo = r;
      gap_lo = f - r;
    } else {
      hi = r;
      gap_hi = r - f;
    }
    if (std::nextafter(lo, INFINITY) == hi) {
      swing = true;
      root = gap_hi < gap_lo ? hi : lo;
      return true;
    }
    float step = static_cast<float>(r + (f - r) / slope);
    if (!(step > lo && step < hi)) {
      if (lo == 0) {
        step = std::nextafter(hi, 0.0f);
      } else if (std::isinf(hi)) {
        step = std::nextafter(lo, INFINITY);
      } else {
        step = static_cast<float>((static_cast<double>(lo) + hi) / 2);
      }
    }
    if (step == r || step <= lo || step >= hi) {
      step = next > r ? std::nextafter(r, INFINITY) : std::nextafter(r, 0.0f);
    }
    r = step;
  }
  why =
      "the single-precision iteration does not settle in " + std::to_string(kSingleCap) + " steps";
  return false;
}

// Brent's method on [lo, hi] where f(lo) and f(hi) differ in sign: inverse
// quadratic or secant steps where they stay inside the bracket and shrink
// it fast enough, bisection otherwise.
template <typename Function>
bool brent(const Function& f, double lo, double hi, double f_lo, double f_hi, double xtol,
           int& evaluations, double& root, std::string& why) {
  double a = lo, b = hi, fa = f_lo, fb = f_hi;
  double c = a, fc = fa;
  double d = b - a, e = d;
  for (int i = 0; i < kBrentCap; ++i) {
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol = 2 * 0x1p-52 * std::fabs(b) + xtol / 2;
    const double m = (c - b) / 2;
    if (std::fabs(m) <= tol || fb == 0) {
      root = b;
      return true;
    }
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p, q;
      if (a == c) {
        p = 2 * m * s;
        q = 1 - s;
      } else {
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
        q = (qa - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) {
        q = -q;
      } else {
        p = -p;
      }
      if (2 * p < std::fmin(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = e = m;
      }
    } else {
      d = e = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
    ++evaluations;
    if (!f(b, fb, why)) return false;
  }
  why = "the bore does not converge in " + std::to_string(kBrentCap) + " steps";
  return false;
}

bool check_beta(double beta, std::string& why) {
  if (beta > 0 && beta < 1) return true;
  why = "beta " + number(beta) + " outside 0 to 1";
  return false;
}

}  // namespace

double upstream_pressure(const Expansion& e, double dp) {
  return e.downstream ? e.pressure + dp : e.pressure;
}

double expansibility_at(const Expansion& e, double beta, double dp) {
  switch (e.form) {
    case Expansion::Form::kIso2003:
      return expansibility_iso2003(beta, dp, upstream_pressure(e, dp), e.kappa);
    case Expansion::Form::k1991:
      return expansibility_1991(beta, dp, upstream_pressure(e, dp), e.kappa);
    case Expansion::Form::kLiquid:
      break;
  }
  return 1;
}

bool equation_cd(FlowEquation equation, const Meter& meter, double beta, double reynolds,
                 double& cd, std::string& why) {
  if (single_precision(equation)) return historic_cd(equation, meter, beta, reynolds, cd, why);
  if (compute_iso2003(reynolds, beta, meter.diameter_in, meter.taps, cd)) return true;
  why = "no ISO C at Re " + number(reynolds) + ", beta " + number(beta);
  return false;
}

// The start of a solution for the flow: the given beta and dp, and the
// checks and the expansibility that do not depend on the flow. False, with
// the solution saying why, where there is none.
bool start_flow_solution(const Meter& meter, double beta, double dp, FlowSolution& s) {
  s.beta = beta;
  s.dp = dp;
  s.bore_m = beta * meter.diameter_m;
  std::string why;
  if (!check_meter(meter, why) || !check_beta(beta, why)) {
    s = no_solution(s, why);
    return false;
  }
  if (!positive(dp)) {
    s = no_solution(s, "dp must be positive");
    return false;
  }
  if (!epsilon_of(meter, beta, dp, s.epsilon, why)) {
    s = no_solution(s, why);
    return false;
  }
  return true;
}

FlowSolution solve_mass_flow(FlowEquation equation, const Meter& meter, double beta, double dp) {
  FlowSolution s;
  if (!start_flow_solution(meter, beta, dp, s)) return s;
  std::string why;

  // The flow and Re that C = 1 would give: both are C times these.
  const double qm_per_c = mass_flow(1, beta, s.epsilon, s.bore_m, dp, meter.rho1);
  const double a1 = pipe_reynolds(qm_per_c, meter.mu, meter.diameter_m);
  // The last C, so that the solution's need not be formed again.
  double last_reynolds = -1, last_c = 0;
  auto map = [&](double reynolds, double& next, std::string& w) {
    if (!equation_cd(equation, meter, beta, reynolds, last_c, w)) return false;
    last_reynolds = reynolds;
    next = a1 * last_c;
    return true;
  };

  double c_infinity;
  ++s.evaluations;
  if (!equation_cd(equation, meter, beta, kReynoldsInfinity, c_infinity, why)) {
    return no_solution(s, why);
  }
  double reynolds, slope;
  const bool single = single_precision(equation);
  // C grows as Re falls, so the flow lies above a1 C(infinity); where that
  // is below the historic equations' lowest Re, the iteration starts there.
  const double start =
      single ? std::fmax(a1 * c_infinity, kLowestHistoricReynolds) : a1 * c_infinity;
  if (!settle(map, start, single ? kSingleApproach : kDoubleTolerance, s.evaluations, reynolds,
              slope, why) ||
      (single && !settle_single(map, reynolds, slope, s.evaluations, reynolds, s.swing, why))) {
    return no_solution(s, why);
  }
  s.cd = last_c;
  if (last_reynolds != reynolds) {
    ++s.evaluations;
    if (!equation_cd(equation, meter, beta, reynolds, s.cd, why)) return no_solution(s, why);
  }
  s.qm = s.cd * qm_per_c;
  s.reynolds = s.cd * a1;
  return s;
}

FlowSolution solve_differential_pressure(FlowEquation equation, const Meter& meter, double beta,
                                         double qm) {
  FlowSolution s;
  s.beta = beta;
  s.qm = qm;
  s.bore_m = beta * meter.diameter_m;
  std::string why;
  if (!check_meter(meter, why) || !check_beta(beta, why)) return no_solution(s, why);
  if (!positive(qm)) return no_solution(s, "qm must be positive");
  s.reynolds = pipe_reynolds(qm, meter.mu, meter.diameter_m);
  ++s.evaluations;
  if (!equation_cd(equation, meter, beta, s.reynolds, s.cd, why)) return no_solution(s, why);

  // qm grows as eps sqrt(dp): dp = dp_liquid / eps(dp)^2.
  const double root = qm / mass_flow(s.cd, beta, 1, s.bore_m, 1, meter.rho1);
  const double dp_liquid = root * root;
  if (meter.expansion.form == Expansion::Form::kLiquid) {
    s.dp = dp_liquid;
    return s;
  }
  auto map = [&](double dp, double& next, std::string& w) {
    double eps;
    if (!epsilon_of(meter, beta, dp, eps, w)) return false;
    next = dp_liquid / (eps * eps);
    return true;
  };
  int steps = 0;
  double slope;
  if (!settle(map, dp_liquid, kDoubleTolerance, steps, s.dp, slope, why)) {
    return no_solution(s, why);
  }
  if (!epsilon_of(meter, beta, s.dp, s.epsilon, why)) return no_solution(s, why);
  return s;
}

FlowSolution solve_bore(FlowEquation equation, const Meter& meter, double qm, double dp,
                        double beta_min, double beta_max) {
  FlowSolution s;
  s.qm = qm;
  s.dp = dp;
  std::string why;
  if (!check_meter(meter, why)) return no_solution(s, why);
  if (!positive(qm)) return no_solution(s, "qm must be positive");
  if (!positive(dp)) return no_solution(s, "dp must be positive");
  if (!(0 < beta_min && beta_min < beta_max && beta_max < 1)) {
    return no_solution(s, "no range of beta to search");
  }
  s.reynolds = pipe_reynolds(qm, meter.mu, meter.diameter_m);
  // The relative excess of the flow that beta gives; it grows with beta.
  auto excess = [&](double beta, double& value, std::string& w) {
    double c, eps;
    if (!equation_cd(equation, meter, beta, s.reynolds, c, w) ||
        !epsilon_of(meter, beta, dp, eps, w)) {
      return false;
    }
    value = mass_flow(c, beta, eps, beta * meter.diameter_m, dp, meter.rho1) / qm - 1;
    return true;
  };
  double at_min, at_max;
  s.evaluations += 2;
  if (!excess(beta_min, at_min, why) || !excess(beta_max, at_max, why)) {
    return no_solution(s, why);
  }
  if (at_min > 0) return no_solution(s, "the flow needs beta below " + number(beta_min));
  if (at_max < 0) return no_solution(s, "the flow needs beta above " + number(beta_max));
  const double xtol = single_precision(equation) ? kSingleBetaTolerance : 0;
  if (!brent(excess, beta_min, beta_max, at_min, at_max, xtol, s.evaluations, s.beta, why)) {
    return no_solution(s, why);
  }
  s.bore_m = s.beta * meter.diameter_m;
  ++s.evaluations;
  if (!equation_cd(equation, meter, s.beta, s.reynolds, s.cd, why) ||
      !epsilon_of(meter, s.beta, dp, s.epsilon, why)) {
    return no_solution(s, why);
  }
  return s;
}

FlowSolution solve_mass_flow_api1985_closed_form(const Meter& meter, double beta, double dp) {
  FlowSolution s;
  if (!start_flow_solution(meter, beta, dp, s)) return s;
  std::string why;
  double c0, c_low;
  if (!equation_cd(FlowEquation::kApi1985, meter, beta, kReynoldsInfinity, c0, why) ||
      !equation_cd(FlowEquation::kApi1985, meter, beta, kLowestHistoricReynolds, c_low, why)) {
    return no_solution(s, why);
  }
  s.evaluations = 2;
  const double beta_e = (c_low / c0 - 1) * kLowestHistoricReynolds;
  const double qm_per_c = mass_flow(1, beta, s.epsilon, s.bore_m, dp, meter.rho1);
  const double a = pipe_reynolds(qm_per_c, meter.mu, meter.diameter_m) * c0;  // A1 C0
  s.reynolds = (a + std::sqrt(a * a + 4 * a * beta_e)) / 2;
  s.cd = c0 * (1 + beta_e / s.reynolds);
  s.qm = s.cd * qm_per_c;
  return s;
}

}  // namespace korvin
