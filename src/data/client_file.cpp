#include "data/client_file.h"

#include <string>

#include "data/file_names.h"
#include "platform/dos_files.h"

namespace vendrax {

ClientRecord readClient(int n) {
  return ClientRecord(
      readStoredRecord(clientFileName, n, ClientRecord::length).value_or(ClientRecord::freeText()));
}

void writeClient(int n, const ClientRecord& rec) {
  writeRecord(clientFileName, n, rec.text(), ClientRecord::freeText());
}

void createClientFile(std::string_view ownerName) {
  // The owner's name follows the number as it is; a name longer than the
  // firm field runs on into the street field, as in the files of the DOS
  // program.
  std::string contents = ClientRecord("1  " + std::string(ownerName)).text();
  for (int n = 2; n <= clientFileRecordCount; ++n) contents += ClientRecord::freeText();
  createNewFile(clientFileName, contents);
}

}  // namespace vendrax
