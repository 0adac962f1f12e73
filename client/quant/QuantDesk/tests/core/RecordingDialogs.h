// Recording stand-ins for the windows the tool-bar commands open that this
// build has not got yet (linked into the tests in place of the plug-in's
// log-once versions).
#pragma once
#include <vector>

class VLForm;

namespace qdtest {

struct DialogRecord {
  std::vector<VLForm*> pipInstallOwners;
  int foldPresses = 0;
  std::vector<VLForm*> runSettingsOwners;
};
DialogRecord& Dialogs();

}  // namespace qdtest
