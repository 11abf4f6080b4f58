#include "commands/demo_command.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_options.h"
#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "platform/cp437.h"
#include "platform/data_dir_lock.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/program_log.h"
#include "shell/settings.h"
#include "ui/directory.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax demo";
constexpr const char* demoUsage = "Aufruf: vendrax demo [--data DIR]\n";

struct DemoFund {
  const char* name;
  const char* street;
  const char* town;
  const char* phone;
  const char* healthG;
  const char* healthH;
  const char* healthF;
  const char* levyU1;
  const char* levyU2;
  const char* companyNo;
};

// Three funds: health rates of 1993 between 12.0 and 13.4 %, pension 17.5 %,
// unemployment 6.5 %, ceilings 5,400 and 7,200 DM, low-earner limit 610 DM,
// marginal limit 530 DM.
const DemoFund demoFunds[] = {
    {"AOK Beispielstadt", "Kassenweg 1", "2000 Hamburg 1", "040/1111", "13.4", "13.4", "12.8",
     "2.9", ".3", "12345678"},
    {"BKK Beispielwerk", "Werkstr. 20", "2000 Hamburg 50", "040/2222", "12", "12", "11.5", "2.5",
     ".2", "23456789"},
    {"IKK Beispielstadt", "Handwerkerhof 5", "2000 Hamburg 36", "040/3333", "12.8", "12.8", "12.2",
     "2.7", ".25", "34567890"},
};

FundRecord demoFund(int n, const DemoFund& d) {
  FundRecord f;
  f.setNumber(std::to_string(n));
  f.setName(d.name);
  f.setStreet(d.street);
  f.setPostcodeTown(d.town);
  f.setPhone(d.phone);
  f.setHealthRateG(d.healthG);
  f.setHealthRateH(d.healthH);
  f.setHealthRateF(d.healthF);
  f.setPensionRate("17.5");
  f.setUnemploymentRate("6.5");
  f.setHealthCeiling("5400");
  f.setPensionCeiling("7200");
  f.setLowEarnerLimit("610");
  f.setMarginalLimit("530");
  f.setLevyRateU1(d.levyU1);
  f.setLevyRateU2(d.levyU2);
  return f;
}

// The fields every demo employee shares; the rest is set per employee.
EmployeeRecord demoEmployee(const std::string& name, const char* street, const char* job,
                            const char* fund, const char* payRate, const char* workerType) {
  EmployeeRecord e;
  e.setName(name);
  e.setStreet(street);
  e.setPostcodeTown("2000 Hamburg 1");
  e.setPhone("040/555 0100");
  e.setBirthDate("01.01.1960");
  e.setSocialSecurityNo("12010160B001");
  e.setJobPosition(job);
  e.setEntryDate("01.01.1990");
  e.setLowEarnerSplit("0");
  e.setPaymentMethod("0");
  e.setFundNo(fund);
  e.setMemberNo("100001");
  e.setContributionGroup("G");
  e.setTaxMethod("0");
  e.setWorkerType(workerType);
  e.setMaritalStatus("L");
  e.setTaxClass("1");
  e.setSpouseTaxClass("0");
  e.setChildAllowances("0");
  e.setSurchargeRate("0");
  e.setChurchTaxRate("0");
  e.setPayRate(payRate);
  return e;
}

EmployeeRecord hourlyWorker() {
  EmployeeRecord e =
      demoEmployee("Beispiel, Karl", "Hafenstr. 3", "Lagerarbeiter", "1", "14.8", "1");
  e.setSocialSecurityNo("12150358B012");
  e.setBirthDate("15.03.1958");
  e.setOvertimeRate("18.5");
  e.setOvertimeTaxablePercent("75");
  e.setTaxableText1("Schmutzzulage");
  e.setTaxableAmount1("40");
  e.setTaxFreeText1("Essenszuschuss");
  e.setTaxFreeAmount1("30");
  e.setPaymentMethod("2");
  e.setBankName("Beispielbank Hamburg");
  e.setBankCode("20010020");
  e.setAccountNo("1234567");
  return e;
}

EmployeeRecord salariedEmployee() {
  EmployeeRecord e =
      demoEmployee("Beispiel, Anna", "Alsterufer 12", "Buchhalterin", "2", "4200", "2");
  e.setSocialSecurityNo("12220762B505");
  e.setBirthDate("22.07.1962");
  e.setMaritalStatus("V");
  e.setTaxClass("3");
  e.setSpouseTaxClass("5");
  e.setChildAllowances("2");
  e.setChurchTaxRate("8");
  e.setReligion("ev");
  e.setVwlEmployer20("26");
  e.setVwlEmployee20("52");
  e.setAdjustText1("Kantine");
  e.setAdjustAmount1("-45");
  e.setPaymentMethod("2");
  e.setBankName("Beispielsparkasse");
  e.setBankCode("20050550");
  e.setAccountNo("7654321");
  return e;
}

EmployeeRecord lowEarner() {
  EmployeeRecord e = demoEmployee("Beispiel, Jens", "Lindenallee 7", "Bote", "3", "600", "1");
  e.setSocialSecurityNo("12100570B303");
  e.setBirthDate("10.05.1970");
  return e;
}

EmployeeRecord marginalEmployee() {
  EmployeeRecord e =
      demoEmployee("Beispiel, Maria", "Rosenweg 2", "Raumpflegerin", "1", "480", "1");
  e.setSocialSecurityNo("12031155B707");
  e.setBirthDate("03.11.1955");
  e.setPaymentMethod("1");
  return e;
}

EmployeeRecord apprentice() {
  EmployeeRecord e =
      demoEmployee("Beispiel, Tim", "Schulstr. 9", "Auszubildender", "3", "850", "1");
  e.setSocialSecurityNo("12080876B111");
  e.setBirthDate("08.08.1976");
  e.setEntryDate("01.08.1992");
  return e;
}

// The owner of the demo's settings.
std::string demoOwner() {
  return std::string("Beispiel Lohnbüro"_cp);
}

// What a folder holds, as the demo sees it.
enum class DemoFolder { empty, demo, foreign };

struct FolderContents {
  DemoFolder kind = DemoFolder::empty;
  std::string foreignName;  // the first entry that is not the demo's
};

// Entries that any start leaves behind and that are no data: the lock
// file, the log, and the journal and temporaries of a file set (which the
// lock finishes or removes).
bool isRunLeftover(const std::string& name) {
  return name == lockFileName || name == logFileName || name.starts_with(".vendrax-");
}

bool isDemoEntry(const std::string& name) {
  for (const std::string_view demoName :
       {settingsFileName, clientFileName, fundFileName, companyNumberFileName}) {
    if (name == demoName) return true;
  }
  return name == employeeFileName(1) || name == demoBackupFolder;
}

// Nothing (but what a start leaves), the demo's own installation (its
// names only, and its settings), or anything else; a missing folder is
// empty.
FolderContents folderContents(const std::filesystem::path& dir) {
  FolderContents contents;
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) return contents;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  if (ec) throw ProcessingError::fromErrno(ec.value(), "Lesen von", dir.string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (isRunLeftover(name)) continue;
    if (!isDemoEntry(name)) return {DemoFolder::foreign, name};
    contents.kind = DemoFolder::demo;
  }
  if (contents.kind == DemoFolder::demo) {
    // The same names with other settings are someone's data.
    const auto settings = readRegularFile(settingsFileName);
    const bool demoSettings = [&] {
      try {
        return settings && loadSettings().ownerName == demoOwner();
      } catch (const std::exception&) {
        return false;
      }
    }();
    if (!demoSettings) return {DemoFolder::foreign, std::string(settingsFileName)};
  }
  return contents;
}

// The status of a folder the demo does not write into: 2 for one holding
// anything else, 0 for its own installation; nullopt for an empty one.
std::optional<int> refusal(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
    err << commandName << ": " << dir.string()
        << " ist kein Verzeichnis. Wählen Sie mit --data ein leeres oder neues Verzeichnis.\n";
    return 2;
  }
  const FolderContents contents = folderContents(dir);
  if (contents.kind == DemoFolder::foreign) {
    err << commandName << ": Das Verzeichnis " << dir.string() << " enthält schon \""
        << contents.foreignName
        << "\"; die Beispieldaten werden nur in ein leeres Verzeichnis geschrieben. Wählen "
           "Sie mit --data ein leeres oder neues Verzeichnis.\n";
    return 2;
  }
  if (contents.kind == DemoFolder::demo) {
    out << "Die Beispieldaten sind in " << dir.string()
        << " schon angelegt; es wurde nichts geschrieben.\n";
    return 0;
  }
  return std::nullopt;
}

}  // namespace

void writeDemoInstallation() {
  // Drive A is a folder of the data directory, so that a backup works at once.
  const std::filesystem::path backupFolder = dataDirectory() / demoBackupFolder;
  std::error_code ec;
  std::filesystem::create_directory(backupFolder, ec);
  if (ec) throw ProcessingError::fromErrno(ec.value(), "Anlegen von", backupFolder.string());
  Settings settings;
  settings.ownerName = demoOwner();
  // A day of 1993, so that payrolls, year files and statements are of the
  // year whose rules the program computes.
  settings.date = "15.03.1993";
  settings.drives['a'] = demoBackupFolder;
  saveSettings(settings);

  createClientFile(settings.ownerName);
  ClientRecord client = readClient(1);
  client.setCompany("Beispiel Handels GmbH");
  client.setStreet("Beispielweg 1");
  client.setPostcodeTown("2000 Hamburg 1");
  client.setPhone("040/555 0000");
  client.setFax("040/555 0001");
  writeClient(1, client);

  createFundFile();
  createCompanyNumberFile();
  int n = 1;
  for (const auto& d : demoFunds) {
    writeFund(n, demoFund(n, d));
    writeCompanyNo(1, n, d.companyNo);
    ++n;
  }

  createEmployeeFile(1);
  const EmployeeRecord employees[] = {hourlyWorker(), salariedEmployee(), lowEarner(),
                                      marginalEmployee(), apprentice()};
  n = 1;
  for (const auto& e : employees) writeEmployee(1, n++, e);
}

int runDemoCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  try {
    const CommandOptions options(args, {"--data"});
    std::filesystem::path dir = ".";
    if (const auto value = options.text("--data")) {
      if (value->empty()) throw UsageError{"leeres Verzeichnis für --data"};
      dir = *value;
    }
    if (const auto refusal = readOnlyRefusal(dir)) {
      err << commandName << ": " << *refusal << "\n";
      return 1;
    }
    // Looked at before anything is written, the lock file included, and
    // again once the lock has finished an interrupted file set (whose
    // journal makes the folder the program's, which the lock looks after
    // first).
    setDataDirectory(dir);
    std::error_code journal;
    if (!std::filesystem::exists(dir / std::string(fileSetJournalName), journal)) {
      if (const auto refused = refusal(dir, out, err)) return *refused;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      err << commandName << ": Das Verzeichnis " << dir.string()
          << " kann nicht angelegt werden; prüfen Sie den Namen und die Rechte des Ordners "
             "darüber, oder wählen Sie mit --data ein anderes Verzeichnis: "
          << ec.message() << '\n';
      return 1;
    }
    setDataDirectory(dir);
    // One program per data directory: no demo beside a running program.
    const std::string notice = lockDataDirectory().notice();
    if (!notice.empty()) out << commandName << ": " << notice << '\n';
    struct Unlock {
      ~Unlock() { unlockDataDirectory(); }
    } unlock;
    if (const auto refused = refusal(dir, out, err)) return *refused;
    writeDemoInstallation();
    out << "Beispieldaten in " << dir.string()
        << " angelegt: Mandant 1 mit drei Krankenkassen und fünf Arbeitnehmern; Laufwerk a: "
           "der Sicherung ist der Ordner "
        << (dir / demoBackupFolder).string() << ".\n";
    return 0;
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, demoUsage);
  } catch (const DataDirectoryInUse& e) {
    err << commandName << ": " << e.what() << '\n';
    return 1;
  } catch (const ProcessingError& e) {
    err << commandName << ": " << processingErrorText(e) << '\n';
    return 1;
  }
}

}  // namespace vendrax
