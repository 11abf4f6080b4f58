#include "data/client_file.h"

#include "data/file_names.h"
#include "platform/dos_files.h"

namespace vendrax {

ClientRecord readClient(int n) {
  return ClientRecord(readRecord(clientFileName, n, ClientRecord::length));
}

void writeClient(int n, const ClientRecord& rec) {
  writeRecord(clientFileName, n, rec.text());
}

void createClientFile(std::string_view ownerName) {
  ClientRecord first;
  first.setNumber("1");
  first.setCompany(ownerName);
  std::string contents = first.text();
  for (int n = 2; n <= clientFileRecordCount; ++n) contents += ClientRecord::freeText();
  createNewFile(clientFileName, contents);
}

}  // namespace vendrax
