/*
 * Checks the employee record, a text of 634 characters whose fields have fixed positions, and the
 * files that hold such records, one file for each client number. Setters change a record in
 * memory, and writeEmployee puts it in its place in the client's file. A file must exist before
 * its records are read; ensureEmployeeFile creates it when needed.
 */
#include "data/employee_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/data_dir_test.h"

namespace vendrax {
namespace {

using EmployeeFileTest = test::DataDirTest;

TEST(EmployeeFieldsTest, OffsetsFollowFromTheWidths) {
  // Start positions of the employee field list.
  struct Field {
    int number, start, width;
  };
  for (const Field& f :
       {Field{1, 1, 25}, Field{4, 76, 15}, Field{13, 202, 1}, Field{15, 204, 2}, Field{19, 220, 3},
        Field{23, 226, 5}, Field{28, 255, 5}, Field{31, 272, 9}, Field{36, 325, 10},
        Field{48, 535, 10}, Field{49, 545, 10}, Field{57, 625, 10}}) {
    EXPECT_EQ(employeeFieldOffset(f.number), f.start) << f.number;
    EXPECT_EQ(employeeFieldWidth(f.number), f.width) << f.number;
  }
  // The last field starts at 625 and is 10 wide, so its last position is 634, the record's length.
  EXPECT_EQ(employeeFieldOffset(57) + employeeFieldWidth(57) - 1, 634);
  EXPECT_EQ(employeeRecordLength, 634);
  EXPECT_THROW(employeeFieldOffset(58), ProcessingError);
}

TEST(EmployeeFieldsTest, LabelsKeepTheirBlanks) {
  EXPECT_EQ(employeeFieldLabel(13), "Geringverd. ");
  EXPECT_EQ(employeeFieldLabel(32), "Freibetrag      ");
  EXPECT_EQ(employeeFieldLabel(33), "DM pro Überstunde"_cp);
  EXPECT_EQ(employeeFieldLabel(48), "     Betrag");
  EXPECT_EQ(employeeFieldLabel(49), "");
}

TEST(EmployeeRecordTest, ValuesAreCutOrFilledAndTheLengthStays) {
  EmployeeRecord rec = EmployeeRecord::freeRecord();
  // The name is 25 wide, so the text is cut after the y. The excess must not run into the street,
  // which follows directly without a separator.
  rec.setName("Abcdefghijklmnopqrstuvwxyz1234");  // 30 characters
  EXPECT_EQ(rec.name(), "Abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(rec.street(), std::string(25, ' '));  // nothing spilled into field 2
  rec.setName("Bob");
  EXPECT_EQ(rec.text().substr(0, 25), "Bob" + std::string(22, ' '));
  rec.setPayRate("1500.00");
  // Reserved field 9 is field 57, the last in the record. Its 10 positions start at index 624, so
  // "reserved nine" is cut to "reserved n".
  rec.setReserved(9, "reserved nine");
  EXPECT_EQ(rec.text().substr(271, 9), "1500.00  ");
  EXPECT_EQ(rec.text().substr(624), "reserved n");
  EXPECT_EQ(rec.field(31), "1500.00  ");
  EXPECT_EQ(rec.text().size(), 634u);
}

TEST_F(EmployeeFileTest, RecordsOfDifferentClientsAreUnrelated) {
  createEmployeeFile(1);
  createEmployeeFile(7);
  EmployeeRecord a = EmployeeRecord::freeRecord();
  a.setName("Erster");
  EmployeeRecord b = EmployeeRecord::freeRecord();
  b.setName("Siebter");
  writeEmployee(1, 3, a);
  writeEmployee(7, 3, b);
  EXPECT_EQ(readEmployee(1, 3).name(), fitText("Erster", 25));
  EXPECT_EQ(readEmployee(7, 3).name(), fitText("Siebter", 25));
  EXPECT_TRUE(readEmployee(1, 4).isFree());
  // Record 3 starts at byte 2 * 634 = 1268. Writing it replaces bytes in place, so the file keeps
  // its 99 records.
  EXPECT_EQ(dir.read("7arbne.dat").substr(2 * 634, 634), b.text());
  EXPECT_EQ(dir.read("1arbne.dat").size(), 99u * 634);
}

TEST_F(EmployeeFileTest, AnotherClientGetsItsFileOnce) {
  EXPECT_TRUE(ensureEmployeeFile(12));
  const std::string bytes = dir.read("12arbne.dat");
  ASSERT_EQ(bytes.size(), 99u * 634);
  for (std::size_t n = 0; n < 99; ++n)
    EXPECT_EQ(bytes.substr(n * 634, 634), EmployeeRecord::freeText());

  EmployeeRecord rec = EmployeeRecord::freeRecord();
  // The '@' in the first character marks the record as free; a blank there is enough to make it
  // used.
  rec.setFirstChar(' ');
  writeEmployee(12, 1, rec);
  // The result tells whether a file was created. The second call must return false and leave the
  // used record alone.
  EXPECT_FALSE(ensureEmployeeFile(12));
  EXPECT_FALSE(readEmployee(12, 1).isFree());
}

TEST_F(EmployeeFileTest, UpperCaseDosFilesAreUsedWithoutDuplicates) {
  dir.write("1ARBNE.DAT", EmployeeRecord::freeText());
  EXPECT_FALSE(ensureEmployeeFile(1));
  EmployeeRecord rec;
  rec.setName("Neu");
  // The file holds one record, so this write extends it to two. It must go to the upper-case file
  // and not start a lower-case one.
  writeEmployee(1, 2, rec);
  EXPECT_EQ(readEmployee(1, 2), rec);
  EXPECT_EQ(realNames(), std::vector<std::string>{"1ARBNE.DAT"});
  EXPECT_EQ(dir.read("1ARBNE.DAT").size(), 2u * 634);
}

TEST_F(EmployeeFileTest, AMissingFileIsReported) {
  // A missing file is an error, unlike a record past the end of an existing one, which reads as
  // free.
  EXPECT_THROW(readEmployee(5, 1), ProcessingError);
}

}  // namespace
}  // namespace vendrax
