// Church tax, computed inside the wage-tax pass, and the special tax
// (solidarity surcharge), a percentage of the month's wage tax.
#pragma once

namespace vendrax {

// Church-tax base (DM) and church tax (whole Pfennig) of one period: the
// period's wage tax (Pfennig) less 300 DM a year per child allowance (half
// of it in class IV), times the rate in per cent. Class 0 pays none.
struct ChurchTax {
  float base = 0;
  float tax = 0;
};
ChurchTax churchTax(float periodWageTax, float childAllowances, int taxClass, int periodCode,
                    float churchRate);

// Special tax in DM: wage tax (DM) / 100 × rate, rounded half up to Pfennig.
float specialTax(float wageTax, float surchargeRate);

}  // namespace vendrax
