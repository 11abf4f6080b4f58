/*
 * Fixed tables and lookups that turn a result item number into its identifier or its account sheet
 * caption. Both lookups go through one bounds-checked accessor, and the item number itself is the
 * index into the table. Numbers outside 1 to 46 share the unnamed entry 0 instead of raising an
 * error.
 */
#include "data/result_captions.h"

#include <array>

#include "platform/cp437.h"

namespace vendrax {

namespace {

struct ItemNames {
  std::string_view name;
  std::string_view caption;
};

// Ten blanks, as wide as the real captions, so a row without a caption keeps its column width.
constexpr std::string_view none = "          ";

// Position is meaning here: entry k belongs to item k, so the unnamed items need their
// placeholders. Dropping the one for item 6 would give item 6 the caption "VWL AG 10 ".
const std::array<ItemNames, captionedResultItems + 1> itemNames = {{
    {"", none},
    {"hoursWorked", "A.Stunden "},
    {"overtimeHours", "Ü.Stunden "_cp},
    {"oneOffAllowance", "Einmalzul."},
    {"basePay", "Gehalt    "},
    {"overtimeTaxable", "Üst.verst."_cp},
    {"", none},
    {"vwlEmployerPay10", "VWL AG 10 "},
    {"vwlEmployerPay20", "VWL AG 20 "},
    {"taxableSupplement1", "Zul.vst.1 "},
    {"taxableSupplement2", "Zul.vst.2 "},
    {"taxCardAllowance", "Freibetrag"},
    {"taxableAfterAllowance", "Steuerbr. "},
    {"", none},
    {"overtimeTaxFree", "Üst.Stfrei"_cp},
    {"vwlSaving10", "VWL AN 10 "},
    {"vwlSaving20", "VWL AN 20 "},
    {"taxFreeSupplement1", "zul.Stfr.1"},
    {"taxFreeSupplement2", "zul.Stfr.2"},
    {"taxFreeSupplement3", "zul.Stfr.3"},
    {"adjustment1", "Abz./Zul. "},
    {"adjustment2", "Abz.Zul.  "},
    {"", none},
    {"levyU1", "Uml. U1   "},
    {"levyU2", "Uml. U2   "},
    {"", none},
    {"", none},
    {"", none},
    {"", none},
    {"", none},
    {"wageTaxAmount", "Lohnsteuer"},
    {"churchTaxAmount", "Kirchenst."},
    {"specialTaxAmount", "Sonderst. "},
    {"healthEmployee", "KK   AN   "},
    {"unemploymentEmployee", "Arb. AN   "},
    {"pensionEmployee", "Rent.AN   "},
    {"totalGross", "Brutto G. "},
    {"statutoryDeductions", "Ges.Abzüg."_cp},
    {"taxGross", "Steuerbru."},
    {"socialGross", "Sozialbru."},
    {"payout", "Auszuzahl."},
    {"healthEmployer", "KK    AG  "},
    {"unemploymentEmployer", "Arb.  AG  "},
    {"pensionEmployer", "Rente AG  "},
    {"fundNumberText", "Kz.Kasse  "},
    {"taxClassText", "St.Klasse "},
    {"childAllowancesText", "Zahl Kfb  "},
}};

const ItemNames& entry(int item) {
  // Item 0, 47 or a negative number is mapped to entry 0 before the cast, so at() does not throw.
  return itemNames.at(item >= 1 && item <= captionedResultItems ? static_cast<std::size_t>(item)
                                                                : 0);
}

}  // namespace

std::string_view resultItemName(int item) {
  return entry(item).name;
}

std::string_view accountRowCaption(int item) {
  return entry(item).caption;
}

}  // namespace vendrax
