// Social-insurance contributions of one employee's month: health, pension
// and unemployment insurance, each an employee and an employer share, and
// the employer levies U1 and U2. Unless the employee is marked for
// calculation by actual wage, the base is the middle of the wage-tax step
// the wage falls into. A one-off allowance above the ceiling is charged
// separately against what is left of the annual ceiling.
#pragma once

#include <string>

namespace vendrax {

// What the contribution steps read, as numbers: the month's items 39 and 3,
// the fund's rates and limits, and the employee's choices.
struct ContributionInputs {
  float socialGross = 0;  // item 39, DM: the contributory wage W
  float oneOff = 0;       // item 3, DM: the one-off allowance E
  int month = 1;          // 1..12
  float healthRate = 0;   // per cent, chosen by the contribution group
  float pensionRate = 0;
  float unemploymentRate = 0;
  float healthCeiling = 0;   // DM a month
  float pensionCeiling = 0;  // DM a month
  float lowEarnerLimit = 0;  // DM a month
  float marginalLimit = 0;   // DM a month
  float levyRateU1 = 0;      // per cent
  float levyRateU2 = 0;
  int lowEarnerSplit = 0;  // 0: employer pays all at or below the low-earner limit; 1: halves
  int taxMethod = 0;       // 0: step middle as health base; 1: actual wage
  int workerType = 1;      // 2: salaried employee, no U1
  int taxClass = 0;        // passed to the wage-step computation
  float childAllowances = 0;
};

// Middle of the monthly wage-tax step holding the wage (Pfennig), in DM:
// 2999.40 for 3,000.00 DM, 2.40 for 0 or less.
float stepMiddle(float wagePfennig, int taxClass, float childAllowances);

struct HealthContribution {
  float employee = 0;  // DM
  float employer = 0;  // DM
  // Set when the step middle was used; the pension step then treats the
  // one-off allowance separately.
  bool oneOffSeparated = false;
};
HealthContribution computeHealthContribution(const ContributionInputs& in);

struct PensionAndUnemployment {
  float pensionEmployee = 0;  // DM
  float pensionEmployer = 0;
  float unemploymentEmployee = 0;
  float unemploymentEmployer = 0;
};
// Runs after computeHealthContribution, whose oneOffSeparated it takes.
PensionAndUnemployment computePensionAndUnemployment(const ContributionInputs& in,
                                                     bool oneOffSeparated);

// Items 23 and 24 as stored: the levies unrounded without a leading blank,
// two blanks for U1 of a salaried employee, five blanks each at or below the
// marginal-employment limit.
struct Levies {
  std::string u1;
  std::string u2;
};
Levies computeLevies(const ContributionInputs& in);

}  // namespace vendrax
