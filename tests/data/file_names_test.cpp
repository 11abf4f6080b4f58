/*
 * Checks how client, employee and year numbers become DOS file names, first by examples and then
 * over all pairs from 1 to 99.
 */
#include "data/file_names.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/dos_files.h"
#include "platform/errors.h"

namespace vendrax {
namespace {

// A client below 10 is written with one digit and the employee unpadded; from client 10 on the
// employee takes two digits. Client 1 with employee 12 gives 112, client 11 with employee 2 gives
// 1102, so the digit count keeps the pairs apart.
TEST(FileNamesTest, FollowTheNameRules) {
  EXPECT_EQ(employeeFileName(1), "1arbne.dat");
  EXPECT_EQ(employeeFileName(12), "12arbne.dat");
  EXPECT_EQ(yearResultFileName(1993, 1, 7), "Ja9317.dat");
  EXPECT_EQ(yearResultFileName(1993, 1, 12), "Ja93112.dat");
  EXPECT_EQ(yearResultFileName(1993, 11, 2), "Ja931102.dat");
  EXPECT_EQ(yearResultFileName(2005, 10, 99), "Ja051099.dat");
  EXPECT_EQ(yearResultFileName(2000, 9, 9), "Ja0099.dat");
  EXPECT_EQ(indexCardFileName(1, 12), "K112.kar");
  EXPECT_EQ(indexCardFileName(11, 2), "K1102.kar");
  EXPECT_THROW(yearResultFileName(1993, 100, 1), ProcessingError);
  EXPECT_THROW(indexCardFileName(1, 0), ProcessingError);
}

TEST(FileNamesTest, NoTwoClientEmployeePairsShareAFile) {
  std::set<std::string> yearNames, cardNames;
  for (int c = 1; c <= 99; ++c) {
    EXPECT_TRUE(isDosName(employeeFileName(c))) << c;
    for (int e = 1; e <= 99; ++e) {
      const std::string year = yearResultFileName(1993, c, e);
      const std::string card = indexCardFileName(c, e);
      ASSERT_TRUE(isDosName(year)) << year;
      ASSERT_TRUE(isDosName(card)) << card;
      // Upper-cased, because the directory does not tell cases apart.
      std::string upperYear = year, upperCard = card;
      for (char& ch : upperYear) ch = static_cast<char>(std::toupper(ch));
      for (char& ch : upperCard) ch = static_cast<char>(std::toupper(ch));
      // insert reports false in second when the name is already in the set, so a collision between
      // two pairs stops the test.
      ASSERT_TRUE(yearNames.insert(upperYear).second) << year;
      ASSERT_TRUE(cardNames.insert(upperCard).second) << card;
    }
  }
}

}  // namespace
}  // namespace vendrax
