/*
 * Checks the fixed-length record files for clients, funds, company numbers and employees, working
 * in the data directory that the fixture supplies. Tests that touch the disk first make their
 * files, by a create function or as raw bytes through dir, then write through the record
 * functions. Results are checked from two sides: the bytes in the file and the values the read
 * functions return. Records follow one another without separators and count from 1, so a change to
 * a field's width or offset shows up as shifted bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/record_range.h"
#include "platform/cp437.h"
#include "support/data_dir_test.h"

namespace vendrax {
namespace {

using DataFilesTest = test::DataDirTest;

// The record of a file's bytes (1-based).
std::string recordOf(const std::string& bytes, int n, int length) {
  // With length 153, record 12 starts at byte 11 * 153 = 1683. substr throws if the start lies
  // past the end of the bytes and returns a shorter text if the record is cut off.
  return bytes.substr(static_cast<std::size_t>((n - 1) * length), static_cast<std::size_t>(length));
}

TEST_F(DataFilesTest, AFreshSetOfFilesHasItsSizesAndFirstCharacters) {
  createClientFile("Muster GmbH");
  createFundFile();
  createCompanyNumberFile();
  createEmployeeFile(1);
  // The whole list is compared, so an extra file fails the test as well as a missing one. The
  // leading 1 of 1arbne.dat is the client number passed to createEmployeeFile.
  EXPECT_EQ(realNames(),
            (std::vector<std::string>{"1arbne.dat", "kasse.dat", "kasse1.dat", "mandant.dat"}));

  struct File {
    const char* name;
    int length;
    char first;
    char first1;  // first character of record 1
  };
  // '@' in the first position marks a free record. Record 1 of mandant.dat is used from the start
  // because it holds the owner, and kasse1.dat has no marker, just blanks.
  for (const File& f : {File{"mandant.dat", 153, '@', '1'}, File{"kasse.dat", 299, '@', '@'},
                        File{"kasse1.dat", 1485, ' ', ' '}, File{"1arbne.dat", 634, '@', '@'}}) {
    const std::string bytes = dir.read(f.name);
    ASSERT_EQ(bytes.size(), 99u * static_cast<std::size_t>(f.length)) << f.name;
    for (int n = 1; n <= 99; ++n) {
      const std::string rec = recordOf(bytes, n, f.length);
      EXPECT_EQ(rec[0], n == 1 ? f.first1 : f.first) << f.name << " record " << n;
      // The search skips the first character, checked above. In the owner's record two blanks
      // follow the "1", so the name is found at index 3; the other records must be blank to their
      // end.
      EXPECT_EQ(rec.find_first_not_of(' ', 1), n == 1 && f.first1 == '1' ? 3u : std::string::npos)
          << f.name << " record " << n;
    }
  }
  EXPECT_EQ(recordOf(dir.read("mandant.dat"), 1, 153), fitText("1  Muster GmbH", 153));
}

TEST_F(DataFilesTest, ALongOwnerNameIsStoredWhole) {
  // An owner's name may have 37 characters; record 1 holds all of them
  // after the number, the last 7 in the first positions of the street.
  const std::string owner = std::string(30, 'O') + "1234567";
  createClientFile(owner);
  EXPECT_EQ(recordOf(dir.read("mandant.dat"), 1, 153), fitText("1  " + owner, 153));
  const ClientRecord client1 = readClient(1);
  // The number takes 3 characters and the company 30, so the 30 letters fill the company field and
  // the digits start at index 33, the first of the street.
  EXPECT_EQ(client1.company(), std::string(30, 'O'));
  EXPECT_EQ(client1.street(), fitText("1234567", 30));
}

// The existing name differs from kasse.dat in case alone. Creation must throw, keep the old
// content and leave no second file beside it.
TEST_F(DataFilesTest, CreationRefusesAnExistingFileOfAnyCase) {
  dir.write("KASSE.DAT", "old");
  EXPECT_THROW(createFundFile(), ProcessingError);
  EXPECT_EQ(dir.read("KASSE.DAT"), "old");
  EXPECT_EQ(realNames(), std::vector<std::string>{"KASSE.DAT"});
}

TEST_F(DataFilesTest, ClientFieldsSitAtTheirPositions) {
  createClientFile("Eigner");
  ClientRecord rec = ClientRecord::freeRecord();
  rec.setNumber("12");
  rec.setCompany("Firma"_cp);
  // In code page 437 the ß is one byte. As UTF-8 it would take two, and the field positions count
  // bytes.
  rec.setStreet("Hauptstraße 1"_cp);
  rec.setPostcodeTown("12345 Ort");
  rec.setPhone("0123");
  rec.setFax("0456");
  writeClient(12, rec);

  const std::string bytes = recordOf(dir.read("mandant.dat"), 12, 153);
  EXPECT_EQ(bytes.substr(0, 3), "12 ");
  const std::vector<std::string> values = {"12",        "Firma", std::string("Hauptstraße 1"_cp),
                                           "12345 Ort", "0123",  "0456"};
  for (std::size_t f = 0; f < 6; ++f) {
    // The number is 3 wide and the five other fields 30 each: 3 + 5 * 30 = 153, the whole record.
    // The offsets count from 1, hence the - 1 below.
    const std::size_t width = f == 0 ? 3 : 30;
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(clientFieldOffsets[f] - 1), width),
              fitText(values[f], width))
        << f;
  }
  EXPECT_EQ(readClient(12), rec);
  EXPECT_TRUE(readClient(13).isFree());
}

TEST_F(DataFilesTest, FundFieldsLeaveTheSeparatorsAlone) {
  const std::vector<int> starts = {1,   4,   35,  66,  97,  113, 124, 135, 146, 157, 168,
                                   179, 190, 201, 212, 223, 234, 237, 248, 259, 270, 281};
  FundRecord rec = FundRecord::freeRecord();
  for (int j = 1; j <= fundFieldCount; ++j) {
    EXPECT_EQ(fundFieldOffset(j), starts[static_cast<std::size_t>(j - 1)]) << j;
    // The setter must cut the value to the field's width, or it would overwrite the blank that
    // separates it from the next field.
    rec.setField(j, std::string(40, 'x'));  // longer than every field
  }
  const std::vector<int> separators = {3,   34,  65,  96,  112, 123, 134, 145, 156, 167, 178,
                                       189, 200, 211, 222, 233, 236, 247, 258, 269, 280, 291};
  std::string expected(299, 'x');
  for (int pos : separators) expected[static_cast<std::size_t>(pos - 1)] = ' ';
  // Field 22 starts at 281 and is 10 wide, so it ends at 290. Positions 291 to 299 belong to no
  // field and stay blank.
  std::fill(expected.begin() + 290, expected.end(), ' ');
  EXPECT_EQ(rec.text(), expected);
  EXPECT_EQ(rec.text().size(), 299u);
}

TEST_F(DataFilesTest, FundFieldTablesHoldLabelsAndPositions) {
  EXPECT_EQ(fundFieldLabel(1), "     Nummer:");
  EXPECT_EQ(fundFieldLabel(14), "Geringfügigkeitsg.:"_cp);
  EXPECT_EQ(fundFieldLabel(18), "frei              :");
  struct Pos {
    int field, row, col;
  };
  // The samples are mostly the ends of blocks on the screen: fields 11 to 14 stand in rows 14 to
  // 17 at column 24, and 15 to 18 in the same rows at column 69.
  for (const Pos& p : {Pos{6, 5, 66}, Pos{10, 9, 66}, Pos{11, 14, 24}, Pos{14, 17, 24},
                       Pos{15, 14, 69}, Pos{18, 17, 69}, Pos{19, 20, 24}, Pos{22, 23, 24}}) {
    EXPECT_EQ(fundFieldRow(p.field), p.row) << p.field;
    EXPECT_EQ(fundFieldCol(p.field), p.col) << p.field;
  }
  EXPECT_THROW(fundFieldWidth(23), ProcessingError);
}

TEST_F(DataFilesTest, ReadAndWriteFunds) {
  createFundFile();
  // readFund takes the number by reference and sets it to 0 when the record is free, so it must be
  // set again before the next read.
  int n = 4;
  FundRecord rec = readFund(n);
  EXPECT_EQ(n, 0);  // free
  EXPECT_TRUE(rec.isFree());

  const std::string before = dir.read("kasse.dat");
  // Number 0 writes nothing. A number that a free read has set to 0 can therefore be passed on
  // without changing the file.
  writeFund(0, FundRecord(std::string(299, 'z')));
  EXPECT_EQ(dir.read("kasse.dat"), before);

  rec.setNumber("4");
  rec.setName("AOK Musterstadt");
  rec.setHealthRateG("12.8");
  rec.setFundMarker("AB");
  writeFund(4, rec);
  n = 4;
  const FundRecord back = readFund(n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(back, rec);
  EXPECT_EQ(back.healthRateG(), fitText("12.8", 10));
  // Record 4 starts at byte 3 * 299 = 897, and the marker is field 17 at position 234, which is
  // index 233 within the record.
  EXPECT_EQ(dir.read("kasse.dat").substr(3 * 299 + 233, 2), "AB");
  EXPECT_EQ(dir.read("kasse.dat").size(), before.size());
}

TEST_F(DataFilesTest, ARecordPastTheEndOfAShortFileIsFree) {
  // Two used records, and a third cut short: it is held, its tail blank.
  const auto shortFile = [](int length) {
    return std::string(static_cast<std::size_t>(2 * length), 'A') + "B";
  };
  dir.write("kasse.dat", shortFile(FundRecord::length));
  dir.write("mandant.dat", shortFile(ClientRecord::length));
  dir.write("1arbne.dat", shortFile(EmployeeRecord::length));
  // Record 2 is whole, 3 has one byte, and 4 and 99 lie past the end.
  for (const int n : {2, 3, 4, 99}) {
    const bool held = n <= 3;
    int fund = n;
    EXPECT_EQ(readFund(fund).isFree(), !held) << n;
    EXPECT_EQ(fund, held ? n : 0) << n;
    EXPECT_EQ(readClient(n).isFree(), !held) << n;
    EXPECT_EQ(readEmployee(1, n).isFree(), !held) << n;
  }
  int third = 3;
  EXPECT_EQ(readFund(third).text(), "B" + std::string(FundRecord::length - 1, ' '));
  // The arguments are the first record and a count: records 2, 3 and 4 come back at indexes 0, 1
  // and 2, so index 2 is the free one.
  const auto funds = readFunds(2, 3);
  const auto employees = readEmployees(1, 2, 3);
  const auto clients = readClients(2, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(funds[i].isFree(), i == 2) << i;
    EXPECT_EQ(employees[i].isFree(), i == 2) << i;
    EXPECT_EQ(clients[i].isFree(), i == 2) << i;
  }
  EXPECT_EQ(employees[2].text(), EmployeeRecord::freeText());
  // Nothing was written.
  EXPECT_EQ(dir.read("kasse.dat"), shortFile(FundRecord::length));
  // A file of whole records: the record that would begin at its end is free.
  dir.write("kasse.dat", std::string(FundRecord::length, 'A'));
  dir.write("1arbne.dat", std::string(EmployeeRecord::length, 'A'));
  int second = 2;
  EXPECT_TRUE(readFund(second).isFree());
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(readEmployee(1, 2).isFree());
  EXPECT_FALSE(readEmployee(1, 1).isFree());
  // Writing past the end leaves the records between as they read: free, and
  // the tail of a record held in part blank.
  dir.write("1arbne.dat", std::string(EmployeeRecord::length + 3, 'A'));
  // Record 2 holds three bytes and record 3 none. Writing record 4 must fill out the first with
  // blanks and give the second the free text.
  writeEmployee(1, 4, readEmployee(1, 1));
  EXPECT_EQ(dir.read("1arbne.dat").substr(EmployeeRecord::length, 2 * EmployeeRecord::length),
            "AAA" + std::string(EmployeeRecord::length - 3, ' ') + EmployeeRecord::freeText());
  EXPECT_TRUE(readEmployee(1, 3).isFree());
  EXPECT_FALSE(readEmployee(1, 4).isFree());
  int first = 1;
  writeFund(3, readFund(first));
  int between = 2;
  EXPECT_TRUE(readFund(between).isFree());
  dir.write("mandant.dat", "");
  // The file is empty, so record 1 reads as free. Writing that to record 2 must also lay down a
  // free record 1 in front of it.
  writeClient(2, readClient(1));
  EXPECT_EQ(dir.read("mandant.dat").substr(0, ClientRecord::length), ClientRecord::freeText());
}

// The first argument picks the record, the second the fund. Fund f has 15 characters from position
// 15 * f, so fund 5 starts at 75.
TEST_F(DataFilesTest, CompanyNumbersSitInTheirSlots) {
  createCompanyNumberFile();
  writeCompanyNo(1, 1, "111");
  writeCompanyNo(1, 2, "222222222222222");
  writeCompanyNo(2, 5, "55");
  const std::string bytes = dir.read("kasse1.dat");
  ASSERT_EQ(bytes.size(), 99u * 1485);
  const std::string rec1 = recordOf(bytes, 1, 1485);
  const std::string rec2 = recordOf(bytes, 2, 1485);
  EXPECT_EQ(rec1.substr(14, 15), fitText("111", 15));  // positions 15 to 29
  EXPECT_EQ(rec1.substr(29, 15), "222222222222222");   // positions 30 to 44
  EXPECT_EQ(rec2.substr(74, 15), fitText("55", 15));   // positions 75 to 89
  EXPECT_EQ(rec1.find_first_not_of(' ', 44), std::string::npos);
  EXPECT_EQ(readCompanyNo(2, 5), fitText("55", 15));
}

// Fund 99 starts at 99 * 15 = 1485, the record's last position. One character fits there, and the
// other 14 go to positions 1 to 14, which are unused because fund 1 starts at 15.
TEST_F(DataFilesTest, Fund99KeepsItsCompanyNumberInsideTheRecord) {
  createCompanyNumberFile();
  writeCompanyNo(3, 98, "989898989898989");
  writeCompanyNo(3, 99, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(readCompanyNo(3, 99), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(readCompanyNo(3, 98), "989898989898989");
  const std::string rec = recordOf(dir.read("kasse1.dat"), 3, 1485);
  EXPECT_EQ(rec.size(), 1485u);
  EXPECT_EQ(rec.substr(0, 14), "BCDEFGHIJKLMNO");
  EXPECT_EQ(rec.substr(1469, 16), "989898989898989A");  // fund 98 ends at 1484
  EXPECT_EQ(dir.read("kasse1.dat").size(), 99u * 1485);
  EXPECT_THROW(readCompanyNo(3, 100), ProcessingError);
}

}  // namespace
}  // namespace vendrax
