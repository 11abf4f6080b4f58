// A sample employee of 3,000.00 DM a month and a fund of 1993, shared by the
// payroll tests.
#pragma once

#include "data/employee_file.h"
#include "data/fund_file.h"

namespace vendrax::test {

// 3,000.00 DM a month, class I with one child allowance, church tax 9 %,
// special tax 7.5 %, group G, by tax steps, overtime 25 DM an hour of which
// 25 % is taxable, fund 1.
inline EmployeeRecord employee3000() {
  EmployeeRecord e;
  e.setName("Muster, Erika");
  e.setPayRate("3000");
  e.setOvertimeRate("25");
  e.setOvertimeTaxablePercent("25");
  e.setTaxClass("1");
  e.setChildAllowances("1");
  e.setChurchTaxRate("9");
  e.setSurchargeRate("7.5");
  e.setContributionGroup("G");
  e.setTaxMethod("0");
  e.setLowEarnerSplit("0");
  e.setWorkerType("1");
  e.setFundNo("1");
  return e;
}

// A fund with the rates, ceilings and limits of 1993.
inline FundRecord fund1993() {
  FundRecord f;
  f.setNumber("1");
  f.setName("AOK Musterstadt");
  f.setHealthRateG("13.4");
  f.setHealthRateH("14.2");
  f.setHealthRateF("11.8");
  f.setPensionRate("17.5");
  f.setUnemploymentRate("6.3");
  f.setHealthCeiling("5400");
  f.setPensionCeiling("7200");
  f.setLowEarnerLimit("610");
  f.setMarginalLimit("530");
  f.setLevyRateU1("2.7");
  f.setLevyRateU2(".3");
  return f;
}

}  // namespace vendrax::test
