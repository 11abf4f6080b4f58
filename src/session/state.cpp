#include "session/state.h"

#include "platform/cp437.h"

namespace vendrax {

int activeClientNo = 1;
std::string activeClient;
std::string today;
const std::string versionText = "3.2";
int maxClients = 99;
int maxEmployees = 99;
std::string ownerName;
std::string accessPasswordHash;
bool installationSetUp = false;
std::string enteredPassword;
const std::array<std::string, 13> monthName = {
    "",         "Januar",    "Februar", std::string("März"_cp),
    "April",    "Mai",       "Juni",    "Juli",
    "August",   "September", "Oktober", "November",
    "Dezember",
};
std::array<std::string, 8> infoLines;

}  // namespace vendrax
