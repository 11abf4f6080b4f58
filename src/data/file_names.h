// The DOS names of the data files, in one place. An existing file is found
// under whatever case it has (platform/dos_files.h); a new one gets exactly
// the spelling given here.
#pragma once

#include <string>
#include <string_view>

namespace vendrax {

inline constexpr std::string_view clientFileName = "mandant.dat";
inline constexpr std::string_view fundFileName = "kasse.dat";
inline constexpr std::string_view companyNumberFileName = "kasse1.dat";

// The client number in decimal followed by "arbne.dat" ("1arbne.dat").
std::string employeeFileName(int clientNo);

// "Ja" + the last two digits of year + client + employee + ".dat". Clients 1
// to 9 use both numbers in decimal without leading zeros ("Ja9317.dat" for
// client 1, employee 7, 1993), so existing files stay valid. Clients 10 to 99
// use client and employee as two digits each ("Ja931102.dat"): eight
// characters, which no name of clients 1 to 9 can be, so client 1/employee 12
// and client 11/employee 2 never share a file.
std::string yearResultFileName(int year, int clientNo, int employeeNo);

// "K" + client + employee + ".kar", with the same rule for clients 10 to 99
// ("K112.kar" for client 1, employee 12; "K1102.kar" for client 11,
// employee 2).
std::string indexCardFileName(int clientNo, int employeeNo);

}  // namespace vendrax
