// The per-contract data files simfront writes for the quote source, as a
// data vendor would, into the installation's server configuration folder:
//   BaseData/TalloAccessApi.TOptionExpireDate.pub  "series","YYYY-MM-DD","underlying"
//   BaseData/VornApi.ContractName.pub               "code","name","traditional name","English name"
// (every field quoted, GBK, CR LF) at start and at each new trading day,
// and at start only the seed VornApi.Contract.pri (one contract key text a
// line), which the quote source keeps from then on. Each file is written to
// a temporary file and renamed over the old one, so a reader sees the old
// file or the new one whole.
#pragma once
#include <string>

#include "Instruments.h"

namespace simfront {

bool WriteBaseDataFiles(const std::string& serverConfig, const InstrumentCatalog& catalog, std::string* error);
bool WriteContractSeed(const std::string& serverConfig, const InstrumentCatalog& catalog, std::string* error);

// Writes a whole file through a temporary file and rename.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error);

extern const char* const kOptionExpiryFile;  // "BaseData/TalloAccessApi.TOptionExpireDate.pub"
extern const char* const kContractNameFile;  // "BaseData/VornApi.ContractName.pub"
extern const char* const kContractSeedFile;  // "VornApi.Contract.pri"

}  // namespace simfront
