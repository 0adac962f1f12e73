// Answers and pushes as the T2 link hands them to the adapter: made with the
// T2 stand-in's own packer and message, one dataset per set ("QH" as a raw
// field), delivered to OnReceivedBizMsg without a connection.
#pragma once
#include <string>
#include <vector>

#include "UfxTrade.h"

namespace etftest {

struct PackedSet {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};

inline void deliver_sets(CWrapperCallbackInterface& adapter, int function, const std::vector<PackedSet>& sets,
                         int issue = 0, int handle = 7) {
  CWrapperPackerInterface* p = ufx::t2().packer(2);
  p->BeginPack();
  for (size_t s = 0; s < sets.size(); ++s) {
    if (s > 0) p->NewDataset();
    for (const std::string& n : sets[s].names) p->AddField(n.c_str(), n == "QH" ? 'R' : 'S', 255, 4);
    for (const std::vector<std::string>& r : sets[s].rows)
      for (size_t i = 0; i < r.size(); ++i)
        if (sets[s].names[i] == "QH")
          p->AddRaw(r[i].data(), static_cast<int>(r[i].size()));
        else
          p->AddStr(r[i].c_str());
  }
  p->EndPack();
  CWrapperBizMessageInterface* m = ufx::t2().message();
  m->SetFunction(function);
  m->SetPacketType(1);
  if (issue != 0) m->SetIssueType(issue);
  m->SetContent(p->GetPackBuf(), p->GetPackLen());
  adapter.OnReceivedBizMsg(nullptr, handle, m);
  m->Release();
  p->Release();
}

}  // namespace etftest
