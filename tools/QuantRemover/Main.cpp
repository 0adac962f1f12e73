// QuantRemover: removes the quant edition it was installed with. No
// arguments, no window but the final message, and exit code 0 whatever a
// step could not do (standard error says what).
#include <cstdlib>

#include "MessageWindow.h"
#include "Remover.h"
#include "ToolSettings.h"
#include "platform/Process.h"

int main() {
  quantremover::RunSetup setup;
  setup.programDir = platform::ExecutableFolder();
  if (const char* home = std::getenv("HOME")) setup.home = home;
  setup.package = tools::ReadPackageCode(setup.programDir);
  setup.language = tools::ToolLanguageFromLocale();
  setup.wow64 = quantremover::NativeIs64Bit();
  const quantremover::MessageTexts texts = quantremover::Run(setup);
  quantremover::ShowMessage(texts, setup.language);
  return 0;
}
